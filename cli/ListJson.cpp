// ListJson.cpp - JSON views of the lists and their entries.
#include "cli/ListJson.h"

#include "keywords/KeywordList.h"
#include "keywords/StartStopKeyList.h"
#include "platform/CodePage.h"

namespace Lexigraf {

using nlohmann::ordered_json;

ordered_json CodePageText(std::string_view text)
{
    return CodePage::Active().ToUtf8(text);
}

const char* CaseModeName(TpmUpperCase mode) noexcept
{
    switch (mode) {
    case pmuAscii:
        return "pmuAscii";
    case pmuAnsi:
        return "pmuAnsi";
    case pmuUserDefined:
        return "pmuUserDefined";
    }
    return "?";
}

namespace {

// The six attribute fields both entry kinds begin with; numbers as plain ints so bytes print as numbers.
void AddKeyInfo(ordered_json& json, const KeyInfo& info)
{
    json["Options"] = int{info.Options};
    json["Style"] = int{info.Style};
    json["ContextNum"] = info.ContextNum;
    json["Cursor"] = int{info.Cursor};
    json["Background"] = info.Background;
    json["Foreground"] = info.Foreground;
}

} // namespace

ordered_json KeywordEntryToJson(const TKeyInfoLen& entry)
{
    ordered_json json = ordered_json::object();
    json["Keyword"] = CodePageText(entry.Keyword);
    AddKeyInfo(json, entry);
    json["Scope"] = entry.Scope;
    json["Priority"] = entry.Priority;
    json["Reserved"] = entry.Reserved;
    json["MatchKey"] = CodePageText(entry.MatchKey);
    json["KeyLen"] = entry.KeyLen;
    return json;
}

ordered_json StartStopEntryToJson(const StartStopInfo& entry)
{
    ordered_json json = ordered_json::object();
    json["StartKey"] = CodePageText(entry.StartKey);
    json["StopKey"] = CodePageText(entry.StopKey);
    AddKeyInfo(json, entry);
    json["Flags"] = int{entry.Flags};
    json["EscapeChar"] = int{entry.EscapeChar};
    json["Scope"] = entry.Scope;
    json["Priority"] = entry.Priority;
    json["Reserved"] = entry.Reserved;
    json["StartMatch"] = CodePageText(entry.StartMatch);
    json["StopMatch"] = CodePageText(entry.StopMatch);
    json["StartLen"] = int{entry.StartLen};
    json["StopLen"] = int{entry.StopLen};
    json["LongestStartLen"] = int{entry.LongestStartLen};
    json["FirstSameStart"] = int{entry.FirstSameStart};
    return json;
}

ordered_json KeywordListToJson(const TKeywordList& list)
{
    ordered_json json = ordered_json::object();
    json["CaseMode"] = CaseModeName(list.CaseMode());
    json["Summary"] = int{list.Summary()};
    json["MaxKeyLen"] = list.MaxKeyLen();
    json["Count"] = list.GetCount();
    ordered_json entries = ordered_json::array();
    for (const auto& entry : list.KeyList())
        entries.push_back(KeywordEntryToJson(*entry));
    json["Entries"] = std::move(entries);
    return json;
}

ordered_json StartStopListToJson(const TStartStopKeyList& list)
{
    ordered_json json = ordered_json::object();
    json["CaseMode"] = CaseModeName(list.CaseMode());
    json["Summary"] = int{list.Summary()};
    json["MaxStartLen"] = int{list.MaxStartLen()};
    json["MaxStopLen"] = int{list.MaxStopLen()};
    json["Count"] = list.Count();
    ordered_json entries = ordered_json::array();
    for (int i = 0; i < list.Count(); ++i)
        entries.push_back(StartStopEntryToJson(*list.ItemPtr(i)));
    json["Entries"] = std::move(entries);
    return json;
}

} // namespace Lexigraf
