// ListFiles.cpp - lists in INI sections, in binary list files and in plain text lists.
#include "keywords/ListFiles.h"

#include "keywords/KeywordList.h"
#include "keywords/StartStopKeyList.h"
#include "keywords/TextForms.h"
#include "platform/Exceptions.h"
#include "platform/IniFile.h"
#include "platform/Stream.h"
#include "platform/Strings.h"

namespace Lexigraf {

int LoadListsFromIni(const std::string& fileName, TKeywordList& keywords, TStartStopKeyList& startStopKeys)
{
    const TMemIniFile ini(fileName);
    TStringList lines;
    ini.ReadSectionValues(KeywordsSection, lines);
    keywords.ReadFromStrings(lines);
    ini.ReadSectionValues(SectionsSection, lines);
    startStopKeys.ReadFromStrings(&lines);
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

} // namespace Lexigraf
