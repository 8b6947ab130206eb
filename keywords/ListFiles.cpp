// ListFiles.cpp - lists in INI sections, in binary list files and in plain text lists.
#include "keywords/ListFiles.h"

#include "keywords/KeywordList.h"
#include "keywords/ListLint.h"
#include "keywords/StartStopKeyList.h"
#include "keywords/TextForms.h"
#include "platform/Exceptions.h"
#include "platform/IniFile.h"
#include "platform/Stream.h"
#include "platform/Strings.h"

namespace Lexigraf {

namespace {

// The entry's line failed to convert: find it by reading the section's lines one by one into a scratch list,
// and name the file, the section and the file's line, so the user can go there.
template <typename List>
[[noreturn]] void RaiseSectionLineError(const std::string& fileName, std::string_view section, const TStrings& lines,
                                        const List& list, const Exception& error)
{
    int failing = -1;
    TStringList one;
    for (int i = 0; i < lines.GetCount() && failing < 0; ++i) {
        one.Clear();
        one.Add(lines.Get(i));
        try {
            ReadSectionLines(*list.NewEmpty(), one);
        } catch (const Exception&) {
            failing = i;
        }
    }
    std::string where = fileName + ": [" + std::string(section) + "]";
    if (failing >= 0) {
        TStringList fileLines;
        fileLines.SetText(ReadTextFile(fileName));
        const std::vector<int> numbers = IniSectionLineNumbers(fileLines, section);
        if (static_cast<std::size_t>(failing) < numbers.size())
            where += " line " + std::to_string(numbers[static_cast<std::size_t>(failing)]);
    }
    throw EConvertError(where + ": " + error.what());
}

} // namespace

void ReadSectionLines(TKeywordList& list, const TStrings& lines)
{
    list.ReadFromStrings(lines);
}

void ReadSectionLines(TStartStopKeyList& list, const TStrings& lines)
{
    list.ReadFromStrings(&lines);
}

template <typename List>
void ReadIniSection(const TMemIniFile& ini, const std::string& fileName, std::string_view section, List& list)
{
    TStringList lines;
    ini.ReadSectionValues(section, lines);
    try {
        ReadSectionLines(list, lines);
    } catch (const Exception& e) {
        RaiseSectionLineError(fileName, section, lines, list, e);
    }
}

template void ReadIniSection(const TMemIniFile&, const std::string&, std::string_view, TKeywordList&);
template void ReadIniSection(const TMemIniFile&, const std::string&, std::string_view, TStartStopKeyList&);

int LoadListsFromIni(const std::string& fileName, TKeywordList& keywords, TStartStopKeyList& startStopKeys)
{
    const TMemIniFile ini(fileName);
    // Both sections are read into scratch lists of the lists' classes first: a bad line leaves both lists
    // as they were. Reading is deterministic, so the second reading cannot fail.
    ReadIniSection(ini, fileName, KeywordsSection, *keywords.NewEmpty());
    ReadIniSection(ini, fileName, SectionsSection, *startStopKeys.NewEmpty());
    ReadIniSection(ini, fileName, KeywordsSection, keywords);
    ReadIniSection(ini, fileName, SectionsSection, startStopKeys);
    return ini.NulLine();
}

ListKind ReadListFileKind(TReader& reader)
{
    const std::string signature = reader.ReadString();
    if (signature == Msg::KeywordSignature)
        return ListKind::Keywords;
    if (signature == Msg::StartStopSignature)
        return ListKind::StartStop;
    throw Exception(Msg::NotKeywordListFile);
}

void ReadKeywordListFile(TStream& stream, TKeywordList& list)
{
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

void ReadLines(TKeywordList& list, const TStrings& lines) { list.ReadFromStrings(lines); }
void ReadLines(TStartStopKeyList& list, const TStrings& lines) { list.ReadFromStrings(&lines); }

// Empty when the copy holds exactly the entry; else what came back.
std::string Outcome(const TKeywordList& list, int index, const TKeywordList& copy)
{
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
    if (copy.Count() == 0)
        return "its line is dropped";
    const StartStopInfo& a = *list.ItemPtr(index);
    const StartStopInfo& b = *copy.ItemPtr(0);
    if (a.StartKey != b.StartKey || a.StopKey != b.StopKey)
        return "it reads back as start key " + Quoted(b.StartKey) + " and stop key " + Quoted(b.StopKey);
    if (static_cast<const KeyInfo&>(a) != b || a.Flags != b.Flags || a.Scope != b.Scope ||
        a.Priority != b.Priority)
        return "it reads back with other values";
    return "";
}

// Through the INI component's writer and reader and back through a fresh list of the list's own class.
template <typename List>
std::string ReadBackOutcome(const List& list, int index, const std::string& line)
{
    TMemIniFile written;
    written.AppendLine(KeywordsSection, line);
    TMemIniFile read;
    read.SetText(written.ToText());
    TStringList back;
    read.ReadSectionValues(KeywordsSection, back);
    const auto copy = list.NewEmpty();
    try {
        ReadLines(*copy, back);
    } catch (const Exception& e) {
        return std::string("its line no longer reads: ") + e.what();
    }
    return Outcome(list, index, *copy);
}

} // namespace

void AppendPlainTextLines(const TStrings& lines, TKeywordList& list)
{
    TKeywordList::UpdateScope scope(list);
    for (int i = 0; i < lines.GetCount(); ++i)
        list.AddKeyword(lines.Get(i), 0, 0, NewContextNum, 0, clDefault, clDefault);
}

void AppendPlainTextLines(const TStrings& lines, TStartStopKeyList& list)
{
    std::string startKey, stopKey;
    for (int i = 0; i < lines.GetCount(); ++i) {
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
