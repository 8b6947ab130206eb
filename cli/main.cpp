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
    Lexigraf::FdOutputBuffer buffer(STDOUT_FILENO);
    std::ostream out(&buffer);
    // A failed write raises, so the command stops at the first one and reports it.
    out.exceptions(std::ios::badbit);
    int code = Lexigraf::RunCli(args, out, std::cerr);
    try {
        buffer.Close();
    } catch (const std::exception& e) {
        Lexigraf::ReportError(std::cerr, e.what());
        code = Lexigraf::ExitError;
    }
    return code;
}
