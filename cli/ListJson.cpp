// ListJson.cpp - JSON views of the lists and their entries.
#include "cli/ListJson.h"

#include <sstream>

#include "keywords/KeywordList.h"
#include "keywords/StartStopKeyList.h"
#include "platform/CodePage.h"

namespace Lexigraf {

using nlohmann::ordered_json;

ordered_json CodePageText(std::string_view text)
{
    // Returns a JSON string built from the code-page bytes converted with the active code page.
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
    // Reached only for a value outside the three named modes, which prints as "?".
    return "?";
}

void JsonObjectWriter::Name(std::string_view name)
{
    // A comma goes before every name except the first one this writer writes. The name is escaped
    // by dumping it as a JSON string, so a quote inside it stays valid JSON.
    if (!FFirst)
        FOut << ',';
    FFirst = false;
    FOut << ordered_json(std::string(name)).dump() << ':';
}

namespace {

// The six attribute fields both entry kinds begin with; numbers as plain ints so bytes print as numbers.
void WriteKeyInfo(JsonObjectWriter& json, const KeyInfo& info)
{
    // int{} widens the byte-sized fields so the JSON holds numbers, not characters. The brace form
    // refuses to compile if a field is wider than int.
    json.Member("Options", int{info.Options});
    json.Member("Style", int{info.Style});
    json.Member("ContextNum", info.ContextNum);
    json.Member("Cursor", int{info.Cursor});
    json.Member("Background", info.Background);
    json.Member("Foreground", info.Foreground);
}

// Streams the writer into a string and parses it back. Tree views therefore carry the same
// members, in the same order, as the streamed output, since ordered_json keeps insertion order.
template <typename Write>
ordered_json AsTree(Write&& write)
{
    std::ostringstream text;
    write(text);
    return ordered_json::parse(text.str());
}

} // namespace

void WriteKeywordEntryJson(std::ostream& out, const TKeyInfoLen& entry)
{
    JsonObjectWriter json(out);
    json.Member("Keyword", CodePageText(entry.Keyword));
    WriteKeyInfo(json, entry);
    json.Member("Scope", entry.Scope);
    json.Member("Priority", entry.Priority);
    json.Member("Reserved", entry.Reserved);
    json.Member("MatchKey", CodePageText(entry.MatchKey));
    json.Member("KeyLen", entry.KeyLen);
    json.End();
}

void WriteStartStopEntryJson(std::ostream& out, const StartStopInfo& entry)
{
    JsonObjectWriter json(out);
    json.Member("StartKey", CodePageText(entry.StartKey));
    json.Member("StopKey", CodePageText(entry.StopKey));
    WriteKeyInfo(json, entry);
    json.Member("Flags", int{entry.Flags});
    json.Member("Scope", entry.Scope);
    json.Member("Priority", entry.Priority);
    json.Member("Reserved", entry.Reserved);
    json.Member("StartMatch", CodePageText(entry.StartMatch));
    json.Member("StopMatch", CodePageText(entry.StopMatch));
    json.Member("StartLen", int{entry.StartLen});
    json.Member("StopLen", int{entry.StopLen});
    json.Member("LongestStartLen", int{entry.LongestStartLen});
    json.Member("FirstSameStart", int{entry.FirstSameStart});
    json.End();
}

void WriteKeywordListJson(std::ostream& out, const TKeywordList& list)
{
    JsonObjectWriter json(out);
    // The mode is written by name, so an unknown value shows as "?".
    json.Member("CaseMode", CaseModeName(list.CaseMode()));
    json.Member("Summary", int{list.Summary()});
    json.Member("MaxKeyLen", list.MaxKeyLen());
    json.Member("Count", list.GetCount());
    // The entries come from KeyList, while Count comes from GetCount; both are written as they
    // stand.
    json.ArrayMember("Entries", list.KeyList().size(),
                     [&list](std::ostream& to, std::size_t i) { WriteKeywordEntryJson(to, *list.KeyList()[i]); });
    json.End();
}

void WriteStartStopListJson(std::ostream& out, const TStartStopKeyList& list)
{
    JsonObjectWriter json(out);
    json.Member("CaseMode", CaseModeName(list.CaseMode()));
    json.Member("Summary", int{list.Summary()});
    json.Member("MaxStartLen", int{list.MaxStartLen()});
    json.Member("MaxStopLen", int{list.MaxStopLen()});
    json.Member("Count", list.Count());
    // Entries are fetched by index through ItemPtr, from 0 to Count - 1, with the size_t index
    // narrowed back to int.
    json.ArrayMember("Entries", static_cast<std::size_t>(list.Count()), [&list](std::ostream& to, std::size_t i) {
        WriteStartStopEntryJson(to, *list.ItemPtr(static_cast<int>(i)));
    });
    json.End();
}

ordered_json KeywordEntryToJson(const TKeyInfoLen& entry)
{
    // Each tree view is the matching streamed writer passed through AsTree, so both forms stay
    // alike when a member is added.
    return AsTree([&](std::ostream& out) { WriteKeywordEntryJson(out, entry); });
}

ordered_json StartStopEntryToJson(const StartStopInfo& entry)
{
    return AsTree([&](std::ostream& out) { WriteStartStopEntryJson(out, entry); });
}

ordered_json KeywordListToJson(const TKeywordList& list)
{
    return AsTree([&](std::ostream& out) { WriteKeywordListJson(out, list); });
}

ordered_json StartStopListToJson(const TStartStopKeyList& list)
{
    return AsTree([&](std::ostream& out) { WriteStartStopListJson(out, list); });
}

} // namespace Lexigraf
