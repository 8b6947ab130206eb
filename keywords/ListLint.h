// ListLint.h - findings about list entries that never work as they read, or do not survive an INI save.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "keywords/ListFiles.h"

namespace Lexigraf {

class TKeywordList;
class TStartStopKeyList;
class TStrings;

enum class LintSeverity { Warning, Error };

struct LintFinding {
    LintSeverity Severity = LintSeverity::Error;
    ListKind Kind = ListKind::Keywords;
    int Entry = 0;         // index in its list
    const char* Check = ""; // short name of the rule: "never-searched", "shadowed", ...
    std::string Message;    // code-page text, the rule's title first: "never searched: ContextNum is 0"
};

struct LintSettings {
    // The separators of the highlighter the lists are meant for: whole-word keys depend on them.
    std::array<bool, 256> Separators{};
    // The lists are the regular-expression highlighter's: keywords are expressions ...
    bool RegEx = false;
    // ... and so are start and stop keys.
    bool RegExStartStop = false;
    // How a message names another entry, such as "line 12"; "entry N" (from 1) when not set.
    std::function<std::string(ListKind kind, int index)> EntryName;
};

// Either list may be absent; rules that relate the two lists (a scope no context number reaches) run only
// when both are given. Findings come keywords first, each list in entry order. Expressions are compiled
// and run on probe texts with the engine's default modifiers.
[[nodiscard]] std::vector<LintFinding> LintLists(const TKeywordList* keywords, const TStartStopKeyList* startStop,
                                                 const LintSettings& settings);

// The line numbers (from 1) within fileLines of the lines the INI component keeps for section, in the
// order ReadSectionValues gives them.
// What an INI save and load do to entry index of list written as line (its name=value form): empty when the
// entry comes back whole through the INI reader and a fresh list of the list's class, else what came back
// ("its line is dropped", "it reads back as ...", "its line no longer reads: ...").
[[nodiscard]] std::string IniReadBackOutcome(const TKeywordList& list, int index, const std::string& line);
[[nodiscard]] std::string IniReadBackOutcome(const TStartStopKeyList& list, int index, const std::string& line);

[[nodiscard]] std::vector<int> IniSectionLineNumbers(const TStrings& fileLines, std::string_view section);

} // namespace Lexigraf
