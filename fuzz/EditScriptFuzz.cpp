// EditScriptFuzz.cpp - lexigraf-cli edit on a small list with a script from the fuzzer. A script ends with
// exit 0 or 1; LIST changes only when the script ends with ok and exit 0, and then still reads as a list.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>


#include "cli/Cli.h"
#include "fuzz/FuzzInput.h"
#include "fuzz/ScratchFolder.h"
#include "keywords/DefaultLists.h"
#include "keywords/KeywordList.h"
#include "keywords/ListFiles.h"
#include "keywords/StartStopKeyList.h"
#include "platform/Stream.h"

using namespace Lexigraf;

namespace {

std::string ReadAll(const std::string& name)
{
    std::ifstream in(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteAll(const std::string& name, const std::string& bytes)
{
    std::ofstream(name, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The lists a run starts from, made once.
struct Lists {
    std::string Keywords;
    std::string StartStop;
};

const Lists& StartLists()
{
    static const Lists lists = [] {
        TExtKeywordList keywords;
        for (const char* word : {"define", "lambda", "if", "<=", ";", "While", "while"})
            keywords.AddExtKeyword(word, 0, 0, 1, 0, clDefault, clDefault, 0, 0);
        TMemoryStream k;
        WriteKeywordListFile(k, keywords);
        TExtStartStopList keys;
        LoadDefaultStartStopKeys(keys);
        TMemoryStream s;
        WriteStartStopListFile(s, keys);
        return Lists{k.Bytes(), s.Bytes()};
    }();
    return lists;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const Fuzz::InScratchFolder scratch;
    Fuzz::FuzzInput input(data, size);
    const bool keywords = (input.Byte() & 1) == 0;
    std::string script = input.Rest();
    // No path leaves the folder: without '/', every file name is one in it.
    for (char& ch : script)
        if (ch == '/')
            ch = '_';
    const std::string list = keywords ? "list.kbn" : "keys.kbn";
    const std::string original = keywords ? StartLists().Keywords : StartLists().StartStop;
    WriteAll(list, original);
    WriteAll("script", script);

    std::ostringstream out;
    std::ostringstream err;
    const int exit = RunCli({"edit", list, "script"}, out, err);
    Fuzz::Check(exit == 0 || exit == 1, "edit ends with 0 or 1, not " + std::to_string(exit) + ": " + err.str());
    const bool written = exit == 0 && out.str().find("entries written") != std::string::npos;
    if (!written)
        Fuzz::Check(ReadAll(list) == original, "LIST changed by a script that wrote nothing: " + err.str());
    std::ostringstream dumpOut;
    std::ostringstream dumpErr;
    Fuzz::Check(RunCli({"dump", list}, dumpOut, dumpErr) == 0, "LIST no longer reads: " + dumpErr.str());
    return 0;
}
