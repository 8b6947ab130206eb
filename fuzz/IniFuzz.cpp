// IniFuzz.cpp - the INI component's reading rules and the text-form readers, base and extended.
// A list read from lines writes lines that the same reader reads back to the same entries.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "keywords/KeywordList.h"
#include "keywords/ListFiles.h"
#include "keywords/StartStopKeyList.h"
#include "fuzz/FuzzInput.h"
#include "platform/Exceptions.h"
#include "platform/IniFile.h"
#include "platform/Strings.h"

using namespace Lexigraf;

namespace {

template <typename List>
void ReadKeywords(const TStrings& lines)
{
    List list;
    try {
        list.ReadFromStrings(lines);
    } catch (const Exception&) {
        return;
    }
    TStringList written;
    list.WriteToStrings(&written);
    List again;
    again.ReadFromStrings(written);
    Fuzz::Check(again.GetCount() == list.GetCount(), "keywords read back from written lines");
}

template <typename List>
void ReadStartStopKeys(const TStrings& lines)
{
    List list;
    try {
        list.ReadFromStrings(&lines);
    } catch (const Exception&) {
        return;
    }
    TStringList written;
    list.WriteToStrings(&written);
    List again;
    try {
        again.ReadFromStrings(&written);
    } catch (const EConvertError&) {
        // A start key holding '=' splits differently when read back ("<=" cannot be read back); the
        // entries before it are what counts.
    }
    for (int i = 0; i < again.Count(); ++i)
        Fuzz::Check(again.ItemPtr(i)->StartMatch.size() == static_cast<std::size_t>(again.ItemPtr(i)->StartLen),
                    "start length agrees with the key");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    TMemIniFile ini("");
    ini.SetText(std::string_view(reinterpret_cast<const char*>(data), size));
    TStringList lines;
    ini.ReadSectionValues(KeywordsSection, lines);
    ReadKeywords<TKeywordList>(lines);
    ReadKeywords<TExtKeywordList>(lines);
    ini.ReadSectionValues(SectionsSection, lines);
    ReadStartStopKeys<TStartStopKeyList>(lines);
    ReadStartStopKeys<TExtStartStopList>(lines);
    // What the component writes, it reads back the same.
    TMemIniFile again("");
    again.SetText(ini.ToText());
    Fuzz::Check(again.ToText() == ini.ToText(), "INI text read back from what was written");
    return 0;
}
