// ScratchFolder.h - a folder of its own for the files of a fuzz run that goes through file names.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include "fuzz/FuzzInput.h"

namespace Lexigraf::Fuzz {

// The run's files stay in a folder of their own, made once per process; the fuzzer's own paths (corpus,
// findings) are relative to the folder it was started in, so that is the working folder again once the run
// is over.
class InScratchFolder {
public:
    InScratchFolder() : FHome(std::filesystem::current_path())
    {
        static const std::filesystem::path folder = [] {
            std::string name = (std::filesystem::temp_directory_path() / "lexigraf-fuzz-XXXXXX").string();
            if (::mkdtemp(name.data()) == nullptr)
                Fail("cannot make the scratch folder");
            return std::filesystem::path(name);
        }();
        std::filesystem::current_path(folder);
    }
    ~InScratchFolder() { std::filesystem::current_path(FHome); }
    InScratchFolder(const InScratchFolder&) = delete;
    InScratchFolder& operator=(const InScratchFolder&) = delete;

private:
    std::filesystem::path FHome;
};

} // namespace Lexigraf::Fuzz
