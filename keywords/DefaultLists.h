// DefaultLists.h - the lists the main window's highlighter starts with.
#pragma once

namespace Lexigraf {

class TKeywordList;
class TStartStopKeyList;

// Replaces the entries with the 316 default keywords: ")" and "(" bold red, the rest whole words in blue.
void LoadDefaultKeywords(TKeywordList& list);
// Replaces the entries with the six default start-stop keys (";" comments, the name prefixes, Test1..Test2).
void LoadDefaultStartStopKeys(TStartStopKeyList& list);

} // namespace Lexigraf
