// ListSource.cpp - reads binary, plain text and INI list files for the commands.
#include "cli/ListSource.h"

#include <filesystem>

#include "cli/Cli.h"
#include "cli/TextOptions.h"
#include "keywords/KeywordList.h"
#include "keywords/StartStopKeyList.h"
#include "platform/IniFile.h"
#include "platform/Stream.h"
#include "platform/Strings.h"

namespace Lexigraf {

namespace {

// With no kind in the source every list is wanted; with a kind, only the list of that kind.
bool Wants(const ListSource& source, ListKind kind)
{
    return !source.Kind || *source.Kind == kind;
}

// Any list already in lists is replaced. The new list is stored in lists before any reading
// starts, so a read error leaves it holding the entries read so far. Base picks the base class,
// otherwise the extended one.
TKeywordList& BeginKeywords(LoadedLists& lists, bool base)
{
    lists.Keywords = base ? std::make_unique<TKeywordList>() : std::make_unique<TExtKeywordList>();
    return *lists.Keywords;
}

TStartStopKeyList& BeginStartStopKeys(LoadedLists& lists, bool base)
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

// With a kind the file must hold that kind; the refusal names the expected kind, as the list editor's does.
ListKind ReadSignature(TReader& reader, std::optional<ListKind> expected)
{
    // Without an expected kind, ReadListFileKind decides the kind from the file's signature.
    if (!expected)
        return ReadListFileKind(reader);
    const bool keywords = *expected == ListKind::Keywords;
    if (reader.ReadString() != (keywords ? Msg::KeywordSignature : Msg::StartStopSignature))
        throw Exception(keywords ? Msg::NotKeywordListFile : Msg::NotStartStopListFile);
    return *expected;
}

std::optional<std::string> ReadBinaryFile(const ListSource& source, LoadedLists& lists)
{
    // Bounded as the text forms are: the entries of a list file take more memory than its bytes.
    TMemoryStream stream(ReadListFileBytes(source.FileName));
    TReader reader(stream);
    // The signature is read inside CatchReadError, so a wrong signature comes back as the returned
    // message rather than as an exception, and no list is begun.
    std::optional<std::string> failure = CatchReadError([&] {
        if (ReadSignature(reader, source.Kind) == ListKind::Keywords)
            BeginKeywords(lists, source.Base).ReadStrings(reader);
        else
            BeginStartStopKeys(lists, source.Base).ReadKeys(reader);
    });
    // This is recorded even after a failed read, for the bytes read up to the error.
    lists.ReplacedChars = reader.ReplacedChars();
    return failure;
}

std::optional<std::string> ReadPlainTextFile(const ListSource& source, LoadedLists& lists)
{
    // This read is outside CatchReadError, so a file that cannot be opened raises to the caller
    // instead of becoming the returned message.
    ListText text = ReadListText(source.FileName);
    lists.NulLine = text.NulLine;
    lists.Encoding = text.Encoding;
    lists.Lost = std::move(text.Lost);
    TStringList lines;
    lines.SetText(text.Bytes);
    return CatchReadError([&] {
        // The kind is dereferenced unchecked, so callers must have passed the source through
        // RequireKindForPlainText first.
        if (*source.Kind == ListKind::Keywords)
            AppendPlainTextLines(lines, BeginKeywords(lists, source.Base));
        else
            AppendPlainTextLines(lines, BeginStartStopKeys(lists, source.Base));
    });
}

std::optional<std::string> ReadIniFile(const ListSource& source, LoadedLists& lists, IniListsRead* carryOn)
{
    // The INI component takes a missing file for an empty one; opening it first makes that an error.
    {
        // The stream exists only to fail the open; it closes again at the brace, before the INI
        // component reads the file.
        const TFileStream probe(source.FileName, TFileStream::fmOpenRead);
    }
    const TMemIniFile ini(source.FileName);
    lists.NulLine = ini.NulLine();
    lists.Encoding = ini.Encoding();
    lists.Lost = ini.Lost();
    // A list is begun only when wanted: both with no kind, one otherwise. A list not begun is
    // passed as null, and ReadIniLists is given no target for it.
    TKeywordList* keywords = Wants(source, ListKind::Keywords) ? &BeginKeywords(lists, source.Base) : nullptr;
    TStartStopKeyList* startStopKeys =
        Wants(source, ListKind::StartStop) ? &BeginStartStopKeys(lists, source.Base) : nullptr;
    IniListsRead read = ReadIniLists(ini, keywords, startStopKeys, true);
    // With carryOn the caller gets every bad line, and both lists are kept as far as they were
    // read.
    if (carryOn != nullptr) {
        *carryOn = std::move(read);
        return std::nullopt;
    }
    if (read.BadLines.empty())
        return std::nullopt;
    // Otherwise the first bad line ends the reading: a list after it is never begun.
    const IniBadLine& bad = read.BadLines.front();
    // A bad line in the keywords section discards the start/stop list, so the result matches a
    // read that stopped at that line. A bad line in the start/stop section keeps the full keyword
    // list.
    if (bad.Section == KeywordsSection)
        lists.StartStopKeys.reset();
    return DescribeBadLine(source.FileName, bad);
}

} // namespace

FileForm FormOf(const std::string& fileName)
{
    // The extension includes its dot, so "a.KBN" gives ".KBN" and is binary. A name without an
    // extension gives an empty text and falls through to INI.
    const std::string extension = std::filesystem::path(fileName).extension().string();
    if (SameTextAscii(extension, ".kbn"))
        return FileForm::Binary;
    if (SameTextAscii(extension, ".txt"))
        return FileForm::PlainText;
    return FileForm::Ini;
}

ListKind ParseKind(const std::string& value)
{
    // The match is exact and case-sensitive, unlike the extensions in FormOf.
    if (value == "keywords")
        return ListKind::Keywords;
    if (value == "startstop")
        return ListKind::StartStop;
    throw UsageError("--kind takes keywords or startstop, not '" + value + "'");
}

std::vector<std::string> ScanListArgs(const std::vector<std::string>& args, ListSource& source, bool allowBase,
                                      const std::vector<const char*>& operandNames,
                                      const std::function<bool(ArgScanner&)>& other)
{
    std::vector<std::string> operands;
    ArgScanner scan(args);
    // Checks run in order. "--base" is only known when allowBase is set; otherwise it reaches the
    // command's own options and is rejected as an unknown option if none takes it. An operand past
    // the named count is rejected.
    while (scan.Next()) {
        if (allowBase && scan.IsFlag("--base"))
            source.Base = true;
        else if (scan.IsValueOption("--kind"))
            source.Kind = ParseKind(scan.OptionValue());
        else if (TakeTextOption(scan))
            continue;
        else if (other && other(scan))
            continue;
        else if (scan.IsOption())
            scan.RejectOption();
        else if (operands.size() == operandNames.size())
            scan.RejectOperand();
        else
            operands.push_back(scan.Current());
    }
    // For example, with names {"list", "output"} and one operand, this raises "missing output".
    if (operands.size() < operandNames.size())
        throw UsageError(std::string("missing ") + operandNames[operands.size()]);
    return operands;
}

void RequireKindForPlainText(const ListSource& source)
{
    if (source.Form == FileForm::PlainText && !source.Kind)
        throw UsageError("a .txt list needs --kind keywords or --kind startstop");
}

std::optional<std::string> ReadListSource(const ListSource& source, LoadedLists& lists, IniListsRead* iniRead)
{
    // Each case returns, so only Ini reaches the INI read below.
    switch (source.Form) {
    case FileForm::Binary:
        return ReadBinaryFile(source, lists);
    case FileForm::PlainText:
        return ReadPlainTextFile(source, lists);
    case FileForm::Ini:
        break;
    }
    return ReadIniFile(source, lists, iniRead);
}

} // namespace Lexigraf
