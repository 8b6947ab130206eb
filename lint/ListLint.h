// ListLint.h - findings about list entries that never work as they read, or do not survive an INI save.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "keywords/ListFiles.h"

namespace Lexigraf {

class TCustomExtHighlighter;
class TKeywordList;
class TStartStopKeyList;

enum class LintSeverity { Warning, Error };

struct LintFinding {
    LintSeverity Severity = LintSeverity::Error;
    ListKind Kind = ListKind::Keywords;
    int Entry = 0;         // index in its list
    const char* Check = ""; // short name of the rule: "never-searched", "shadowed", ...
    std::string Message;    // code-page text, the rule's title first: "never searched: ContextNum is 0"
};

// How a message names another entry, such as "line 12".
using LintEntryName = std::function<std::string(ListKind kind, int index)>;

// The lists as target would take them: its separators decide whole-word keys, and a regular-expression
// highlighter takes keywords (and with RegExStartStop start and stop keys) as expressions. Either list may be
// absent; rules that relate the two lists (a scope no context number reaches) run only when both are given.
// Findings come keywords first, each list in entry order. Expressions are compiled and run on probe texts
// with the engine's default modifiers. Messages name other entries with entryName, "entry N" (from 1) when
// it is not set.
[[nodiscard]] std::vector<LintFinding> LintLists(const TKeywordList* keywords, const TStartStopKeyList* startStop,
                                                 const TCustomExtHighlighter& target,
                                                 const LintEntryName& entryName = {});

} // namespace Lexigraf
