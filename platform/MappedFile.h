// MappedFile.h - a regular file mapped for reading, and what happens when another program truncates it.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace Lexigraf {

// Reading a mapped page past the end of a file that was truncated meanwhile raises SIGBUS. While a
// MappedFile is mapped, that signal from its pages does not end the program with a crash:
// Exit writes the message to standard error and ends the process with exit code 1; ReadAsZeros writes the
// message once and maps zero pages over the rest of the mapping, so the part gone reads as NUL bytes and
// the program goes on. A SIGBUS from anywhere else does what it did before.
enum class TruncatedMapping { Exit, ReadAsZeros };

class MappedFile {
public:
    // The whole file mapped, its pages read in from the file cache now; nullptr when fileName is not a
    // regular file of at least one byte, or the mapping fails (the caller then reads the file instead).
    [[nodiscard]] static std::unique_ptr<MappedFile> Map(const std::string& fileName, TruncatedMapping onTruncated,
                                                         const std::string& message);
    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    [[nodiscard]] std::string_view View() const noexcept { return {FData, FSize}; }

private:
    MappedFile(const char* data, std::size_t size) noexcept : FData(data), FSize(size) {}
    const char* FData;
    std::size_t FSize;
    int FGuardSlot = -1;
};

} // namespace Lexigraf
