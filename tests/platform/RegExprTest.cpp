// RegExprTest.cpp - the regular-expression engine: modifiers, positions, walking matches, lazy compiling,
// errors and limits, code-page letters and the Cyrillic range rewrite.
#include "platform/RegExpr.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/CodePage.h"

namespace Lexigraf {
namespace {

// Windows-1251: ASCII, the mixed block 0x80..0xBF, then А..я at 0xC0..0xFF.
const CodePage& Windows1251()
{
    static const CodePage page([] {
        constexpr char32_t Block80[64] = {
            0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039, 0x040A,
            0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0xFFFD, 0x2122,
            0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6,
            0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456,
            0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
        };
        std::array<char32_t, 256> table{};
        for (std::size_t b = 0; b < 128; ++b)
            table[b] = static_cast<char32_t>(b);
        for (std::size_t b = 0; b < 64; ++b)
            table[0x80 + b] = Block80[b];
        for (std::size_t b = 0; b < 64; ++b)
            table[0xC0 + b] = static_cast<char32_t>(0x0410 + b);
        return table;
    }());
    return page;
}

// Test texts are written in UTF-8 and run as Windows-1251 bytes.
std::string Cp1251(std::string_view utf8)
{
    return Windows1251().FromUtf8(utf8);
}

// "i x -g -s m r": the named modifiers on, the ones after '-' off; the rest keep their defaults.
void ApplyModifiers(TRegExpr& re, std::string_view modifiers)
{
    bool on = true;
    for (const char c : modifiers) {
        switch (c) {
        case '-': on = false; continue;
        case ' ': on = true; continue;
        case 'i': re.SetModifierI(on); break;
        case 'r': re.SetModifierR(on); break;
        case 'g': re.SetModifierG(on); break;
        case 'x': re.SetModifierX(on); break;
        case 's': re.SetModifierS(on); break;
        case 'm': re.SetModifierM(on); break;
        default: ADD_FAILURE() << "unknown modifier " << c;
        }
        on = true;
    }
}

struct MatchRow {
    const char* name;
    std::string_view expression;
    std::string_view modifiers;
    std::string_view input;
    int pos;
    int len;
};

void ExpectMatch(const MatchRow& row, const std::string& expression, const std::string& input)
{
    SCOPED_TRACE(row.name);
    TRegExpr re;
    re.SetExpression(expression);
    ApplyModifiers(re, row.modifiers);
    EXPECT_EQ(re.Exec(input), row.pos > 0);
    EXPECT_EQ(re.MatchPos(), row.pos);
    EXPECT_EQ(re.MatchLen(), row.len);
}

// Inputs of this table are Windows-1252 bytes, the default code page.
constexpr MatchRow MatchRows[] = {
    {"literal in the middle", "b", "", "abc", 2, 1},
    {"no match", "z", "", "abc", -1, -1},
    {"first of several", "[0-9]+", "", "ab123c45", 3, 3},
    {"empty match at the start", "x*", "", "abc", 1, 0},
    {"greedy by default", "a.*b", "", "axbxb", 1, 5},
    {"g off makes quantifiers lazy", "a.*b", "-g", "axbxb", 1, 3},
    {"g off turns a lazy quantifier greedy", "a.*?b", "-g", "axbxb", 1, 5},
    {"x ignores spaces and comments", "a b # the rest\n c", "x", "xabc", 2, 3},
    {"without x spaces count", "a b", "", "ab a b", 4, 3},
    {"dot takes a line break by default", "a.b", "", "a\nb", 1, 3},
    {"s off: dot stops at a line break", "a.b", "-s", "a\nb", -1, -1},
    {"^ only at the input start by default", "^b", "", "a\nb", -1, -1},
    {"m: ^ after a line break", "^b", "m", "a\nb", 3, 1},
    {"m: $ before CR LF", "a$", "m", "ba\r\nc", 2, 1},
    {"case matters by default", "HeLLo", "", "say hello", -1, -1},
    {"i folds ASCII", "HeLLo", "i", "say hello", 5, 5},
    {"i folds code-page letters", "\xC9t\xC9", "i", "\xE9t\xE9", 1, 3},
    {"inline (?i) folds code-page letters", "(?i)\xC9", "", "\xE9", 1, 1},
    {"i pairs y and Y diaeresis, far apart", "\x9F", "i", "a\xFF", 2, 1},
    {"code-page letters without i stay apart", "\xC9", "", "\xE9", -1, -1},
    {"\\w takes code-page letters", "\\w+", "", "--\xE9l\xE8ve--", 3, 5},
    {"[[:alpha:]] takes code-page letters", "[[:alpha:]]+", "", "1\xC9\xE9\xDF" "2", 2, 3},
    {"[[:upper:]] only the upper case", "[[:upper:]]+", "", "\xE9\xC9\xE9", 2, 1},
    {"\\b sees a code-page letter as a word character", "\\bt", "", "\xE9t t", 4, 1},
    {"symbols above 127 are no word characters", "\\w+", "", "\xA9\xB0x", 3, 1},
};

TEST(RegExpr, MatchesWithModifiers)
{
    for (const MatchRow& row : MatchRows)
        ExpectMatch(row, std::string(row.expression), std::string(row.input));
}

struct WalkRow {
    const char* expression;
    std::string_view input;
    std::vector<std::pair<int, int>> matches; // (pos, len) in order
};

TEST(RegExpr, ExecNextWalksEveryMatch)
{
    const WalkRow rows[] = {
        {"\\d+", "a1b22c333", {{2, 1}, {4, 2}, {7, 3}}},
        {"aa", "aaaaa", {{1, 2}, {3, 2}}},
        // An empty match moves on one byte; the one at the input end is the last.
        {"x*", "axxb", {{1, 0}, {2, 2}, {4, 0}, {5, 0}}},
        {"b*", "", {{1, 0}}},
        {"z", "abc", {}},
    };
    for (const WalkRow& row : rows) {
        SCOPED_TRACE(row.expression);
        TRegExpr re;
        re.SetExpression(row.expression);
        std::vector<std::pair<int, int>> found;
        for (bool more = re.Exec(row.input); more && found.size() <= row.matches.size(); more = re.ExecNext())
            found.emplace_back(re.MatchPos(), re.MatchLen());
        EXPECT_EQ(found, row.matches);
        EXPECT_EQ(re.MatchPos(), -1);
        EXPECT_EQ(re.MatchLen(), -1);
        // No last match: nothing to continue from.
        EXPECT_FALSE(re.ExecNext());
    }
}

TEST(RegExpr, ExecPosSearchesFromPositionAndSeesTheBytesBefore)
{
    const struct {
        const char* name;
        const char* expression;
        int from;
        int pos;
        int len;
    } rows[] = {
        {"from the start", "an", 1, 2, 2},
        {"skips earlier matches", "an", 3, 4, 2},
        {"at a match", "an", 4, 4, 2},
        {"past the last match", "an", 5, -1, -1},
        {"input end + 1 is a valid start", "$", 7, 7, 0},
        {"beyond input end + 1", "$", 8, -1, -1},
        {"zero", "b", 0, -1, -1},
        {"negative", "b", -3, -1, -1},
        {"lookbehind sees the byte before the start", "(?<=b)a", 2, 2, 1},
        {"no word boundary after a letter before the start", "\\ba", 2, -1, -1},
        {"^ is the input start, not the search start", "^a", 2, -1, -1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TRegExpr re;
        re.SetExpression(row.expression);
        re.SetInputString("banana");
        EXPECT_EQ(re.ExecPos(row.from), row.pos > 0);
        EXPECT_EQ(re.MatchPos(), row.pos);
        EXPECT_EQ(re.MatchLen(), row.len);
    }
}

TEST(RegExpr, InputViewIsNotCopiedAndInputStringIs)
{
    TRegExpr re;
    re.SetExpression("b+");
    std::string text = "abbc";
    ASSERT_TRUE(re.Exec(text));
    EXPECT_EQ(re.InputString().data(), text.data());

    std::string owned = "xxb";
    re.SetInputString(owned);
    owned.assign("zzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzz");
    EXPECT_EQ(re.InputString(), "xxb");
    ASSERT_TRUE(re.Exec());
    EXPECT_EQ(re.MatchPos(), 3);
}

TEST(RegExpr, CompilesOnlyWhenSomethingChanged)
{
    TRegExpr re;
    re.SetExpression("a");
    EXPECT_EQ(re.CompileCount(), 0u); // nothing compiled before the first search
    ASSERT_TRUE(re.Exec("xa"));
    EXPECT_EQ(re.CompileCount(), 1u);

    // Same values again, new input, explicit Compile: the code stays.
    re.SetExpression("a");
    re.SetModifierI(false);
    re.SetModifierG(true);
    re.SetModifierS(true);
    re.SetInputString("aa");
    re.Compile();
    EXPECT_TRUE(re.ExecPos(2));
    EXPECT_FALSE(re.ExecNext());
    EXPECT_EQ(re.CompileCount(), 1u);

    // A new expression compiles once, at the next search, and takes effect.
    re.SetExpression("b");
    re.SetExpression("c");
    EXPECT_EQ(re.CompileCount(), 1u);
    EXPECT_TRUE(re.Exec("abc"));
    EXPECT_EQ(re.MatchPos(), 3);
    EXPECT_TRUE(re.Exec("cc"));
    EXPECT_EQ(re.CompileCount(), 2u);

    // Each modifier, turned over and back.
    using Getter = bool (TRegExpr::*)() const noexcept;
    using Setter = void (TRegExpr::*)(bool);
    const std::pair<Getter, Setter> modifiers[] = {
        {&TRegExpr::ModifierI, &TRegExpr::SetModifierI}, {&TRegExpr::ModifierR, &TRegExpr::SetModifierR},
        {&TRegExpr::ModifierG, &TRegExpr::SetModifierG}, {&TRegExpr::ModifierX, &TRegExpr::SetModifierX},
        {&TRegExpr::ModifierS, &TRegExpr::SetModifierS}, {&TRegExpr::ModifierM, &TRegExpr::SetModifierM},
    };
    for (const auto& [get, set] : modifiers) {
        const bool initial = (re.*get)();
        const std::uint64_t before = re.CompileCount();
        (re.*set)(!initial);
        EXPECT_EQ((re.*get)(), !initial);
        (re.*set)(!initial);
        EXPECT_TRUE(re.Exec("c"));
        EXPECT_EQ(re.CompileCount(), before + 1);
        (re.*set)(initial);
        EXPECT_TRUE(re.Exec("c"));
        EXPECT_EQ(re.CompileCount(), before + 2);
    }
}

TEST(RegExpr, CompileErrorsNameTheProblemAndPosition)
{
    const struct {
        const char* expression;
        const char* modifiers;
        int position; // 1-based in the expression as written
        const char* problem;
    } rows[] = {
        {"(ab", "", 4, "missing closing parenthesis"},
        {"a)", "", 2, "unmatched closing parenthesis"},
        {"x[z-a]", "", 5, "range out of order"},
        {"a{2,1}", "", 6, "out of order"},
        {"(*UTF)a", "", 7, "UTF is disabled"},
        // Widened ranges before the error do not shift the position.
        {"[\xE0-\xFF]a{2,1}b", "r", 11, "out of order"},
        {"[\xE0-\xFF](", "r", 7, "missing closing parenthesis"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.expression);
        TRegExpr re;
        re.SetExpression(row.expression); // compiling waits for the search
        ApplyModifiers(re, row.modifiers);
        try {
            re.Exec("abc");
            ADD_FAILURE() << "no error";
        } catch (const ERegExpr& e) {
            EXPECT_NE(std::string(e.what()).find(row.problem), std::string::npos) << e.what();
            EXPECT_EQ(e.CompilerErrorPos, row.position);
            EXPECT_GT(e.ErrorCode, 0);
        }
    }

    TRegExpr re;
    re.SetExpression("(ab");
    try {
        re.Compile();
        ADD_FAILURE() << "no error";
    } catch (const ERegExpr& e) {
        EXPECT_STREQ(e.what(), "Regular expression \"(ab\": missing closing parenthesis at position 4");
    }
    // A failed compile leaves nothing behind: the next search compiles again and fails again.
    EXPECT_THROW(re.Exec("ab"), ERegExpr);
    EXPECT_EQ(re.CompileCount(), 2u);
    re.SetExpression("(ab)");
    EXPECT_TRUE(re.Exec("xab"));
    EXPECT_EQ(re.MatchPos(), 2);
}

TEST(RegExpr, EmptyExpressionIsRefused)
{
    const std::pair<const char*, std::function<void(TRegExpr&)>> calls[] = {
        {"Exec", [](TRegExpr& re) { re.Exec(); }},
        {"Exec(view)", [](TRegExpr& re) { re.Exec("abc"); }},
        {"ExecPos", [](TRegExpr& re) { re.ExecPos(1); }},
        {"ExecNext", [](TRegExpr& re) { re.ExecNext(); }},
        {"Compile", [](TRegExpr& re) { re.Compile(); }},
    };
    for (const auto& [name, call] : calls) {
        SCOPED_TRACE(name);
        TRegExpr re;
        re.SetInputString("abc");
        try {
            call(re);
            ADD_FAILURE() << "no error";
        } catch (const ERegExpr& e) {
            EXPECT_STREQ(e.what(), "Regular expression is empty");
            EXPECT_EQ(e.ErrorCode, 0);
            EXPECT_EQ(e.CompilerErrorPos, 0);
        }
    }
}

TEST(RegExpr, RunawaySearchesStopWithAnError)
{
    const struct {
        const char* expression;
        std::string input;
        const char* problem;
        const char* usable; // matched at 1 afterwards
    } rows[] = {
        // Exponential backtracking that PCRE2 cannot optimise away: the last byte spoils every split.
        {"(a|aa)+$", std::string(40, 'a') + "!", "match limit exceeded (the expression backtracks too much)", "aa"},
        // One nesting level per byte: JIT's stack or the interpreter's depth gives out.
        {"(a|b)*", std::string(4'000'000, 'a'), "limit", "ab"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.expression);
        TRegExpr re;
        re.SetExpression(row.expression);
        try {
            re.Exec(row.input);
            ADD_FAILURE() << "no error";
        } catch (const ERegExpr& e) {
            const std::string message = e.what();
            EXPECT_EQ(message.rfind(std::string("Regular expression \"") + row.expression + "\": ", 0), 0u)
                << message;
            EXPECT_NE(message.find(row.problem), std::string::npos) << message;
            EXPECT_LT(e.ErrorCode, 0);
        }
        EXPECT_EQ(re.MatchPos(), -1);
        // The object stays usable.
        EXPECT_TRUE(re.Exec(row.usable));
        EXPECT_EQ(re.MatchPos(), 1);
    }
}

// Each start position may backtrack less the longer the text is, so a search that stays under the limit at
// every position of a short input stops with the engine's message on a long one, instead of taking the
// per-position limit once per byte.
TEST(RegExpr, LongTextsBoundTheWorkOfTheWholeSearch)
{
    const std::string expression = "(?:\\w{1,5}){9}[^\\w]";
    TRegExpr re;
    re.SetExpression(expression);
    // About two million steps at each of 30 positions: within the limit for a text of 30 bytes.
    EXPECT_FALSE(re.Exec(std::string(30, 'a')));
    EXPECT_TRUE(re.Exec(std::string(30, 'a') + "!"));
    for (const bool viaWorkLength : {false, true}) {
        SCOPED_TRACE(viaWorkLength);
        const std::string input(viaWorkLength ? 30 : 20'000, 'a');
        re.SetWorkLength(viaWorkLength ? 20'000 : 0);
        re.SetInputView(input);
        EXPECT_LE(re.StepsPerPosition(), TRegExpr::WorkPerText / 20'000);
        try {
            re.Exec(input);
            ADD_FAILURE() << "no error";
        } catch (const ERegExpr& e) {
            EXPECT_EQ(std::string(e.what()), "Regular expression \"" + expression +
                                                 "\": match limit exceeded (the expression backtracks too much)");
        }
    }
    re.SetWorkLength(0);
    EXPECT_GE(re.StepsPerPosition(), TRegExpr::MinStepsPerPosition);
}

TEST(RegExpr, LookBehindSaysHowFarBeforeItsStartAMatchReads)
{
    const struct {
        const char* expression;
        int behind;
    } rows[] = {
        {"ab", 0},      {"[^a]b", 0},       {"a$", 0},      {"\\bab", 1},  {"(?<=x)a", 1}, {"(?<!xyz)a", 3},
        {"^a", 1},      {"x|^a", 1},        {"\\Aa", 1},  {"\\Ga", 1},   {"\\[^a]", 1}, {"a\\Kb", 0},
        {"(?<=xy)a\\Kb", 2},
        {"(*SKIP)a", -1}, {"a(*COMMIT)b", -1}, {"a(*PRUNE)b", 0}, {"(?<=a{100})b", 100},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.expression);
        TRegExpr re;
        re.SetExpression(row.expression);
        EXPECT_EQ(re.LookBehind(), row.behind);
    }
}

TEST(RegExpr, ExecAtTriesOnePositionOnly)
{
    TRegExpr re;
    re.SetExpression("b+");
    re.SetInputView("abbab");
    EXPECT_FALSE(re.ExecAt(1));
    EXPECT_EQ(re.MatchPos(), -1);
    EXPECT_TRUE(re.ExecAt(2));
    EXPECT_EQ(re.MatchPos(), 2);
    EXPECT_EQ(re.MatchLen(), 2);
    EXPECT_FALSE(re.ExecAt(7));
}

TEST(RegExpr, ExecWithinTriesStartPositionsUpToItsLimit)
{
    TRegExpr re;
    re.SetExpression("b+c|x\\Kc");
    re.SetInputView("abbbcxc");
    EXPECT_FALSE(re.ExecWithin(1, 1));
    EXPECT_TRUE(re.ExecWithin(1, 2)); // the match runs on past the limit
    EXPECT_EQ(re.MatchPos(), 2);
    EXPECT_EQ(re.MatchLen(), 4);
    EXPECT_FALSE(re.ExecWithin(5, 5));
    EXPECT_TRUE(re.ExecWithin(5, 6)); // \K: the attempt began at the limit, the match after it
    EXPECT_EQ(re.MatchPos(), 7);
    EXPECT_EQ(re.MatchBegin(), 6);
    EXPECT_FALSE(re.ExecWithin(3, 2));
    EXPECT_TRUE(re.ExecPos(3)); // the limit is gone again
    EXPECT_EQ(re.MatchPos(), 3);
}

// With a serial naming the input, a search from a later position may be answered from the last one; it
// must give what a fresh search gives, also for expressions that see where the search begins.
TEST(RegExpr, NamedInputsGiveWhatAFreshSearchGives)
{
    const std::string input = "xa ab xxb \\b a";
    for (const char* expression : {"a", "\\ba", "(?<=x)[ab]", "\\G.", "x\\Kx?b", "a(*SKIP)b|\\S", "^x|b", "x(*PRUNE)a|a"}) {
        SCOPED_TRACE(expression);
        TRegExpr named;
        named.SetExpression(expression);
        named.SetInputView(input, 42);
        for (int pos = 1; pos <= static_cast<int>(input.size()) + 2; ++pos) {
            TRegExpr fresh;
            fresh.SetExpression(expression);
            fresh.SetInputView(input);
            EXPECT_EQ(named.ExecPos(pos), fresh.ExecPos(pos)) << pos;
            EXPECT_EQ(named.MatchPos(), fresh.MatchPos()) << pos;
            EXPECT_EQ(named.MatchLen(), fresh.MatchLen()) << pos;
        }
    }
    // A plain expression searches once per match (three "b") and once more to find none, not once per
    // position.
    TRegExpr re;
    re.SetExpression("b");
    re.SetInputView(input, 7);
    for (int pos = 1; pos <= static_cast<int>(input.size()); ++pos)
        (void)re.ExecPos(pos);
    EXPECT_EQ(re.SearchCount(), 4u);
}

// Searches that are made afresh at every step are counted per text; past the budget they fail as the
// engine's match limit does, and another text starts its own count.
TEST(RegExpr, AfreshSearchesStopAtTheirBudgetPerText)
{
    TRegExpr re;
    re.SetExpression("a(*SKIP)b");
    constexpr std::size_t Length = 1000;
    const std::uint64_t budget = TRegExpr::AfreshBytesPerText + TRegExpr::AfreshBytesPerByte * Length;
    re.ChargeAfresh(1, Length, budget - 1);
    re.ChargeAfresh(2, Length, budget); // another text
    re.ChargeAfresh(2, Length, 0);
    try {
        re.ChargeAfresh(2, Length, 1);
        FAIL() << "no limit error";
    } catch (const ERegExpr& e) {
        EXPECT_STREQ(e.what(),
                     "Regular expression \"a(*SKIP)b\": match limit exceeded (the expression backtracks too much)");
    }
}

// Windows-1251 active for the test; the default page is back afterwards.

// The start-byte set lets a caller skip inputs; it must never leave out a byte a real match begins with.
TEST(RegExpr, StartBytesHoldEveryByteAMatchBeginsWith)
{
    const auto holds = [](const std::array<std::uint64_t, 4>& set, unsigned char c) {
        return (set[c >> 6] >> (c & 63) & 1) != 0;
    };
    const char* const expressions[] = {"abc", "(?i)xyz", "[0-9]+", "x*", "^a", "\\bsetq\\b", "(a|B)c",
                                       "(?<=a)b", "\\w+", "[^a]b", "\xE9t", ".c", "q?r", "(?i:\xC9)e"};
    const std::string alphabet = "abcABCxyzXYZqrSETQset09 \xE9\xC9.";
    std::mt19937 random(3);
    for (const char* expression : expressions) {
        for (const bool caseless : {false, true}) {
            SCOPED_TRACE(std::string(expression) + (caseless ? " /i" : ""));
            TRegExpr re;
            re.SetExpression(expression);
            re.SetModifierI(caseless);
            const std::array<std::uint64_t, 4> set = re.StartBytes();
            for (int trial = 0; trial < 300; ++trial) {
                std::string input;
                for (int n = static_cast<int>(random() % 12); n > 0; --n)
                    input += alphabet[random() % alphabet.size()];
                for (bool found = re.Exec(input); found; found = re.ExecNext()) {
                    if (re.MatchLen() > 0) {
                        ASSERT_TRUE(holds(set, static_cast<unsigned char>(input[re.MatchPos() - 1])))
                            << "input '" << input << "' at " << re.MatchPos();
                    }
                }
            }
        }
    }
    // And it does leave bytes out where it can.
    TRegExpr digits;
    digits.SetExpression("[0-9]+");
    EXPECT_FALSE(holds(digits.StartBytes(), 'a'));
    TRegExpr word;
    word.SetExpression("setq");
    EXPECT_TRUE(holds(word.StartBytes(), 'S'));
    EXPECT_FALSE(holds(word.StartBytes(), 'e'));
}

// Expression and input written in UTF-8 and searched as Windows-1251 bytes.
struct Cp1251Row {
    const char* name;
    const char* expression;
    const char* modifiers;
    const char* input;
    int pos;
    int len;
};

template <std::size_t N>
void ExpectCp1251Matches(const Cp1251Row (&rows)[N])
{
    for (const Cp1251Row& row : rows) {
        const MatchRow match{row.name, {}, row.modifiers, {}, row.pos, row.len};
        ExpectMatch(match, Cp1251(row.expression), Cp1251(row.input));
    }
}

class RegExprCyrillic : public ::testing::Test {
protected:
    void SetUp() override { CodePage::SetActive(Windows1251()); }
    void TearDown() override { CodePage::SetActive(CodePage::Windows1252()); }
};

TEST_F(RegExprCyrillic, LettersFoldAndFormWords)
{
    const Cp1251Row rows[] = {
        {"i folds Ж and ж", "Ж", "i", "ёж", 2, 1},
        {"(?i) folds ж and Ж", "(?i)ж", "", "-Ж", 2, 1},
        {"i folds Ё and ё (outside А..я)", "Ё", "i", "ё", 1, 1},
        {"i folds a class", "[А-Я]+", "i", "1слово", 2, 5},
        {"without i the cases differ", "Ж", "", "ж", -1, -1},
        {"\\w takes Cyrillic letters", "\\w+", "", "--Привет--", 3, 6},
        {"\\W stops at them", "\\W+", "", "ёж?!", 3, 2},
        {"[[:alpha:]] takes Ё", "[[:alpha:]]+", "", "1Ёлка2", 2, 4},
        {"[[:lower:]] only the lower case", "[[:lower:]]+", "", "ЖжёЁ", 2, 2},
        {"symbols of the page stay apart", "\\w+", "", "№«x»", 3, 1},
    };
    ExpectCp1251Matches(rows);
}

TEST_F(RegExprCyrillic, RModifierTakesInYo)
{
    const Cp1251Row rows[] = {
        {"а-я takes ё with r", "[а-я]+", "r", "ёлка", 1, 4},
        {"а-я misses ё without r", "[а-я]+", "", "ёлка", 2, 3},
        {"А-Я takes Ё with r", "[А-Я]+", "r", "ЁЛКА", 1, 4},
        {"А-Я misses Ё without r", "[А-Я]+", "", "ЁЛКА", 2, 3},
        {"а-Я is every letter with r", "[а-Я]+", "r", "1ЁжЖёa", 2, 4},
        {"negated class leaves ё out with r", "[^а-я]+", "r", "ёЖ", 2, 1},
        {"outside a class nothing changes", "а-я", "r", "ёа-я", 2, 3},
    };
    ExpectCp1251Matches(rows);
    // The reversed range is no valid class of its own.
    TRegExpr re;
    re.SetExpression(Cp1251("[а-Я]"));
    EXPECT_THROW(re.Exec("x"), ERegExpr);
}

TEST_F(RegExprCyrillic, ChangingThePageCompilesAgain)
{
    TRegExpr re;
    re.SetExpression(Cp1251("Ё"));
    re.SetModifierI(true);
    const std::string lowerYo = Cp1251("ё");
    EXPECT_TRUE(re.Exec(lowerYo));
    // In Windows-1252 the same bytes are the diaeresis and the cedilla: no pair.
    CodePage::SetActive(CodePage::Windows1252());
    EXPECT_FALSE(re.Exec(lowerYo));
    EXPECT_EQ(re.CompileCount(), 2u);
}

TEST(WidenCyrillicRanges, RewritesRangesInsideClassesOnly)
{
    const struct {
        const char* name;
        const char* expression; // UTF-8, converted to Windows-1251
        const char* widened;
    } rows[] = {
        {"lower case", "[а-я]", "[а-я\\xB8]"},
        {"upper case", "[А-Я]", "[А-Я\\xA8]"},
        {"reversed range means both cases", "x[а-Я]", "x[\\xC0-\\xFF\\xA8\\xB8]"},
        {"both ranges in one class", "[^а-яА-Я0-9]", "[^а-я\\xB8А-Я\\xA80-9]"},
        {"hex range ends", "[\\xE0-\\xFF]", "[\\xE0-\\xFF\\xB8]"},
        {"two classes", "[а-я] [А-Я]", "[а-я\\xB8] [А-Я\\xA8]"},
        {"other ranges unchanged", "[а-е][a-z][б-я]", "[а-е][a-z][б-я]"},
        {"outside a class unchanged", "а-я", "а-я"},
        {"escaped bracket opens no class", "\\[а-я]", "\\[а-я]"},
        {"escaped ] stays in the class", "[\\]а-я]", "[\\]а-я\\xB8]"},
        {"] first is literal", "[]а-я]", "[]а-я\\xB8]"},
        {"] first after ^ is literal", "[^]а-я]", "[^]а-я\\xB8]"},
        {"escaped hyphen is no range", "[а\\-я]", "[а\\-я]"},
        {"escaped backslash before ]", "[\\\\]а-я]", "[\\\\]а-я]"},
        {"\\c] is no class end", "[\\c]а-я]", "[\\c]а-я\\xB8]"},
        {"POSIX class inside", "[[:alpha:]а-я]", "[[:alpha:]а-я\\xB8]"},
        {"POSIX class closes before the range", "[[:alpha:]]а-я", "[[:alpha:]]а-я"},
        {"quoted text in a class is literal", "[\\Qа-я\\E]", "[\\Qа-я\\E]"},
        {"quoted text outside hides a class", "\\Q[а-я]\\E", "\\Q[а-я]\\E"},
        {"comment hides a class", "(?#[а-я])[А-Я]", "(?#[а-я])[А-Я\\xA8]"},
        {"unterminated class unchanged", "[а-я", "[а-я"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(WidenCyrillicRanges(Cp1251(row.expression)), Cp1251(row.widened));
    }
}

} // namespace
} // namespace Lexigraf
