// main.cpp - lexigraf-cli: hands the command line to RunCli, with a checked standard output.
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include <unistd.h>

#include "cli/Cli.h"
#include "cli/OutputBuffer.h"

int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
#if !defined(__SANITIZE_ADDRESS__)
    // The process ends right after the command; a leak checker would report what it left.
    Lexigraf::LeaveMemoryToExit(true);
#endif
    Lexigraf::FdOutputBuffer buffer(STDOUT_FILENO);
    std::ostream out(&buffer);
    // A failed write raises, so the command stops at the first one and reports it.
    out.exceptions(std::ios::badbit);
    // Messages follow what was printed before them, on a terminal as in a file.
    std::ostream* const tied = std::cerr.tie(&out);
    int code = Lexigraf::RunCli(args, out, std::cerr);
    std::cerr.tie(tied);
    try {
        buffer.Close();
    } catch (const std::exception& e) {
        Lexigraf::ReportError(std::cerr, e.what());
        code = Lexigraf::ExitError;
    }
    return code;
}
