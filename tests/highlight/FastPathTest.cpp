// FastPathTest.cpp - the scan's fast paths and the general path, side by side on random lists and texts:
// the runs must be the same, for lists that take a fast path and for lists that just miss one.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>

#include "editor/ReriRizi.h"
#include "editor/RunCompare.h"
#include "highlight/ExtHilit.h"
#include "highlight/MainChain.h"
#include "keywords/DefaultLists.h"
#include "platform/UpperCase.h"
#include "tests/highlight/HighlightTestSupport.h"

namespace Lexigraf {
namespace {

constexpr char WordAlphabet[] = "abAB'";
constexpr char TextAlphabet[] = "abAB' (;)\t\n";

std::string RandomWord(std::mt19937_64& rng)
{
    std::string word;
    const int length = 1 + static_cast<int>(rng() % 3);
    for (int i = 0; i < length; ++i)
        word += WordAlphabet[rng() % (sizeof(WordAlphabet) - 1)];
    return word;
}

std::string Upper(std::string s)
{
    AsciiUpper(s.data(), s.size());
    return s;
}

std::string RandomText(std::mt19937_64& rng, int length)
{
    std::string text;
    for (int i = 0; i < length; ++i)
        text += TextAlphabet[rng() % (sizeof(TextAlphabet) - 1)];
    return text;
}

// A list the one-pass keyword search takes: distinct whole words, one-byte keys on separators, some with
// MatchCase, scopes and priorities below the top; start-stop keys so that some stretches refuse keywords.
void FillQualifyingLists(TCustomExtHighlighter& h, std::uint64_t seed)
{
    std::mt19937_64 rng(seed);
    h.SetSeparators(" ();");
    const int words = 2 + static_cast<int>(rng() % 10);
    for (int i = 0; i < words; ++i) {
        const std::string word = RandomWord(rng);
        bool known = false;
        for (int k = 0; k < h.Keywords().GetCount(); ++k)
            known = known || Upper(h.Keywords().Get(k)) == Upper(word);
        if (known)
            continue;
        const auto options = static_cast<std::uint8_t>(WholeWords | (rng() % 3 == 0 ? MatchCase : 0));
        AddWords(h, {{.Text = word,
                      .Options = static_cast<std::uint8_t>(options),
                      .Scope = static_cast<std::int16_t>(rng() % 4 == 0 ? 1 : 0),
                      .Priority = static_cast<std::int16_t>(rng() % 3),
                      .ContextNum = static_cast<std::int16_t>(rng() % 3),
                      .Style = fsBold,
                      .Foreground = 255}});
    }
    AddWords(h, {{.Text = "(", .Style = fsBold, .Foreground = 255}});
    if (rng() % 2 == 0)
        AddWords(h, {{.Text = ")",
                      .Options = MatchCase,
                      .Priority = 1,
                      .ContextNum = 2,
                      .Style = fsItalic,
                      .Foreground = 128}});
    AddKeys(h, {{.Start = ";",
                 .Flags = ParEnd,
                 .Priority = static_cast<std::int16_t>(rng() % 3),
                 .Style = fsItalic,
                 .Foreground = 128}});
    AddKeys(h, {{.Start = "'", .Stop = "'", .Priority = static_cast<std::int16_t>(rng() % 3), .Foreground = 64}});
    if (rng() % 2 == 0)
        AddKeys(
            h,
            {{.Start = "AB", .Stop = "BA", .Options = WholeWords, .Priority = 1, .ContextNum = 2, .Foreground = 32}});
}

// Each change makes the list just miss the one-pass search.
struct NearMiss {
    const char* Name;
    std::function<void(TCustomExtHighlighter&, TReriRizi&)> Apply;
};

const std::vector<NearMiss>& NearMisses()
{
    static const std::vector<NearMiss> misses = {
        {"a keyword with a separator inside",
         [](TCustomExtHighlighter& h, TReriRizi&) {
             AddWords(h, {{.Text = "a b", .Options = WholeWords, .Foreground = 9}});
         }},
        {"a keyword that is not a whole word",
         [](TCustomExtHighlighter& h, TReriRizi&) { AddWords(h, {{.Text = "ab", .Foreground = 9}}); }},
        {"a duplicate one-byte key",
         [](TCustomExtHighlighter& h, TReriRizi&) {
             AddWords(h, {{.Text = "(", .Priority = 5, .ContextNum = 3, .Foreground = 9}});
         }},
        {"a duplicate word",
         [](TCustomExtHighlighter& h, TReriRizi&) {
             AddWords(h, {{.Text = "ba", .Options = WholeWords, .Priority = 5, .ContextNum = 3, .Foreground = 9}});
             AddWords(h, {{.Text = "BA", .Options = WholeWords, .ContextNum = 2, .Foreground = 7}});
         }},
        {"the same text with and without MatchCase",
         [](TCustomExtHighlighter& h, TReriRizi&) {
             AddWords(h, {{.Text = "Bb", .Options = WholeWords | MatchCase, .ContextNum = 3, .Foreground = 9}});
             AddWords(h, {{.Text = "bb", .Options = WholeWords, .Priority = 2, .Foreground = 7}});
         }},
        {"a very long word",
         [](TCustomExtHighlighter& h, TReriRizi&) {
             AddWords(h, {{.Text = std::string(200, 'a'), .Options = WholeWords, .Foreground = 9}});
         }},
        {"a one-byte key a word byte matches",
         [](TCustomExtHighlighter& h, TReriRizi&) { AddWords(h, {{.Text = "b", .Foreground = 9}}); }},
        {"top priority",
         [](TCustomExtHighlighter& h, TReriRizi&) {
             for (int k = 0; k < h.Keywords().GetCount(); ++k)
                 if (h.Keywords().Get(k) == "(")
                     h.Keywords().SetPriority(k, TopPriority);
         }},
        {"a positional option",
         [](TCustomExtHighlighter& h, TReriRizi&) {
             AddWords(h, {{.Text = "aa", .Options = WholeWords | FirstWordOfPar, .Foreground = 9}});
         }},
        {"an OnKeyword handler",
         [](TCustomExtHighlighter& h, TReriRizi&) {
             h.OnKeyword = [](TComponent*, TPlusNavigator* start, TPlusNavigator*, int, bool& accept) {
                 accept = start->Position() % 3 != 0;
             };
         }},
        {"a user upper-case routine",
         [](TCustomExtHighlighter&, TReriRizi& editor) { editor.SetUpperCaseType(pmuUserDefined); }},
        {"separators without a one-byte key's byte",
         [](TCustomExtHighlighter& h, TReriRizi&) { h.SetSeparators(" ;"); }},
    };
    return misses;
}

// Two editors on the same text, one with the fast paths, one without.
struct SideBySide {
    explicit SideBySide(std::uint64_t seed)
    {
        FillQualifyingLists(Fast, seed);
        FillQualifyingLists(General, seed);
        General.SetFastPaths(false);
        FastEditor.SetHighlighter(&Fast);
        GeneralEditor.SetHighlighter(&General);
    }
    void SetText(const std::string& text)
    {
        FastEditor.SetText(text);
        GeneralEditor.SetText(text);
    }
    void Change(const NearMiss& miss)
    {
        miss.Apply(Fast, FastEditor);
        miss.Apply(General, GeneralEditor);
        FastEditor.ReapplyLists();
        GeneralEditor.ReapplyLists();
    }
    TExtHighlighter Fast;
    TExtHighlighter General;
    TReriRizi FastEditor;
    TReriRizi GeneralEditor;
};

TEST(ScanFastPaths, QualifyingListsGiveTheRunsOfTheGeneralPath)
{
    for (std::uint64_t seed = 1; seed <= 60; ++seed) {
        std::mt19937_64 rng(seed);
        SideBySide pair(seed);
        ASSERT_TRUE(pair.Fast.KeywordsTakeFastPath(pmuAscii)) << "seed " << seed;
        ASSERT_FALSE(pair.General.KeywordsTakeFastPath(pmuAscii));
        pair.SetText(RandomText(rng, 300));
        const auto difference = FirstRunDifference(pair.FastEditor, pair.GeneralEditor);
        ASSERT_FALSE(difference) << "seed " << seed << ": " << *difference;
    }
}

TEST(ScanFastPaths, ListsThatJustMissTakeTheGeneralPath)
{
    SetUserUpperFunc(AsciiUpper);
    for (const NearMiss& miss : NearMisses()) {
        for (std::uint64_t seed = 1; seed <= 12; ++seed) {
            std::mt19937_64 rng(seed * 31);
            SideBySide pair(seed);
            pair.SetText(RandomText(rng, 300));
            // Scanned once with the list as it qualifies, so stale derived data would show.
            ASSERT_FALSE(FirstRunDifference(pair.FastEditor, pair.GeneralEditor));
            pair.Change(miss);
            EXPECT_FALSE(pair.Fast.KeywordsTakeFastPath(pair.FastEditor.UpperCaseType())) << miss.Name;
            const auto difference = FirstRunDifference(pair.FastEditor, pair.GeneralEditor);
            ASSERT_FALSE(difference) << miss.Name << ", seed " << seed << ": " << *difference;
        }
    }
    SetUserUpperFunc(nullptr);
}

// The window's own chain: the default lists take the fast path.
TEST(ScanFastPaths, TheDefaultListsTakeTheKeywordFastPath)
{
    MainChain chain;
    EXPECT_TRUE(chain.ExtHighlighter1.KeywordsTakeFastPath(chain.ReriRizi1.UpperCaseType()));
}

} // namespace
} // namespace Lexigraf
