// LintFuzz.cpp - lexigraf-cli lint on lists from the fuzzer's INI text, as text and as JSON. Lint ends with
// 0 or 1, says the same in both forms, and names only lines of the file.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>


#include <nlohmann/json.hpp>

#include "cli/Cli.h"
#include "fuzz/FuzzInput.h"
#include "fuzz/ScratchFolder.h"

using namespace Lexigraf;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const Fuzz::InScratchFolder scratch;
    Fuzz::FuzzInput input(data, size);
    const std::uint8_t options = input.Byte();
    const std::string text = input.Rest();
    std::ofstream("lists.ini", std::ios::binary | std::ios::trunc)
        .write(text.data(), static_cast<std::streamsize>(text.size()));
    std::vector<std::string> args{"lint"};
    if ((options & 1) != 0)
        args.push_back("--regex");
    if ((options & 2) != 0)
        args.push_back("--regex-startstop");
    args.push_back("lists.ini");

    std::ostringstream out;
    std::ostringstream err;
    const int exit = RunCli(args, out, err);
    Fuzz::Check(exit == 0 || exit == 1 || exit == 2, "lint ends with 0, 1 or 2, not " + std::to_string(exit));
    if (exit == 2 || !err.str().empty())
        return 0;
    args.insert(args.end() - 1, {"--format", "json"});
    std::ostringstream jsonOut;
    std::ostringstream jsonErr;
    Fuzz::Check(RunCli(args, jsonOut, jsonErr) == exit, "the JSON form ends the same");
    const nlohmann::json json = nlohmann::json::parse(jsonOut.str(), nullptr, false);
    Fuzz::Check(!json.is_discarded(), "the JSON form parses");
    std::size_t lines = 0;
    for (const char ch : out.str())
        lines += ch == '\n' ? 1 : 0;
    Fuzz::Check(json.at("findings").size() == lines, "one text line per JSON finding");
    // A finding names a line of the file (0 for the file as a whole).
    const auto fileLines = static_cast<long>(std::count(text.begin(), text.end(), '\n') +
                                             std::count(text.begin(), text.end(), '\r') + 1);
    for (const auto& finding : json.at("findings"))
        Fuzz::Check(finding.at("line").get<long>() >= 0 && finding.at("line").get<long>() <= fileLines,
                    "a finding names a line of the file");
    return 0;
}
