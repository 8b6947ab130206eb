// ListJson.h - JSON views of the lists and their entries, texts converted from the code page to UTF-8.
#pragma once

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

// Members keep the order of the entry records, derived fields last.
[[nodiscard]] nlohmann::ordered_json KeywordEntryToJson(const TKeyInfoLen& entry);
[[nodiscard]] nlohmann::ordered_json StartStopEntryToJson(const StartStopInfo& entry);
[[nodiscard]] nlohmann::ordered_json KeywordListToJson(const TKeywordList& list);
[[nodiscard]] nlohmann::ordered_json StartStopListToJson(const TStartStopKeyList& list);

} // namespace Lexigraf
