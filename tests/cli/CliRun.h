// CliRun.h - runs one lexigraf-cli command in-process and keeps what it wrote, for the CLI tests.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "cli/Cli.h"

namespace Lexigraf::TestSupport {

struct CliRun {
    int Exit = -1;
    std::string Out;
    std::string Err;
};

inline CliRun RunCommand(const std::vector<std::string>& args)
{
    std::ostringstream out;
    std::ostringstream err;
    CliRun run;
    run.Exit = RunCli(args, out, err);
    run.Out = out.str();
    run.Err = err.str();
    return run;
}

// A file of tests/data/cli.
inline std::string CliData(const std::string& name)
{
    return std::string(LEXIGRAF_TEST_DATA) + "/cli/" + name;
}

} // namespace Lexigraf::TestSupport
