// ListJson.h - JSON views of the lists and their entries, texts converted from the code page to UTF-8.
#pragma once

#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/UpperCase.h"

namespace Lexigraf {

class TKeywordList;
class TStartStopKeyList;
struct StartStopInfo;
struct TKeyInfoLen;

// Lists hold code-page bytes; JSON text must be UTF-8.
[[nodiscard]] nlohmann::ordered_json CodePageText(std::string_view text);
// The enumerator's name, "pmuAscii" and so on.
[[nodiscard]] const char* CaseModeName(TpmUpperCase mode) noexcept;

// Writes a JSON object member by member, as dump() writes it. The commands' output is written this way and
// never held as a tree: the library's destructor of an object or array allocates, so running out of memory
// while one was unwound would end the process instead of reporting "Out of memory". Values given to Member
// are single values (numbers, texts, null), whose destructor does not allocate.
class JsonObjectWriter {
public:
    explicit JsonObjectWriter(std::ostream& out) : FOut(out) { FOut << '{'; }
    JsonObjectWriter(const JsonObjectWriter&) = delete;
    JsonObjectWriter& operator=(const JsonObjectWriter&) = delete;

    // The name of the next member; the caller writes its value (a nested writer's object, say).
    void Name(std::string_view name);
    template <typename Value>
    void Member(std::string_view name, const Value& value)
    {
        Name(name);
        FOut << nlohmann::ordered_json(value).dump();
    }
    // An array of count elements; write(out, i) writes element i.
    template <typename Write>
    void ArrayMember(std::string_view name, std::size_t count, Write&& write)
    {
        Name(name);
        FOut << '[';
        for (std::size_t i = 0; i < count; ++i) {
            if (i > 0)
                FOut << ',';
            write(FOut, i);
        }
        FOut << ']';
    }
    void End() { FOut << '}'; }
    [[nodiscard]] std::ostream& Out() const noexcept { return FOut; }

private:
    std::ostream& FOut;
    bool FFirst = true;
};

// Members keep the order of the entry records, derived fields last.
void WriteKeywordEntryJson(std::ostream& out, const TKeyInfoLen& entry);
void WriteStartStopEntryJson(std::ostream& out, const StartStopInfo& entry);
void WriteKeywordListJson(std::ostream& out, const TKeywordList& list);
void WriteStartStopListJson(std::ostream& out, const TStartStopKeyList& list);

// The same as trees, for callers that compare them.
[[nodiscard]] nlohmann::ordered_json KeywordEntryToJson(const TKeyInfoLen& entry);
[[nodiscard]] nlohmann::ordered_json StartStopEntryToJson(const StartStopInfo& entry);
[[nodiscard]] nlohmann::ordered_json KeywordListToJson(const TKeywordList& list);
[[nodiscard]] nlohmann::ordered_json StartStopListToJson(const TStartStopKeyList& list);

} // namespace Lexigraf
