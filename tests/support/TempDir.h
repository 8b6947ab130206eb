// TempDir.h - a fresh directory per test, removed with everything in it at the end.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>

namespace Lexigraf::TestSupport {

// Each instance owns one uniquely named directory and removes it on destruction. Copying is
// deleted so only one owner removes it.
class TempDir {
public:
    TempDir()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "lexigraf-test-XXXXXX").string();
        // mkdtemp replaces the trailing XXXXXX in the writable buffer, which then holds the
        // created path.
        if (mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("cannot create a temporary directory");
        FPath = pattern;
    }
    ~TempDir()
    {
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ignored;
        std::filesystem::remove_all(FPath, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // Only joins the name to the directory and creates nothing.
    [[nodiscard]] std::string File(std::string_view name) const { return (FPath / name).string(); }
    [[nodiscard]] std::string Path() const { return FPath.string(); }

private:
    std::filesystem::path FPath;
};

inline void WriteBytes(const std::string& fileName, std::string_view bytes)
{
    // Binary mode stops newline translation; an existing file is truncated.
    std::ofstream out(fileName, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string ReadBytes(const std::string& fileName)
{
    std::ifstream in(fileName, std::ios::binary);
    // A file that cannot be opened reads as an empty string.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace Lexigraf::TestSupport
