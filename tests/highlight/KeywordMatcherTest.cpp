// KeywordMatcherTest.cpp - the multi-pattern matcher against a plain per-entry search.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "highlight/ExtHilit.h"
#include "highlight/KeywordMatcher.h"
#include "highlight/KeywordPass.h"
#include "keywords/KeywordList.h"
#include "platform/CodePage.h"
#include "platform/UpperCase.h"
#include "tests/highlight/HighlightTestSupport.h"

using namespace Lexigraf;

namespace {

using Separators = std::array<bool, 256>;

Separators DefaultSeparators()
{
    Separators seps{};
    for (unsigned char c : {'\t', ' ', ',', '.', ';'})
        seps[c] = true;
    return seps;
}

// The search one entry at a time, as the keyword pass describes it: candidates from S - KeyLen (not
// before Lead) up to E, inside Lead..End, left to right, resuming KeyLen characters after each occurrence.
std::vector<KeywordHit> ReferenceSearch(const TKeywordList& list, std::string_view text, std::string_view upper,
                                        const KeywordWindow& w, const Separators& seps)
{
    // Hits collect entry by entry, each entry's in rising offset, so the order is entry index
    // first and position second: "b","a" over "ab ab" gives entry 0 at 1 and 4 before entry 1 at 0
    // and 3.
    std::vector<KeywordHit> hits;
    if (w.Lead >= w.End)
        return hits;
    for (int index = 0; index < list.GetCount(); ++index) {
        const TKeyInfoLen& ent = list.Item(index);
        const int len = ent.KeyLen;
        // An entry with context number 0 or an empty keyword never yields a hit, whatever its
        // options.
        if (ent.ContextNum == 0 || len <= 0)
            continue;
        const bool exact = (ent.Options & MatchCase) != 0;
        auto occursAt = [&](int q) {
            // The text is indexed by absolute offset, but the uppercase copy starts at Lead, so a
            // case-insensitive candidate at q is read at q - Lead.
            const std::string_view searched = exact ? text.substr(q, len) : upper.substr(q - w.Lead, len);
            return searched == ent.MatchKey;
        };
        // The first candidate is S - len when that lies after Lead, else Lead: for "ab" (len 2),
        // Lead 0 and S 3, 2 < 3 gives 1, while "abc" (3 < 3 false) starts at 0 and so still finds
        // the occurrence ending at S.
        int pos = len + w.Lead < w.S ? w.S - len : w.Lead;
        for (;;) {
            int q = pos;
            // A candidate may begin anywhere up to and including E, but the whole occurrence must
            // end by End.
            while (q <= w.E && q + len <= w.End && !occursAt(q))
                ++q;
            if (q > w.E || q + len > w.End)
                break;
            bool accepted = true;
            if ((ent.Options & WholeWords) != 0) {
                // Window edges count as word boundaries even when the byte beyond them is a
                // letter: "ab" in "xabx" with Lead 1 and End 3 is accepted at 1.
                const bool begins = q == w.Lead || seps[static_cast<unsigned char>(text[q - 1])];
                const bool ends = q + len == w.End || seps[static_cast<unsigned char>(text[q + len])];
                accepted = begins && ends;
            }
            if (accepted)
                hits.push_back({index, q, len});
            // The search resumes after the occurrence even when WholeWords rejected it, so "a a"
            // in "xa a a" is found at 1, rejected there, and the whole-word one at 3 is never
            // tried.
            pos = q + len;
        }
    }
    return hits;
}

// Copies only Lead..End and converts it with the list's case mode, giving the uppercase view both
// searches read; an empty window gives an empty string.
std::string UpperWindow(const TKeywordList& list, std::string_view text, const KeywordWindow& w)
{
    if (w.Lead >= w.End)
        return {};
    std::string upper(text.substr(w.Lead, w.End - w.Lead));
    GetUpperFunc(list.CaseMode())(upper.data(), upper.size());
    return upper;
}

// Prints each hit as "(index@offset+length)", so comparing two strings checks the hits and their
// order together.
std::string DescribeHits(const std::vector<KeywordHit>& hits)
{
    std::string out;
    for (const KeywordHit& hit : hits) {
        out += '(';
        out += std::to_string(hit.Index);
        out += '@';
        out += std::to_string(hit.Offset);
        out += '+';
        out += std::to_string(hit.Length);
        out += ')';
    }
    return out;
}

// matcher: built from list.
std::vector<KeywordHit> MatcherSearch(KeywordMatcher& matcher, const TKeywordList& list, std::string_view text,
                                      const KeywordWindow& w, const Separators& seps)
{
    const std::string upper = UpperWindow(list, text, w);
    const bool allMatchCase = (list.Summary() & MatchCase) != 0;
    // The uppercase window is handed over only when the list's Summary lacks the MatchCase bit;
    // otherwise the matcher gets null and must read the raw text.
    return matcher.Find(list, text, allMatchCase ? nullptr : upper.data(), w, seps);
}

struct KeySpec {
    const char* keyword;
    std::uint8_t options;
    std::int32_t contextNum;
};

struct MatcherRow {
    const char* name;
    std::vector<KeySpec> keys;
    const char* text;
    KeywordWindow window; // End -1: the text's length
    const char* expected; // as DescribeHits prints it
};

// Each window is given as Lead, S, E, End: in "must end inside the window", End 3 stops "cd" at 2
// from ending at 4, while with End -1 it is the text length and the same "cd" is found in "may
// begin at E".
const MatcherRow MatcherRows[] = {
    {"no overlap within an entry", {{"aa", 0, 1}}, "aaa", {0, 0, 3, -1}, "(0@0+2)"},
    {"rejected occurrence still blocks", {{"a a", WholeWords, 1}}, "xa a a", {0, 0, 6, -1}, ""},
    {"entry order before position", {{"b", 0, 1}, {"a", 0, 1}}, "ab ab", {0, 0, 5, -1}, "(0@1+1)(0@4+1)(1@0+1)(1@3+1)"},
    {"same keyword in two entries", {{"if", WholeWords, 1}, {"IF", 0, 1}}, "if x", {0, 0, 4, -1}, "(0@0+2)(1@0+2)"},
    {"context 0 skipped", {{"if", 0, 0}, {"x", 0, 1}}, "if x", {0, 0, 4, -1}, "(1@3+1)"},
    {"empty keyword never matches", {{"", 0, 1}, {"x", 0, 1}}, "xx", {0, 0, 2, -1}, "(1@0+1)(1@1+1)"},
    {"match case on raw text", {{"If", MatchCase, 1}, {"if", 0, 1}}, "IF If", {0, 0, 5, -1}, "(0@3+2)(1@0+2)(1@3+2)"},
    {"whole word at window edges", {{"ab", WholeWords, 1}}, "xabx", {1, 1, 1, 3}, "(0@1+2)"},
    {"whole word inside paragraph", {{"ab", WholeWords, 1}}, "xab ab", {0, 0, 6, -1}, "(0@4+2)"},
    {"reaches S from before", {{"abc", 0, 1}, {"ab", 0, 1}}, "abcd", {0, 3, 4, -1}, "(0@0+3)"},
    {"may begin at E", {{"cd", 0, 1}}, "abcd", {0, 0, 2, -1}, "(0@2+2)"},
    {"must end inside the window", {{"cd", 0, 1}}, "abcd", {0, 0, 2, 3}, ""},
};

// Each row is checked against both the matcher and the reference search, so the table pins down
// the reference as well.
TEST(KeywordMatcher, Rows)
{
    for (const MatcherRow& row : MatcherRows) {
        SCOPED_TRACE(row.name);
        TKeywordList list;
        for (const KeySpec& key : row.keys)
            AddWords(list, {{.Text = key.keyword, .Options = key.options, .ContextNum = static_cast<std::int16_t>(key.contextNum)}});
        KeywordWindow window = row.window;
        const std::string text = row.text;
        // -1 in a row stands for the text's length, filled in here before either search runs.
        if (window.End < 0)
            window.End = static_cast<int>(text.size());
        KeywordMatcher matcher;
        matcher.Build(list);
        const auto hits = MatcherSearch(matcher, list, text, window, DefaultSeparators());
        EXPECT_EQ(DescribeHits(hits), row.expected);
        EXPECT_EQ(
            DescribeHits(ReferenceSearch(list, text, UpperWindow(list, text, window), window, DefaultSeparators())),
            row.expected);
    }
}

// What the keyword pass derives from a list is derived again when the list, the separators, the conversion
// or the code page change, and never taken for current inside an update bracket.
TEST(KeywordPassCache, RenewedWhenWhatItWasDerivedFromChanges)
{
    TExtHighlighter h;
    AddWords(h, {{.Text = "ab"}});
    // Counts how often the ASCII-mode cache has rebuilt its derived data; an unchanged count means
    // the earlier data was kept.
    const auto renewals = [&h] { return h.KeywordCache(pmuAscii).Renewals(); };
    std::uint64_t seen = renewals();
    // Reading twice with nothing changed must not rebuild.
    EXPECT_EQ(renewals(), seen);

    AddWords(h, {{.Text = "cd"}});
    EXPECT_NE(renewals(), seen);
    seen = renewals();
    const std::string text = "ab cd";
    const KeywordWindow window{0, 0, 5, 5};
    KeywordMatcher& matcher = h.KeywordCache(pmuAscii).Matcher();
    EXPECT_EQ(DescribeHits(MatcherSearch(matcher, h.Keywords(), text, window, h.SeparatorTable())),
              "(0@0+2)(1@3+2)");

    h.SetSeparators(" ;");
    EXPECT_NE(renewals(), seen);
    seen = renewals();
    // The ANSI-mode cache keeps its own count; its value after the separator change becomes the
    // baseline for the code-page change.
    EXPECT_NE(h.KeywordCache(pmuAnsi).Renewals(), seen);
    seen = h.KeywordCache(pmuAnsi).Renewals();
    // A new active code page must renew the ANSI-mode cache.
    CodePage::SetActive(CodePage::Windows1252());
    EXPECT_NE(h.KeywordCache(pmuAnsi).Renewals(), seen);
    seen = renewals();
    EXPECT_EQ(renewals(), seen);

    // Inside an update bracket the entries may run ahead of the derived data.
    h.Keywords().BeginUpdate();
    // Inside the bracket every read renews, so two reads in a row already differ.
    EXPECT_NE(renewals(), seen);
    seen = renewals();
    EXPECT_NE(renewals(), seen);
    h.Keywords().EndUpdate();
    seen = renewals();
    // After EndUpdate the data is current again and repeated reads stop renewing.
    EXPECT_EQ(renewals(), seen);
}

// Random lists and windows; the matcher must give exactly the reference's hits, in the same order.
struct RandomSetup {
    std::string_view alphabet;
    int maxKeyLen;
    int maxTextLen;
    int lists;
    int windowsPerList;
};

// The generator is seeded, so a reported seed, list and window index reproduce the failing case;
// only the first mismatch is reported before returning.
void CompareOnRandomCases(std::uint32_t seed, const RandomSetup& setup)
{
    std::mt19937 rng(seed);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    auto randomText = [&](int maxLen) {
        std::string s(pick(0, maxLen), ' ');
        for (char& c : s)
            c = setup.alphabet[pick(0, static_cast<int>(setup.alphabet.size()) - 1)];
        return s;
    };
    for (int l = 0; l < setup.lists; ++l) {
        // A fresh matcher per list.
        KeywordMatcher matcher;
        TKeywordList list;
        // One list in four uses ANSI case conversion, the rest ASCII.
        list.SetCaseMode(pick(0, 3) == 0 ? pmuAnsi : pmuAscii);
        {
            // The entries are added inside an update bracket, and the matcher is built only after
            // it closes.
            TKeywordList::UpdateScope scope(list);
            const int count = pick(1, 40);
            for (int k = 0; k < count; ++k) {
                const std::uint8_t options = static_cast<std::uint8_t>(pick(0, 3)); // MatchCase, WholeWords
                // About one entry in six gets context number 0 and about one in sixteen an empty
                // keyword, so the skipped entries appear alongside real ones.
                const std::int32_t contextNum = pick(0, 5) == 0 ? 0 : pick(1, 3);
                const std::string keyword = pick(0, 15) == 0 ? std::string() : randomText(setup.maxKeyLen);
                AddWords(list, {{.Text = keyword, .Options = options, .ContextNum = static_cast<std::int16_t>(contextNum)}});
            }
        }
        Separators seps = DefaultSeparators();
        // Half the lists turn each alphabet character into a separator with chance one in three,
        // on top of the defaults.
        if (pick(0, 1) == 1)
            for (char c : setup.alphabet)
                seps[static_cast<unsigned char>(c)] = pick(0, 2) == 0;
        matcher.Build(list);
        for (int w = 0; w < setup.windowsPerList; ++w) {
            const std::string text = randomText(setup.maxTextLen);
            const int len = static_cast<int>(text.size());
            KeywordWindow window;
            window.Lead = pick(0, len);
            window.End = pick(window.Lead, len);
            window.S = pick(window.Lead, window.End);
            // The window keeps Lead <= S <= End <= length; E lies in S..End four times in five,
            // else anywhere in Lead..End, so E may come before S.
            window.E = pick(0, 4) == 0 ? pick(window.Lead, window.End) : pick(window.S, window.End);
            const auto expected = ReferenceSearch(list, text, UpperWindow(list, text, window), window, seps);
            const auto actual = MatcherSearch(matcher, list, text, window, seps);
            if (DescribeHits(actual) != DescribeHits(expected)) {
                ADD_FAILURE() << "seed " << seed << ", list " << l << ", window " << w << ": text \"" << text
                              << "\" Lead " << window.Lead << " S " << window.S << " E " << window.E << " End "
                              << window.End << "\n  matcher   " << DescribeHits(actual) << "\n  reference "
                              << DescribeHits(expected);
                return;
            }
        }
    }
}

TEST(KeywordMatcher, SameHitsAsPerEntrySearchOnSmallAlphabet)
{
    // Mixed case, separators and the non-separators '-' and 'x' make short keywords collide often.
    const RandomSetup setup{"aAbB ,.-x", 4, 40, 60, 60};
    for (std::uint32_t seed = 1; seed <= 10; ++seed)
        CompareOnRandomCases(seed, setup);
}

TEST(KeywordMatcher, SameHitsAsPerEntrySearchOnLongKeys)
{
    const RandomSetup setup{"aA; b", 12, 120, 40, 40};
    for (std::uint32_t seed = 100; seed <= 105; ++seed)
        CompareOnRandomCases(seed, setup);
}

TEST(KeywordMatcher, SameHitsAsPerEntrySearchOverEveryByte)
{
    std::string every(256, '\0');
    for (int c = 0; c < 256; ++c)
        every[c] = static_cast<char>(c);
    // Every byte value, NUL included, appears in texts and keywords.
    const RandomSetup setup{every, 6, 200, 10, 30};
    for (std::uint32_t seed = 200; seed <= 203; ++seed)
        CompareOnRandomCases(seed, setup);

    // Every byte in some keyword: no byte is left over for the class of bytes that occur in none.
    TKeywordList list;
    {
        TKeywordList::UpdateScope scope(list);
        // Entry c is the single byte c with MatchCase, so no byte value is left outside all
        // keywords.
        for (int c = 0; c < 256; ++c)
            AddWords(list, {{.Text = std::string(1, static_cast<char>(c)), .Options = MatchCase}});
    }
    KeywordMatcher matcher;
    matcher.Build(list);
    const std::string text = every + every;
    const KeywordWindow window{0, 0, 512, 512};
    const auto hits = MatcherSearch(matcher, list, text, window, DefaultSeparators());
    ASSERT_EQ(hits.size(), 512u);
    // Each byte occurs twice in the doubled text and hits are ordered by entry, so hit 2c is entry
    // c at c and hit 2c+1 is entry c at c + 256.
    for (int i = 0; i < 512; ++i) {
        EXPECT_EQ(hits[i].Index, i / 2);
        EXPECT_EQ(hits[i].Offset, (i / 2) + 256 * (i % 2));
    }
}

} // namespace
