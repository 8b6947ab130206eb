// ListLintTest.cpp - every lint rule on a small INI fixture, the cases each rule must leave alone, the
// INI form's losses and the default lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "highlight/ExtHilit.h"
#include "highlight/RegExHilit.h"
#include "keywords/DefaultLists.h"
#include "keywords/KeywordList.h"
#include "keywords/ListFiles.h"
#include "keywords/StartStopKeyList.h"
#include "lint/ListLint.h"
#include "platform/IniFile.h"
#include "platform/Strings.h"

using namespace Lexigraf;

namespace {

// A highlighter with the main window's separators: the characters 0 to 26 and " (),.;[]{}"; by expression
// (regex), and with start and stop keys by expression too (regexStartStop).
std::unique_ptr<TCustomExtHighlighter> Target(bool regex = false, bool regexStartStop = false)
{
    // An expression highlighter takes the start-stop switch; the plain one ignores regexStartStop.
    // Without that switch the expression highlighter's start-stop keys stay literal, so "(" as a
    // start key draws never-ends rather than an expression error. Both classes get the same
    // separator string, so a row's findings differ only by class and switch.
    std::unique_ptr<TCustomExtHighlighter> target;
    if (regex) {
        auto byExpression = std::make_unique<TRegExHighlighter>();
        byExpression->SetRegExStartStop(regexStartStop);
        target = std::move(byExpression);
    } else {
        target = std::make_unique<TExtHighlighter>();
    }
    target->SetSeparators(" (),.;[]{}");
    return target;
}

// The two lists one lint run examines; each row builds a fresh pair.
struct Lists {
    TExtKeywordList Keywords;
    TExtStartStopList StartStop;
};

// Both sections of an INI text, read as the window reads them.
void ReadIni(const std::string& text, Lists& lists)
{
    // The keyword reader takes the string list by reference and the start-stop reader by address;
    // one string list carries both sections in turn.
    TMemIniFile ini;
    ini.SetText(text);
    TStringList lines;
    ini.ReadSectionValues(KeywordsSection, lines);
    lists.Keywords.ReadFromStrings(lines);
    ini.ReadSectionValues(SectionsSection, lines);
    lists.StartStop.ReadFromStrings(&lines);
}

// (list, entry, check) of every finding, with the severity as "E" or "W" in front of the check.
using Found = std::tuple<char, int, std::string>;

// Flattens each finding to (k or s, entry index, "E " or "W " plus the check name) so a row's
// expectations compare with one EXPECT_EQ, order included.
std::vector<Found> Findings(const Lists& lists, bool regex = false, bool regexStartStop = false)
{
    std::vector<Found> found;
    for (const LintFinding& f : LintLists(&lists.Keywords, &lists.StartStop, *Target(regex, regexStartStop)))
        found.emplace_back(f.Kind == ListKind::Keywords ? 'k' : 's', f.Entry,
                           std::string(f.Severity == LintSeverity::Error ? "E " : "W ") + f.Check);
    return found;
}

// Prints findings as "k1 E shadowed; " so a failed comparison shows what was found.
std::string Describe(const std::vector<Found>& found)
{
    std::string text;
    for (const auto& [kind, entry, check] : found) {
        text += kind;
        text += std::to_string(entry);
        text += ' ';
        text += check;
        text += "; ";
    }
    return text;
}

// A row passes only if lint reports exactly its expected findings in the same order; an empty list
// means the fixture must draw none.
struct RuleRow {
    const char* name;
    const char* ini;
    bool regex;
    bool regexStartStop;
    std::vector<Found> expected; // exactly these, in order
};

// Attribute fields: Options, Style, ContextNum, Cursor, Background, Foreground, then for keywords Scope,
// Priority, for start-stop keys Flags, Scope, Priority.
const RuleRow RuleRows[] = {
    {"never searched: ContextNum 0", "[Keywords]\nabc=0,0,0,0,-1,255,0,0,\n", false, false,
     {{'k', 0, "E never-searched"}}},
    {"ContextNum 0 is searched by the expression highlighter", "[Keywords]\nabc=0,0,0,0,-1,255,0,0,\n", true, false,
     {}},
    {"never taken: empty start key", "[Sections]\n|x=0,0,1,0,-1,255,0,0,0,\n", false, false,
     {{'s', 0, "E never-taken"}}},
    {"never ends: no stop key, no ParEnd, no EndAtDelimiter", "[Sections]\n{|=0,0,1,0,-1,255,0,0,0,\n", false, false,
     {{'s', 0, "W never-ends"}}},
    {"ParEnd and EndAtDelimiter end a stretch", "[Sections]\n#|=0,0,1,0,-1,255,1,0,0,\nQ_|=1,0,1,0,-1,255,2,0,0,\n",
     false, false, {}},
    {"shadowed keyword, case-blind duplicate (and one INI key)",
     "[Keywords]\nsetq=0,0,1,0,-1,255,0,0,\nSETQ=1,0,1,0,-1,16711680,0,0,\n", false, false,
     {{'k', 1, "E shadowed"}, {'k', 1, "E will-not-read-back"}}},
    {"keywords that match case and differ in case are two keywords",
     "[Keywords]\nsetq=1,0,1,0,-1,255,0,0,\nSETQ=1,0,1,0,-1,16711680,0,0,\n", false, false,
     {{'k', 1, "E will-not-read-back"}}},
    {"a later keyword with priority 32767 nests in the earlier match",
     "[Keywords]\nsetq=0,0,1,0,-1,255,0,0,\nsetq=0,0,1,0,-1,255,0,32767,\n", false, false,
     {{'k', 1, "E will-not-read-back"}}},
    {"a later keyword without the earlier one's whole-word rule matches where it does not",
     "[Keywords]\nab=2,0,1,0,-1,255,0,0,\nab=0,0,1,0,-1,255,0,0,\n", false, false, {{'k', 1, "E will-not-read-back"}}},
    {"a keyword with a higher priority is admitted where the earlier is not",
     "[Keywords]\nab=0,0,1,0,-1,255,0,0,\nab=0,0,1,0,-1,255,0,5,\n", false, false, {{'k', 1, "E will-not-read-back"}}},
    {"shadowed start key: a shorter key that begins it comes first",
     "[Sections]\n#|=0,0,1,0,-1,255,1,0,0,\n##|=0,0,1,0,-1,16711680,1,0,0,\n", false, false, {{'s', 1, "E shadowed"}}},
    {"the same start key with the same scope carries the stretch on",
     "[Sections]\na|b=0,0,1,0,-1,255,0,0,0,\na|c=0,0,1,0,-1,16711680,0,0,0,\n", false, false, {}},
    {"a whole-word key does not take a longer key that goes on with a letter",
     "[Sections]\nab|x=2,0,1,0,-1,255,0,0,0,\nabc|x=2,0,1,0,-1,16711680,0,0,0,\n", false, false, {}},
    {"a case-sensitive key does not take a case-blind longer one",
     "[Sections]\nab|x=1,0,1,0,-1,255,0,0,0,\nabc|x=0,0,1,0,-1,16711680,0,0,0,\n", false, false, {}},
    {"unreachable scope", "[Keywords]\nx=0,0,1,0,-1,255,5,0,\n", false, false, {{'k', 0, "E unreachable-scope"}}},
    {"a scope reached by a start-stop ContextNum",
     "[Keywords]\nx=0,0,1,0,-1,255,5,0,\n[Sections]\n\"|\"=0,0,5,0,-1,255,0,0,0,\n", false, false, {}},
    {"a scope with priority 32767 applies everywhere", "[Keywords]\nx=0,0,1,0,-1,255,5,32767,\n", false, false, {}},
    {"nesting beyond the limit: a key that opens inside itself", "[Sections]\n(|)=0,0,1,0,-1,255,0,0,32767,\n", false,
     false, {{'s', 0, "W nesting-limit"}}},
    {"nesting beyond the limit through a second entry",
     "[Sections]\n{|}=0,0,1,0,-1,255,0,0,0,\n<|>=0,0,1,0,-1,255,0,1,0,\n", false, false,
     {{'s', 1, "W nesting-limit"}}},
    {"sixteen levels fit", "[Sections]\n{|}=0,0,1,0,-1,255,0,0,0,\n<|>=0,0,2,0,-1,255,0,1,0,\n", false, false, {}},
    {"colours: foreground equals background", "[Keywords]\nx=0,0,1,0,255,255,0,0,\n[Sections]\n\"|\"=0,0,1,0,0,0,0,0,0,\n",
     false, false, {{'k', 0, "W colours"}}},
    {"expression does not compile", "[Keywords]\n(=0,0,1,0,-1,255,0,0,\n", true, false, {{'k', 0, "E expression"}}},
    {"expression can match the empty string", "[Keywords]\nx*=0,0,1,0,-1,255,0,0,\n", true, false,
     {{'k', 0, "W expression"}}},
    {"expression backtracks past the match limit", "[Keywords]\n(a+)+$=0,0,1,0,-1,255,0,0,\n", true, false,
     {{'k', 0, "E expression"}}},
    {"start expression that can match the empty string is never taken",
     "[Sections]\n#*|x=0,0,1,0,-1,255,1,0,0,\n", true, true, {{'s', 0, "E expression"}}},
    {"empty stop expression fails unless the stretch ends at a delimiter",
     "[Sections]\n#|=0,0,1,0,-1,255,1,0,0,\n@|(=0,0,1,0,-1,255,3,0,0,\n", true, true, {{'s', 0, "E expression"}}},
    {"an escape that begins the stop key", "[Sections]\n<|\\>=0,0,1,0,-1,255,0,0,0,92,\n", false, false,
     {{'s', 0, "W escape-begins-stop"}}},
    {"a case-blind stop key that begins with the escape's upper case", "[Sections]\nq|Qx=0,0,1,0,-1,255,0,0,0,113,\n",
     false, false, {{'s', 0, "W escape-begins-stop"}}},
    {"a stop key that matches case and begins with another case", "[Sections]\nq|Qx=1,0,1,0,-1,255,0,0,0,113,\n",
     false, false, {}},
    {"an escape that continues at the paragraph end reads back",
     "[Sections]\n\"|\"=0,0,1,0,-1,255,9,0,0,92,\n", false, false, {}},
    {"continue at escape without an escape or without ParEnd",
     "[Sections]\n#|=0,0,1,0,-1,255,9,0,0,\n'|'=0,0,1,0,-1,255,8,0,0,92,\n", false, false,
     {{'s', 0, "W continue-without-effect"}, {'s', 1, "W continue-without-effect"}}},
    {"literal start-stop keys of the expression highlighter", "[Sections]\n(|=0,0,1,0,-1,255,0,0,0,\n", true, false,
     {{'s', 0, "W never-ends"}}},
};

// Option bit 1 matches case and bit 2 asks for whole words; flag 1 is ParEnd, 2 EndAtDelimiter, 8
// ContinueAtEscape. So "setq" with Options 0 is case-blind and matches "SETQ" first, shadowing
// entry 1, while with Options 1 the two are separate keywords and only the case-blind name clash
// remains as will-not-read-back.
TEST(ListLint, EveryRuleOnItsFixture)
{
    // Each row reads its INI text into fresh lists, so one fixture's entries never reach another.
    for (const RuleRow& row : RuleRows) {
        SCOPED_TRACE(row.name);
        Lists lists;
        ReadIni(row.ini, lists);
        // Nesting follows ContextNum and Scope: "{|}" opens ContextNum 1, and "<|>" has Scope 1
        // and ContextNum 1, so "<" can open inside its own stretch without end and passes the
        // limit; with ContextNum 2 it cannot reopen inside itself and the row draws nothing. "(|)"
        // does the same through Priority 32767, which applies everywhere.
        const std::vector<Found> found = Findings(lists, row.regex, row.regexStartStop);
        EXPECT_EQ(found, row.expected) << Describe(found);
    }
}

// Default Options 0 make "Setq" case-blind, so "setq" at entry 0 shadows it and also clashes with
// its name; the start-stop pair is the nesting case from the rows above.
TEST(ListLint, MessagesNameTheEntryThatDecides)
{
    Lists lists;
    ReadIni("[Keywords]\nsetq=0,0,1,0,-1,255,0,0,\nSetq=0,0,1,0,-1,255,0,0,\n"
            "[Sections]\n{|}=0,0,1,0,-1,255,0,0,0,\n<|>=0,0,1,0,-1,255,0,1,0,\n",
            lists);
    // The callback gets the list kind and entry index and returns the text a message uses to name
    // that entry, here "kw" or "ss" plus the index.
    const std::vector<LintFinding> findings =
        LintLists(&lists.Keywords, &lists.StartStop, *Target(), [](ListKind kind, int index) {
            return std::string(kind == ListKind::Keywords ? "kw" : "ss") + std::to_string(index);
        });
    ASSERT_EQ(findings.size(), 3u);
    // The message names the earlier entry that decides, in the callback's form, and quotes its
    // keyword.
    EXPECT_EQ(findings[0].Message, "shadowed: never applied, because \"setq\" at kw0 matches the same text first and "
                                   "is admitted wherever this one is");
    EXPECT_NE(findings[1].Message.find("its name equals that of kw0 without regard to case"), std::string::npos)
        << findings[1].Message;
    // The message spells out the chain: one "{" and sixteen "<" inside it, 17 stretches in all.
    EXPECT_NE(findings[2].Message.find("\"{\" > \"<\" x16 can open 17 stretches"), std::string::npos)
        << findings[2].Message;
}

// Entries the INI form loses, built directly: no INI file could hold them in the first place.
struct IniLossRow {
    // One entry the INI form would lose; second is used only for start-stop entries.
    const char* name;
    bool keyword;
    const char* first;  // keyword, or start key
    const char* second; // stop key
    LintSeverity severity;
    const char* message;
};

// Each row must draw exactly one will-not-read-back finding with this message; only the row whose
// line begins with "[" is a warning rather than an error.
const IniLossRow IniLossRows[] = {
    {"comment", true, ";x", "", LintSeverity::Error,
     "will not read back: its line begins with \";\", which the INI reader takes for a comment, its line is dropped"},
    {"blank in front", true, " x", "", LintSeverity::Error,
     "will not read back: the INI reader trims blanks at the ends of its name, it reads back as \"x\""},
    {"blank behind the stop key", false, "x", "y\t", LintSeverity::Error,
     "will not read back: the INI reader trims blanks at the ends of its name, it reads back as start key \"x\" and "
     "stop key \"y\""},
    {"bar in the start key", false, "a|b", "c", LintSeverity::Error,
     "will not read back: the \"|\" in its start key splits the name, it reads back as start key \"a\" and stop key "
     "\"b|c\""},
    {"equals sign before the fields", true, "a=1,2,3,4,5,6,7,8,", "", LintSeverity::Error,
     "will not read back: the \"=\" in its name splits its line, it reads back as \"a\""},
    {"empty keyword", true, "", "", LintSeverity::Error,
     "will not read back: an empty name leaves its line without one, so its line is dropped"},
    {"section bracket", true, "[x]", "", LintSeverity::Warning,
     "will not read back: its line begins with \"[\", which INI readers of other programs take for a section header"},
};

TEST(ListLint, IniFormLosses)
{
    for (const IniLossRow& row : IniLossRows) {
        SCOPED_TRACE(row.name);
        Lists lists;
        // Start-stop entries get ParEnd, which ends their stretch, so the never-ends rule has
        // nothing to report on them.
        if (row.keyword)
            lists.Keywords.AddExtKeyword(row.first, 0, 0, 1, 0, 0, 0, clDefault, 255);
        else
            lists.StartStop.AddExtKey(row.first, row.second, 0, 0, 1, 0, 0, 0, clDefault, 255, ParEnd);
        std::vector<std::string> messages;
        for (const LintFinding& f : LintLists(&lists.Keywords, &lists.StartStop, *Target()))
            if (std::string(f.Check) == "will-not-read-back") {
                EXPECT_EQ(f.Severity, row.severity);
                messages.push_back(f.Message);
            }
        EXPECT_EQ(messages, std::vector<std::string>{row.message});
    }
}

// Names holding '=' (the last default keyword is "<=") survive the round trip.
TEST(ListLint, NamesWithEqualsSignsThatReadBack)
{
    // "<=", "==" and start key "a=b" with stop key "=" all contain '=', yet lint reports nothing
    // for them, in line with the reader passing over splits whose fields fail to convert.
    Lists lists;
    lists.Keywords.AddExtKeyword("<=", 0, 0, 1, 0, 0, 0, clDefault, 255);
    lists.Keywords.AddExtKeyword("==", 0, 0, 1, 0, 0, 0, clDefault, 255);
    lists.StartStop.AddExtKey("a=b", "=", 0, 0, 1, 0, 0, 0, clDefault, 255, ParEnd);
    const std::vector<LintFinding> findings = LintLists(&lists.Keywords, &lists.StartStop, *Target());
    EXPECT_TRUE(findings.empty()) << findings.front().Message;
}

// The comment key ";" is the one real finding: its INI line begins with ";", so no INI file can hold it.
TEST(ListLint, DefaultListsLoseOnlyTheCommentKeyToTheIniForm)
{
    Lists lists;
    LoadDefaultKeywords(lists.Keywords);
    LoadDefaultStartStopKeys(lists.StartStop);
    const std::vector<Found> found = Findings(lists);
    // The comment key ";" is start-stop entry 0; every other default entry draws no finding.
    EXPECT_EQ(found, (std::vector<Found>{{'s', 0, "E will-not-read-back"}})) << Describe(found);
}

} // namespace
