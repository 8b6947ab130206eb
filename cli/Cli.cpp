// Cli.cpp - lexigraf-cli's command table and the one place where its errors are caught.
#include "cli/Cli.h"

#include <exception>
#include <new>
#include <ostream>

#include "cli/BenchCommand.h"
#include "cli/ConvertCommand.h"
#include "cli/DumpCommand.h"
#include "cli/EditCommand.h"
#include "cli/ExplainCommand.h"
#include "cli/HighlightCommand.h"
#include "cli/ImportCommand.h"
#include "cli/LintCommand.h"
#include "cli/TextOptions.h"
#include "platform/Messages.h"
#include "platform/MsgFormat.h"

namespace Lexigraf {

namespace {

using CommandProc = int (*)(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

struct Command {
    std::string_view Name;
    std::string_view Usage; // the arguments after the name
    CommandProc Run;
};

// A new command is one row here and one file beside DumpCommand.
constexpr Command Commands[] = {
    {"dump", DumpUsage, RunDump},
    {"convert", ConvertUsage, RunConvert},
    {"edit", EditUsage, RunEdit},
    {"highlight", HighlightUsage, RunHighlight},
    {"bench", BenchUsage, RunBench},
    {"lint", LintUsage, RunLint},
    {"explain", ExplainUsage, RunExplain},
    {"import", ImportUsage, RunImport},
    {"export", ExportUsage, RunExport},
};

const Command* FindCommand(std::string_view name)
{
    for (const Command& command : Commands)
        if (command.Name == name)
            return &command;
    return nullptr;
}

void PrintUsage(std::ostream& stream, const Command* only)
{
    const char* lead = "usage: ";
    for (const Command& command : Commands) {
        if (only != nullptr && only != &command)
            continue;
        stream << lead << "lexigraf-cli " << command.Name << ' ' << command.Usage << '\n';
        lead = "       ";
    }
    if (only == nullptr)
        stream << lead << "lexigraf-cli --help | --version\n";
}

} // namespace

namespace {
bool LeaveToExit = false;
} // namespace

void LeaveMemoryToExit(bool leave) noexcept
{
    LeaveToExit = leave;
}

bool MemoryLeftToExit() noexcept
{
    return LeaveToExit;
}

void ReportError(std::ostream& err, std::string_view message)
{
    std::string line(message);
    for (char& ch : line)
        if (ch == '\n' || ch == '\r')
            ch = ' ';
    err << "lexigraf-cli: " << line << '\n';
}

void WarnNulLine(std::ostream& err, const std::string& fileName, int nulLine)
{
    if (nulLine > 0)
        ReportError(err, std::string("warning: ") + FormatMsg(Msg::TextEndsAtNul, {fileName, std::to_string(nulLine)}));
}

namespace {

int RunCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
        PrintUsage(out, nullptr);
        return ExitOk;
    }
    if (!args.empty() && args[0] == "--version") {
        out << "lexigraf-cli " LEXIGRAF_VERSION "\n";
        return ExitOk;
    }
    const Command* command = args.empty() ? nullptr : FindCommand(args[0]);
    if (command == nullptr) {
        ReportError(err, args.empty() ? "missing command" : "unknown command '" + args[0] + "'");
        PrintUsage(err, nullptr);
        return ExitUsage;
    }
    // A command's --code-page and --list-encoding last as long as the command.
    const TextSettingsScope textSettings;
    try {
        return command->Run({args.begin() + 1, args.end()}, out, err);
    } catch (const UsageError& e) {
        ReportError(err, e.what());
        PrintUsage(err, command);
        return ExitUsage;
    }
}

// After a failure out may be bad; a stream that raises on badbit (lexigraf-cli's standard output, which
// err may be tied to) would raise again while the message is written.
void ReportFailure(std::ostream& out, std::ostream& err, std::string_view message)
{
    out.exceptions(std::ios::goodbit);
    ReportError(err, message);
}

} // namespace

int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    try {
        const int code = RunCommand(args, out, err);
        // Output that did not reach its file is a failure, whatever the command thought of its work.
        if (!out.flush())
            throw EWriteError(Msg::StreamWriteError);
        return code;
    } catch (const std::bad_alloc&) {
        // what() would say "std::bad_alloc".
        ReportFailure(out, err, Msg::OutOfMemory);
        return ExitError;
    } catch (const std::exception& e) {
        // Core errors and write errors alike end the command with their message.
        ReportFailure(out, err, e.what());
        return ExitError;
    }
}

bool ArgScanner::Next()
{
    if (FStarted)
        ++FIndex;
    FStarted = true;
    if (!FOptionsEnded && FIndex < FArgs.size() && FArgs[FIndex] == "--") {
        FOptionsEnded = true;
        ++FIndex;
    }
    return FIndex < FArgs.size();
}

bool ArgScanner::IsOption() const
{
    return !FOptionsEnded && Current().size() > 1 && Current()[0] == '-';
}

bool ArgScanner::IsFlag(std::string_view name) const
{
    return IsOption() && Current() == name;
}

bool ArgScanner::IsValueOption(std::string_view name) const
{
    if (!IsOption())
        return false;
    const std::string_view arg = Current();
    return arg == name || (arg.size() > name.size() && arg.substr(0, name.size()) == name && arg[name.size()] == '=');
}

std::string ArgScanner::OptionValue()
{
    const std::string& arg = Current();
    const std::size_t equals = arg.find('=');
    if (equals != std::string::npos)
        return arg.substr(equals + 1);
    if (FIndex + 1 >= FArgs.size())
        throw UsageError("option '" + arg + "' needs a value");
    return FArgs[++FIndex];
}

void ArgScanner::RejectOption() const
{
    throw UsageError("unknown option '" + Current() + "'");
}

void ArgScanner::RejectOperand() const
{
    throw UsageError("unexpected argument '" + Current() + "'");
}

bool TakeTextOrJsonFormat(ArgScanner& scan, bool& json)
{
    if (!scan.IsValueOption("--format"))
        return false;
    const std::string value = scan.OptionValue();
    if (value != "text" && value != "json")
        throw UsageError("--format takes text or json, not '" + value + "'");
    json = value == "json";
    return true;
}

} // namespace Lexigraf
