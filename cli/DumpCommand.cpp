// DumpCommand.cpp - reads a binary, plain text or INI list file and prints its lists as JSON.
#include "cli/DumpCommand.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>

#include "cli/Cli.h"
#include "cli/ListJson.h"
#include "keywords/KeywordList.h"
#include "keywords/ListFiles.h"
#include "keywords/StartStopKeyList.h"
#include "platform/IniFile.h"
#include "platform/Stream.h"
#include "platform/Strings.h"

namespace Lexigraf {

namespace {

enum class FileForm { Binary, PlainText, Ini };

struct DumpOptions {
    bool Base = false;
    std::optional<ListKind> Kind;
    std::string FileName;
    FileForm Form = FileForm::Ini;
};

// The lists a file provided. A list exists from the moment its reading begins, so after a read error it
// holds the entries before the error, and a list never begun stays absent.
struct DumpedLists {
    std::unique_ptr<TKeywordList> Keywords;
    std::unique_ptr<TStartStopKeyList> StartStopKeys;
    std::size_t ReplacedChars = 0;
    int NulLine = 0; // where a NUL byte ended a text file's reading
};

FileForm FormOf(const std::string& fileName)
{
    const std::string extension = std::filesystem::path(fileName).extension().string();
    if (SameTextAscii(extension, ".kbn"))
        return FileForm::Binary;
    if (SameTextAscii(extension, ".txt"))
        return FileForm::PlainText;
    return FileForm::Ini;
}

ListKind ParseKind(const std::string& value)
{
    if (value == "keywords")
        return ListKind::Keywords;
    if (value == "startstop")
        return ListKind::StartStop;
    throw UsageError("--kind takes keywords or startstop, not '" + value + "'");
}

DumpOptions ParseDumpArgs(const std::vector<std::string>& args)
{
    DumpOptions options;
    bool haveFile = false;
    ArgScanner scan(args);
    while (scan.Next()) {
        if (scan.IsFlag("--base"))
            options.Base = true;
        else if (scan.IsValueOption("--kind"))
            options.Kind = ParseKind(scan.OptionValue());
        else if (scan.IsOption())
            scan.RejectOption();
        else if (haveFile)
            scan.RejectOperand();
        else {
            options.FileName = scan.Current();
            haveFile = true;
        }
    }
    if (!haveFile)
        throw UsageError("missing FILE");
    options.Form = FormOf(options.FileName);
    // A plain text line carries no hint of the list it belongs to.
    if (options.Form == FileForm::PlainText && !options.Kind)
        throw UsageError("a .txt list needs --kind keywords or --kind startstop");
    return options;
}

bool Wants(const DumpOptions& options, ListKind kind)
{
    return !options.Kind || *options.Kind == kind;
}

TKeywordList& BeginKeywords(DumpedLists& lists, bool base)
{
    lists.Keywords = base ? std::make_unique<TKeywordList>() : std::make_unique<TExtKeywordList>();
    return *lists.Keywords;
}

TStartStopKeyList& BeginStartStopKeys(DumpedLists& lists, bool base)
{
    lists.StartStopKeys = base ? std::make_unique<TStartStopKeyList>() : std::make_unique<TExtStartStopList>();
    return *lists.StartStopKeys;
}

// Runs read and hands back the error it raised, if any, so the entries read before it can still be shown.
template <typename Read>
std::optional<std::string> CatchReadError(Read&& read)
{
    try {
        read();
    } catch (const Exception& e) {
        return std::string(e.what());
    }
    return std::nullopt;
}

// With --kind the file must hold that kind; the refusal names the expected kind, as the list editor's does.
ListKind ReadSignature(TReader& reader, std::optional<ListKind> expected)
{
    if (!expected)
        return ReadListFileKind(reader);
    const bool keywords = *expected == ListKind::Keywords;
    if (reader.ReadString() != (keywords ? Msg::KeywordSignature : Msg::StartStopSignature))
        throw Exception(keywords ? Msg::NotKeywordListFile : Msg::NotStartStopListFile);
    return *expected;
}

std::optional<std::string> ReadBinaryFile(const DumpOptions& options, DumpedLists& lists)
{
    TFileStream stream(options.FileName, TFileStream::fmOpenRead);
    TReader reader(stream);
    std::optional<std::string> failure = CatchReadError([&] {
        if (ReadSignature(reader, options.Kind) == ListKind::Keywords)
            BeginKeywords(lists, options.Base).ReadStrings(reader);
        else
            BeginStartStopKeys(lists, options.Base).ReadKeys(reader);
    });
    lists.ReplacedChars = reader.ReplacedChars();
    return failure;
}

std::optional<std::string> ReadPlainTextFile(const DumpOptions& options, DumpedLists& lists)
{
    const std::string bytes = ReadTextFile(options.FileName);
    lists.NulLine = NulLine(bytes);
    TStringList lines;
    lines.SetText(bytes);
    return CatchReadError([&] {
        if (*options.Kind == ListKind::Keywords)
            AppendPlainTextLines(lines, BeginKeywords(lists, options.Base));
        else
            AppendPlainTextLines(lines, BeginStartStopKeys(lists, options.Base));
    });
}

std::optional<std::string> ReadIniFile(const DumpOptions& options, DumpedLists& lists)
{
    // The INI component takes a missing file for an empty one; opening it first makes that an error.
    {
        const TFileStream probe(options.FileName, TFileStream::fmOpenRead);
    }
    const TMemIniFile ini(options.FileName);
    lists.NulLine = ini.NulLine();
    return CatchReadError([&] {
        TStringList lines;
        if (Wants(options, ListKind::Keywords)) {
            ini.ReadSectionValues(KeywordsSection, lines);
            BeginKeywords(lists, options.Base).ReadFromStrings(lines);
        }
        if (Wants(options, ListKind::StartStop)) {
            ini.ReadSectionValues(SectionsSection, lines);
            BeginStartStopKeys(lists, options.Base).ReadFromStrings(&lines);
        }
    });
}

std::optional<std::string> ReadFile(const DumpOptions& options, DumpedLists& lists)
{
    switch (options.Form) {
    case FileForm::Binary:
        return ReadBinaryFile(options, lists);
    case FileForm::PlainText:
        return ReadPlainTextFile(options, lists);
    case FileForm::Ini:
        break;
    }
    return ReadIniFile(options, lists);
}

} // namespace

int RunDump(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    const DumpOptions options = ParseDumpArgs(args);
    DumpedLists lists;
    const std::optional<std::string> failure = ReadFile(options, lists);

    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    if (lists.Keywords)
        json["keywords"] = KeywordListToJson(*lists.Keywords);
    if (lists.StartStopKeys)
        json["startstop"] = StartStopListToJson(*lists.StartStopKeys);
    out << json.dump() << '\n';

    if (lists.ReplacedChars > 0)
        ReportError(err, "warning: " + std::to_string(lists.ReplacedChars) +
                             " characters had no code-page byte and were read as '?'");
    WarnNulLine(err, options.FileName, lists.NulLine);
    if (failure) {
        ReportError(err, *failure);
        return ExitError;
    }
    return ExitOk;
}

} // namespace Lexigraf
