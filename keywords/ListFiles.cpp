// ListFiles.cpp - lists in INI sections, in binary list files and in plain text lists.
#include "keywords/ListFiles.h"

#include "keywords/KeywordList.h"
#include "keywords/StartStopKeyList.h"
#include "keywords/TextForms.h"
#include "platform/Exceptions.h"
#include "platform/IniFile.h"
#include "platform/ListText.h"
#include "platform/Stream.h"
#include "platform/Strings.h"

namespace Lexigraf {

namespace {

// These overloads hide the two classes' differing reader signatures, so ReadSection and
// ReadBackOutcome can stay templates; the start-stop reader takes a pointer.
void ReadSectionLines(TKeywordList& list, const TStrings& lines)
{
    list.ReadFromStrings(lines);
}

void ReadSectionLines(TStartStopKeyList& list, const TStrings& lines)
{
    list.ReadFromStrings(&lines);
}

// Entry count under each class's own accessor; after a failed read it equals the index of the
// entry whose line failed.
int CountOf(const TKeywordList& list)
{
    return list.GetCount();
}

int CountOf(const TStartStopKeyList& list)
{
    return list.Count();
}

// The lines the text form takes for entries are those with a name end; every one becomes an entry or ends
// the reading, so the entries read tell which line did. fileName names the file in the message.
template <typename List>
void ReadSection(const TMemIniFile& ini, const std::string& fileName, std::string_view section, List& list,
                 std::vector<int>& entryLines, bool carryOn, std::vector<IniBadLine>& badLines)
{
    TStringList lines;
    ini.ReadSectionValues(section, lines);
    const std::vector<int> numbers = ini.SectionLineNumbers(section);
    // numbers runs parallel to lines, so numbers[i] is the file line of lines.Get(i); only value
    // lines with a name end are collected, in section order.
    for (int i = 0; i < lines.GetCount(); ++i)
        if (FindNameEnd(lines.Get(i)) != std::string_view::npos)
            entryLines.push_back(numbers[static_cast<std::size_t>(i)]);
    try {
        ReadSectionLines(list, lines);
    } catch (const Exception& e) {
        const auto failed = static_cast<std::size_t>(CountOf(list));
        IniBadLine bad{std::string(section), failed < entryLines.size() ? entryLines[failed] : 0, e.what()};
        // Without carryOn the first bad line ends the whole load; with it, only this section's
        // reading stops and the finding is kept.
        if (!carryOn)
            throw EConvertError(DescribeBadLine(fileName, bad));
        badLines.push_back(std::move(bad));
    }
}

} // namespace

// Builds "file: [section] line N: reason"; a Line of 0 drops the line part, giving "lists.ini:
// [Sections]: reason".
std::string DescribeBadLine(const std::string& fileName, const IniBadLine& bad)
{
    std::string text = fileName + ": [" + bad.Section + "]";
    if (bad.Line > 0)
        text += " line " + std::to_string(bad.Line);
    return text + ": " + bad.Reason;
}

template <typename List>
void ReadIniSection(const TMemIniFile& ini, const std::string& fileName, std::string_view section, List& list)
{
    // Both vectors are discarded: with carryOn false a bad line raises instead of landing in
    // badLines.
    std::vector<int> entryLines;
    std::vector<IniBadLine> badLines;
    ReadSection(ini, fileName, section, list, entryLines, false, badLines);
}

// Explicit instantiations for the two list classes, because the header declares the template
// without its body.
template void ReadIniSection(const TMemIniFile&, const std::string&, std::string_view, TKeywordList&);
template void ReadIniSection(const TMemIniFile&, const std::string&, std::string_view, TStartStopKeyList&);

IniListsRead ReadIniLists(const TMemIniFile& ini, TKeywordList* keywords, TStartStopKeyList* startStopKeys,
                          bool carryOn)
{
    IniListsRead read;
    // The keyword section is read first, so its bad lines come before the start-stop ones in the
    // shared BadLines vector.
    if (keywords != nullptr)
        ReadSection(ini, ini.FileName(), KeywordsSection, *keywords, read.KeywordLines, carryOn, read.BadLines);
    if (startStopKeys != nullptr)
        ReadSection(ini, ini.FileName(), SectionsSection, *startStopKeys, read.StartStopLines, carryOn,
                    read.BadLines);
    return read;
}

int LoadListsFromIni(const std::string& fileName, TKeywordList& keywords, TStartStopKeyList& startStopKeys)
{
    const TMemIniFile ini(fileName);
    // Both sections are read into scratch lists of the lists' classes first: a bad line leaves both lists
    // as they were. Reading is deterministic, so the second reading cannot fail.
    (void)ReadIniLists(ini, keywords.NewEmpty().get(), startStopKeys.NewEmpty().get());
    (void)ReadIniLists(ini, &keywords, &startStopKeys);
    return ini.NulLine();
}

ListKind ReadListFileKind(TReader& reader)
{
    // Signatures are compared as whole strings; any other text, whatever it resembles, reports the
    // keyword-list message.
    const std::string signature = reader.ReadString();
    if (signature == Msg::KeywordSignature)
        return ListKind::Keywords;
    if (signature == Msg::StartStopSignature)
        return ListKind::StartStop;
    throw Exception(Msg::NotKeywordListFile);
}

void ReadKeywordListFile(TStream& stream, TKeywordList& list)
{
    // The reader consumes the signature, so the list's stream form starts right after it; a
    // start-stop signature here is rejected like any other text.
    TReader reader(stream);
    if (reader.ReadString() != Msg::KeywordSignature)
        throw Exception(Msg::NotKeywordListFile);
    list.ReadStrings(reader);
}

void ReadStartStopListFile(TStream& stream, TStartStopKeyList& list)
{
    TReader reader(stream);
    if (reader.ReadString() != Msg::StartStopSignature)
        throw Exception(Msg::NotStartStopListFile);
    list.ReadKeys(reader);
}

void WriteKeywordListFile(TStream& stream, const TKeywordList& list)
{
    TWriter writer(stream);
    // The signature goes first, so ReadListFileKind and the matching reader accept the stream.
    writer.WriteString(Msg::KeywordSignature);
    list.WriteStrings(writer);
}

void WriteStartStopListFile(TStream& stream, const TStartStopKeyList& list)
{
    TWriter writer(stream);
    writer.WriteString(Msg::StartStopSignature);
    list.WriteKeys(writer);
}

namespace {

// A new entry: context number 1, no colours, everything else 0.
constexpr std::int32_t NewContextNum = 1;

std::string Quoted(const std::string& text)
{
    return '"' + text + '"';
}

// Empty when the copy holds exactly the entry; else what came back.
std::string Outcome(const TKeywordList& list, int index, const TKeywordList& copy)
{
    // Only the copy's first entry is compared with the original. The keyword text is checked
    // before the other fields, so a changed name is reported by name; match forms and other
    // derived data are not compared.
    if (copy.GetCount() == 0)
        return "its line is dropped";
    const TKeyInfoLen& a = *list.KeyList()[index];
    const TKeyInfoLen& b = *copy.KeyList()[0];
    if (a.Keyword != b.Keyword)
        return "it reads back as " + Quoted(b.Keyword);
    if (static_cast<const KeyInfo&>(a) != b || a.Scope != b.Scope || a.Priority != b.Priority)
        return "it reads back with other values";
    return "";
}
std::string Outcome(const TStartStopKeyList& list, int index, const TStartStopKeyList& copy)
{
    // The same order as for keywords: an empty copy first, then both key texts, then the attribute
    // fields; Reserved and the match data are not compared.
    if (copy.Count() == 0)
        return "its line is dropped";
    const StartStopInfo& a = *list.ItemPtr(index);
    const StartStopInfo& b = *copy.ItemPtr(0);
    if (a.StartKey != b.StartKey || a.StopKey != b.StopKey)
        return "it reads back as start key " + Quoted(b.StartKey) + " and stop key " + Quoted(b.StopKey);
    if (static_cast<const KeyInfo&>(a) != b || a.Flags != b.Flags || a.Scope != b.Scope ||
        a.Priority != b.Priority || a.EscapeChar != b.EscapeChar)
        return "it reads back with other values";
    return "";
}

// Through the INI component's writer and reader and back through a fresh list of the list's own class.
template <typename List>
std::string ReadBackOutcome(const List& list, int index, const std::string& line)
{
    // The line goes into a Keywords section whatever the list kind; that name only carries the
    // line through the write and reparse, and the same name is read back.
    TMemIniFile written;
    written.AppendLine(KeywordsSection, line);
    TMemIniFile read;
    // Reparsing the written text applies whatever the INI writer and reader change in a line, as a
    // save followed by a load would.
    read.SetText(written.ToText());
    TStringList back;
    read.ReadSectionValues(KeywordsSection, back);
    // A fresh list from NewEmpty, so a subclass's own text form reads the line.
    const auto copy = list.NewEmpty();
    try {
        ReadSectionLines(*copy, back);
    } catch (const Exception& e) {
        return std::string("its line no longer reads: ") + e.what();
    }
    return Outcome(list, index, *copy);
}

} // namespace

void AppendPlainTextLines(const TStrings& lines, TKeywordList& list)
{
    // UpdateScope is held over the whole loop. Each entry gets the defaults of a new entry, with
    // only its text taken from the line.
    TKeywordList::UpdateScope scope(list);
    for (int i = 0; i < lines.GetCount(); ++i)
        list.AddKeyword(lines.Get(i), 0, 0, NewContextNum, 0, clDefault, clDefault);
}

void AppendPlainTextLines(const TStrings& lines, TStartStopKeyList& list)
{
    std::string startKey, stopKey;
    for (int i = 0; i < lines.GetCount(); ++i) {
        // SplitStartStopName refills both keys on each pass. A key longer than MaxKeyLength makes
        // AddKey raise, and the lines appended before it stay.
        SplitStartStopName(lines.Get(i), startKey, stopKey);
        list.AddKey(startKey, stopKey, 0, 0, NewContextNum, 0, clDefault, clDefault, false);
    }
}

std::string IniReadBackOutcome(const TKeywordList& list, int index, const std::string& line)
{
    return ReadBackOutcome(list, index, line);
}

std::string IniReadBackOutcome(const TStartStopKeyList& list, int index, const std::string& line)
{
    return ReadBackOutcome(list, index, line);
}

} // namespace Lexigraf
