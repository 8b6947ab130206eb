// LintCommand.cpp - reads a list file keeping where each entry came from, lints the lists and prints the
// findings as lines or JSON.
#include "cli/LintCommand.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <ostream>

#include <nlohmann/json.hpp>

#include "cli/Cli.h"
#include "cli/ListJson.h"
#include "cli/ListSource.h"
#include "cli/TextOptions.h"
#include "highlight/ExtHilit.h"
#include "highlight/MainChain.h"
#include "keywords/KeywordList.h"
#include "keywords/ListFiles.h"
#include "keywords/StartStopKeyList.h"
#include "lint/ListLint.h"
#include "platform/CodePage.h"

namespace Lexigraf {

namespace {

struct LintOptions {
    // The list file to read. ScanListArgs fills it, and FileName and Form are set after scanning.
    ListSource Source;
    bool RegEx = false;
    bool RegExStartStop = false;
    bool Json = false;
};

LintOptions ParseLintArgs(const std::vector<std::string>& args)
{
    LintOptions options;
    // The callback takes --format, --regex and --regex-startstop, returning true for each. It
    // returns false for anything else, leaving that to ScanListArgs. Element [0] is the single
    // FILE operand.
    options.Source.FileName = ScanListArgs(args, options.Source, true, {"FILE"}, [&options](ArgScanner& scan) {
        if (TakeTextOrJsonFormat(scan, options.Json))
            return true;
        if (scan.IsFlag("--regex"))
            options.RegEx = true;
        else if (scan.IsFlag("--regex-startstop"))
            options.RegExStartStop = true;
        else
            return false;
        return true;
    })[0];
    // The form is derived from the file name before RequireKindForPlainText runs, which then sees
    // it.
    options.Source.Form = FormOf(options.Source.FileName);
    RequireKindForPlainText(options.Source);
    if (options.RegExStartStop && !options.RegEx)
        throw UsageError("--regex-startstop needs --regex");
    return options;
}

// The lists of the file, and for each entry the line it came from: the INI line, or else its number.
struct LintedFile {
    // Filled by ReadListFile. Keyword and start-stop entries keep separate line tables, indexed by
    // entry.
    LoadedLists Lists;
    std::vector<int> KeywordLines;
    std::vector<int> StartStopLines;
    bool Ini = false;
    // Lines that do not read: the line, the reader's message.
    std::vector<std::pair<int, std::string>> ReadErrors;

    [[nodiscard]] int LineOf(ListKind kind, int index) const
    {
        const std::vector<int>& lines = kind == ListKind::Keywords ? KeywordLines : StartStopLines;
        return index < static_cast<int>(lines.size()) ? lines[index] : index + 1;
    }
};

// Unlike the other commands, both sections of an INI file are read even when the first has a line that does
// not read.
LintedFile ReadListFile(const ListSource& source)
{
    LintedFile file;
    // For INI, every bad line goes into read.BadLines, so the returned failure is dropped and each
    // bad line becomes its own read error.
    if (source.Form == FileForm::Ini) {
        file.Ini = true;
        IniListsRead read;
        (void)ReadListSource(source, file.Lists, &read);
        file.KeywordLines = std::move(read.KeywordLines);
        file.StartStopLines = std::move(read.StartStopLines);
        for (IniBadLine& bad : read.BadLines)
            file.ReadErrors.emplace_back(bad.Line, std::move(bad.Reason));
        return file;
    }
    if (const std::optional<std::string> failure = ReadListSource(source, file.Lists)) {
        // The entries read whole stay; the one after them is where reading broke.
        const LoadedLists& lists = file.Lists;
        const int read = lists.Keywords ? lists.Keywords->GetCount()
                                        : lists.StartStopKeys ? lists.StartStopKeys->Count() : 0;
        file.ReadErrors.emplace_back(read + 1, *failure);
    }
    return file;
}

// One finding as it is printed; Entry is -1 for a line that does not read.
struct Reported {
    int Line = 0;
    // Error false prints as warning, and only errors make RunLint return ExitError.
    bool Error = true;
    std::string Check;
    std::string Message; // UTF-8
    ListKind Kind = ListKind::Keywords;
    int Entry = -1;
    std::string Text; // code-page bytes
};

std::string EntryText(const LintedFile& file, ListKind kind, int index)
{
    if (kind == ListKind::Keywords)
        return file.Lists.Keywords->Get(index);
    const StartStopInfo& entry = *file.Lists.StartStopKeys->ItemPtr(index);
    return entry.StartKey + '|' + entry.StopKey;
}

std::vector<Reported> Lint(const LintOptions& options, const LintedFile& file)
{
    // The highlighter the lists would go to in the window's chain.
    MainChain chain;
    chain.RegExHighlighter1.SetRegExStartStop(options.RegExStartStop);
    const TCustomExtHighlighter& target = options.RegEx
                                              ? static_cast<const TCustomExtHighlighter&>(chain.RegExHighlighter1)
                                              : chain.ExtHighlighter1;
    const LintEntryName entryName = [&file](ListKind kind, int index) {
        return (file.Ini ? "line " : "entry ") + std::to_string(file.LineOf(kind, index));
    };
    std::vector<Reported> reported;
    // Lines that do not read are errors, and characters lost to the code page are warnings.
    // Neither points at an entry, so Entry stays -1.
    for (const auto& [line, message] : file.ReadErrors)
        reported.push_back(
            {line, true, "does-not-read", CodePage::Active().ToUtf8("does not read: " + message), {}, -1, {}});
    for (const LostChar& lost : file.Lists.Lost)
        reported.push_back({lost.Line, false, "code-page", LostCharMessage(lost), {}, -1, {}});
    for (LintFinding& finding : LintLists(file.Lists.Keywords.get(), file.Lists.StartStopKeys.get(), target, entryName))
        reported.push_back({file.LineOf(finding.Kind, finding.Entry), finding.Severity == LintSeverity::Error,
                            finding.Check, CodePage::Active().ToUtf8(finding.Message), finding.Kind, finding.Entry,
                            EntryText(file, finding.Kind, finding.Entry)});
    // The stable sort by line keeps insertion order within one line: read errors first, then
    // code-page warnings, then lint findings.
    std::stable_sort(reported.begin(), reported.end(),
                     [](const Reported& a, const Reported& b) { return a.Line < b.Line; });
    return reported;
}

void PrintText(const std::string& fileName, const std::vector<Reported>& findings, std::ostream& out)
{
    for (const Reported& finding : findings) {
        out << fileName << ':' << finding.Line << ": " << (finding.Error ? "error" : "warning") << ": "
            << finding.Message;
        if (finding.Entry >= 0)
            out << " [entry " << finding.Entry + 1 << ' ' << CodePageText(finding.Text).dump() << ']';
        out << '\n';
    }
}

void PrintJson(const std::string& fileName, const std::vector<Reported>& findings, std::ostream& out)
{
    JsonObjectWriter json(out);
    json.Member("file", fileName);
    json.ArrayMember("findings", findings.size(), [&findings](std::ostream& to, std::size_t i) {
        const Reported& finding = findings[i];
        JsonObjectWriter item(to);
        item.Member("line", finding.Line);
        item.Member("severity", finding.Error ? "error" : "warning");
        item.Member("check", finding.Check);
        item.Member("message", finding.Message);
        // list, entry and text appear only for findings on an entry, never for read errors or lost
        // characters.
        if (finding.Entry >= 0) {
            item.Member("list", finding.Kind == ListKind::Keywords ? "keywords" : "startstop");
            item.Member("entry", finding.Entry + 1);
            item.Member("text", CodePageText(finding.Text));
        }
        item.End();
    });
    json.End();
    out << '\n';
}

} // namespace

int RunLint(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    const LintOptions options = ParseLintArgs(args);
    const LintedFile file = ReadListFile(options.Source);
    // The NUL-line warning goes to err before the findings are printed to out.
    WarnNulLine(err, options.Source.FileName, file.Lists.NulLine);
    const std::vector<Reported> findings = Lint(options, file);
    if (options.Json)
        PrintJson(options.Source.FileName, findings, out);
    else
        PrintText(options.Source.FileName, findings, out);
    // Warnings alone still give ExitOk. Any error, including a line that does not read, gives
    // ExitError.
    const bool errors = std::any_of(findings.begin(), findings.end(), [](const Reported& r) { return r.Error; });
    return errors ? ExitError : ExitOk;
}

} // namespace Lexigraf
