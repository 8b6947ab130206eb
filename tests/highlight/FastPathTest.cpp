// FastPathTest.cpp - the scan's fast paths and the general path, side by side on random lists and texts:
// the runs must be the same, for lists that take a fast path and for lists that just miss one.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <string_view>

#include "editor/ParagraphStore.h"
#include "editor/PlusNavigator.h"
#include "editor/ReriRizi.h"
#include "editor/RunCompare.h"
#include "highlight/ExtHilit.h"
#include "highlight/MainChain.h"
#include "highlight/RegExHilit.h"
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

// Two editors on the same text, one with the fast paths, one without, their lists filled alike.
struct SideBySide {
    explicit SideBySide(std::uint64_t seed, void (*fill)(TCustomExtHighlighter&, std::uint64_t) = FillQualifyingLists)
    {
        fill(Fast, seed);
        fill(General, seed);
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

// For each miss and seed: a pair scanned once with its lists as they qualify (so stale derived data would
// show), then changed and scanned again. The runs stay the general path's and the paragraph pass takes no
// paragraph after the change; check adds what the table is about.
template <typename Check>
void ScanAcrossMisses(const std::vector<NearMiss>& misses, Check check)
{
    SetUserUpperFunc(AsciiUpper);
    for (const NearMiss& miss : misses) {
        for (std::uint64_t seed = 1; seed <= 12; ++seed) {
            std::mt19937_64 rng(seed * 31);
            SideBySide pair(seed);
            pair.SetText(RandomText(rng, 300));
            ASSERT_FALSE(FirstRunDifference(pair.FastEditor, pair.GeneralEditor));
            const std::uint64_t taken = pair.Fast.ParagraphsTakenFast();
            pair.Change(miss);
            check(pair, miss);
            const auto difference = FirstRunDifference(pair.FastEditor, pair.GeneralEditor);
            ASSERT_FALSE(difference) << miss.Name << ", seed " << seed << ": " << *difference;
            EXPECT_EQ(pair.Fast.ParagraphsTakenFast(), taken) << miss.Name;
        }
    }
    SetUserUpperFunc(nullptr);
}

TEST(ScanFastPaths, ListsThatJustMissTakeTheGeneralPath)
{
    ScanAcrossMisses(NearMisses(), [](SideBySide& pair, const NearMiss& miss) {
        EXPECT_FALSE(pair.Fast.KeywordsTakeFastPath(pair.FastEditor.UpperCaseType())) << miss.Name;
    });
}

// Start-stop entries of the shapes the one-pass paragraph scan follows (stretches to the paragraph end, to a
// delimiter, to a stop key, or on over paragraph ends), with keys that need separators and keys in either
// case, and now and then a scope, priority or context that lets stretches nest, which it leaves to the general
// path. Keywords as the one-pass keyword search takes them.
void FillStretchLists(TCustomExtHighlighter& h, std::uint64_t seed)
{
    static const char* const separatorSets[] = {" ();", " (),.;[]{}", " ;'"};
    constexpr char KeyAlphabet[] = "abAB;'(.\xE9\xFF";
    std::mt19937_64 rng(seed);
    // Now and then the separators a highlighter starts with, where control bytes are not among them.
    if (const std::uint64_t set = rng() % 4; set < 3)
        h.SetSeparators(separatorSets[set]);
    const auto randomKey = [&](int longest) {
        std::string key;
        const int length = 1 + static_cast<int>(rng() % static_cast<std::uint64_t>(longest));
        for (int i = 0; i < length; ++i)
            key += KeyAlphabet[rng() % (sizeof(KeyAlphabet) - 1)];
        return key;
    };
    const int keys = 1 + static_cast<int>(rng() % 5);
    for (int i = 0; i < keys; ++i) {
        Key key{.Start = randomKey(3), .ContextNum = static_cast<std::int16_t>(rng() % 4), .Foreground = 16 * i};
        const int shape = static_cast<int>(rng() % 4);
        if (shape == 0)
            key.Flags = ParEnd;
        else if (shape == 1)
            key.Flags = static_cast<std::uint8_t>(EndAtDelimiter | (rng() % 2 == 0 ? ParEnd : 0));
        else
            key.Stop = randomKey(2);
        if (shape == 3 && rng() % 2 == 0)
            key.Flags = ParEnd;
        if (rng() % 4 == 0)
            key.Flags = static_cast<std::uint8_t>(key.Flags | Collapsible);
        key.Options = static_cast<std::uint8_t>((rng() % 3 == 0 ? MatchCase : 0) | (rng() % 3 == 0 ? WholeWords : 0));
        if (rng() % 6 == 0)
            key.Scope = 1;
        if (rng() % 6 == 0)
            key.Priority = static_cast<std::int16_t>(1 + rng() % 2);
        // An escape from the text's bytes, now and then carrying a stretch past its paragraph end.
        if (const std::uint64_t escape = rng() % 8; escape < 4) {
            key.Escape = static_cast<unsigned char>("a';("[escape]);
            if (rng() % 2 == 0)
                key.Flags = static_cast<std::uint8_t>(key.Flags | ContinueAtEscape);
        }
        AddKeys(h, {key});
    }
    for (int i = 0; i < 6; ++i) {
        const std::string word = RandomWord(rng);
        bool known = false;
        for (int k = 0; k < h.Keywords().GetCount(); ++k)
            known = known || Upper(h.Keywords().Get(k)) == Upper(word);
        if (!known)
            AddWords(h, {{.Text = word,
                          .Options = static_cast<std::uint8_t>(WholeWords | (rng() % 3 == 0 ? MatchCase : 0)),
                          .Scope = static_cast<std::int16_t>(rng() % 5 == 0 ? 1 : 0),
                          .Priority = static_cast<std::int16_t>(rng() % 3),
                          .ContextNum = static_cast<std::int16_t>(rng() % 3),
                          .Foreground = 255}});
    }
    if (rng() % 2 == 0)
        AddWords(h, {{.Text = "(", .Style = fsBold, .Foreground = 255}});
}

// Scans both editors; the first pooled record where their pools differ, or nothing. A page's styles follow
// the pool's order.
std::optional<std::string> FirstPoolDifference(TReriRizi& actual, TReriRizi& expected)
{
    actual.ScanAll();
    expected.ScanAll();
    const std::size_t size = std::max(actual.Pool().Size(), expected.Pool().Size());
    for (std::uint32_t id = 0; id < size; ++id) {
        if (id >= actual.Pool().Size() || id >= expected.Pool().Size())
            return "pool sizes " + std::to_string(actual.Pool().Size()) + " and " +
                   std::to_string(expected.Pool().Size());
        if (!SameRun(actual.Pool().At(id), expected.Pool().At(id)))
            return "record " + std::to_string(id) + ": " + DescribeRun(actual.Pool().At(id)) + " vs " +
                   DescribeRun(expected.Pool().At(id));
    }
    return std::nullopt;
}

// The two editors of a pair for stretch lists, with the text's case conversion drawn from the seed; and a
// third whose OnStart handler, accepting every key, keeps it from the paragraph pass but not from the keyword
// pass's own fast path: the paragraph pass must pool what that path pools, in the same order.
struct StretchPair : SideBySide {
    explicit StretchPair(std::uint64_t seed) : SideBySide(seed, FillStretchLists)
    {
        FillStretchLists(KeywordPathOnly, seed);
        KeywordPathOnly.OnStart = [](TComponent*, TPlusNavigator*, TPlusNavigator*, int, bool&) {};
        KeywordPathOnlyEditor.SetHighlighter(&KeywordPathOnly);
        const TpmUpperCase caseType = seed % 3 == 0 ? pmuAnsi : pmuAscii;
        for (TReriRizi* editor : {&FastEditor, &GeneralEditor, &KeywordPathOnlyEditor})
            editor->SetUpperCaseType(caseType);
    }
    void SetText(const std::string& text)
    {
        SideBySide::SetText(text);
        KeywordPathOnlyEditor.SetText(text);
    }
    TExtHighlighter KeywordPathOnly;
    TReriRizi KeywordPathOnlyEditor;
};

TEST(ScanFastPaths, ParagraphPassGivesTheRunsOfTheGeneralPath)
{
    // Letters in both cases, one whose cases differ in more than one bit, separators; lines short and long.
    constexpr char StretchText[] = "abAB' (;)\t.,\xE9\xC9\xFF";
    std::uint64_t taken = 0;
    std::uint64_t declined = 0;
    for (std::uint64_t seed = 1; seed <= 300; ++seed) {
        std::mt19937_64 rng(seed * 7);
        StretchPair pair(seed);
        const std::uint64_t lineEvery = 4 + seed % 40;
        std::string text;
        for (int i = 0; i < 400; ++i)
            text += rng() % lineEvery == 0 ? '\n' : StretchText[rng() % (sizeof(StretchText) - 1)];
        pair.SetText(text);
        const auto difference = FirstRunDifference(pair.FastEditor, pair.GeneralEditor);
        ASSERT_FALSE(difference) << "seed " << seed << ": " << *difference;
        const auto poolDifference = FirstPoolDifference(pair.FastEditor, pair.KeywordPathOnlyEditor);
        ASSERT_FALSE(poolDifference) << "seed " << seed << ": " << *poolDifference;
        EXPECT_EQ(pair.General.ParagraphsTakenFast(), 0u);
        EXPECT_EQ(pair.KeywordPathOnly.ParagraphsTakenFast(), 0u);
        taken += pair.Fast.ParagraphsTakenFast();
        declined += pair.Fast.ParagraphsDeclinedFast();
    }
    // Both ways were walked: paragraphs the pass took, and paragraphs inside or after stretches it left.
    EXPECT_GT(taken, 0u);
    EXPECT_GT(declined, 0u);
}

// The first seed / 100 of a dozen start keys: of one byte and of two, typed or in either case, with first bytes
// in both halves of the byte range; some closed by a stop key, the others at the paragraph end.
void FillManyStartKeys(TCustomExtHighlighter& h, std::uint64_t seed)
{
    static const char* const starts[] = {";", "qa", "QB", "\351a", "zz", "b", "\300q", "x;", "Zq", "\xFE", "ab", "k"};
    const auto count = static_cast<int>(seed / 100);
    for (int i = 0; i < count; ++i)
        AddKeys(h, {{.Start = starts[i],
                     .Stop = i % 3 == 0 ? "'" : "",
                     .Flags = static_cast<std::uint8_t>(i % 3 == 0 ? 0 : ParEnd),
                     .Options = static_cast<std::uint8_t>(i % 2 == 0 ? MatchCase : 0),
                     .Foreground = 16 * i}});
}

// Up to eight start keys' first two bytes are looked for by table lookups, more by one compare each: around
// that limit, the pass finds the keys the general path finds.
TEST(ScanFastPaths, ParagraphPassFindsManyStartKeys)
{
    constexpr char StartKeyText[] = "abqzQZxk;' \xE9\xC9\xC0\xE0\xFE\xDE";
    for (const std::uint64_t keys : {1, 7, 8, 9, 12}) {
        std::uint64_t taken = 0;
        for (std::uint64_t seed = 1; seed <= 20; ++seed) {
            std::mt19937_64 rng(keys * 100 + seed);
            SideBySide pair(keys * 100 + seed, FillManyStartKeys);
            std::string text;
            for (int i = 0; i < 600; ++i)
                text += rng() % 25 == 0 ? '\n' : StartKeyText[rng() % (sizeof(StartKeyText) - 1)];
            pair.SetText(text);
            const auto difference = FirstRunDifference(pair.FastEditor, pair.GeneralEditor);
            ASSERT_FALSE(difference) << keys << " keys, seed " << seed << ": " << *difference;
            taken += pair.Fast.ParagraphsTakenFast();
        }
        EXPECT_GT(taken, 0u) << keys << " keys";
    }
}

// One highlighter serving two editors, each scanned in pieces, in turns: what the pass keeps between
// paragraphs belongs to one editor's pool.
TEST(ScanFastPaths, ParagraphPassServesTwoEditorsScannedInTurns)
{
    for (std::uint64_t seed = 1; seed <= 40; ++seed) {
        std::mt19937_64 rng(seed * 11);
        SideBySide pair(seed, FillStretchLists);
        TReriRizi second;
        TReriRizi secondGeneral;
        second.SetHighlighter(&pair.Fast);
        secondGeneral.SetHighlighter(&pair.General);
        pair.SetText(RandomText(rng, 400));
        const std::string other = RandomText(rng, 400);
        second.SetText(other);
        secondGeneral.SetText(other);
        for (int upTo = 2; upTo < 60; upTo += 5) {
            pair.FastEditor.EnsureScanned(upTo);
            second.EnsureScanned(upTo + 1);
        }
        auto difference = FirstRunDifference(pair.FastEditor, pair.GeneralEditor);
        ASSERT_FALSE(difference) << "seed " << seed << ": " << *difference;
        difference = FirstRunDifference(second, secondGeneral);
        ASSERT_FALSE(difference) << "seed " << seed << ", second editor: " << *difference;
    }
}

// A text of many blocks: a whole scan keeps the runs of blocks no paragraph was asked for in the blocks
// themselves. Read in place, made into paragraphs again, and edited (stretches flowing across block ends),
// they are the general path's runs; a block the pass declines a paragraph of is scanned whole the general way.
TEST(ScanFastPaths, BlocksKeepTheRunsOfTheParagraphPass)
{
    constexpr char StretchText[] = "abAB' (;)\t.,";
    for (std::uint64_t seed = 1; seed <= 30; ++seed) {
        std::mt19937_64 rng(seed * 17);
        SideBySide pair(seed, FillStretchLists);
        std::string text;
        for (int i = 0; i < 6000; ++i)
            text += rng() % 6 == 0 ? '\n' : StretchText[rng() % (sizeof(StretchText) - 1)];
        pair.SetText(text);
        // Part of the text asked for before the scan: those blocks have paragraph objects.
        (void)pair.FastEditor.ItemPtr(static_cast<int>(rng() % static_cast<std::uint64_t>(pair.FastEditor.ParCount())));
        pair.FastEditor.ScanAll();
        pair.GeneralEditor.ScanAll();
        int p = 0;
        pair.FastEditor.Store().ForEachParagraph(
            [&](std::string_view line, std::uint32_t start, std::span<const RunSlot> runs) {
                const TParagraph& e = *pair.GeneralEditor.ItemPtr(p);
                ASSERT_EQ(line, e.Text()) << "seed " << seed << ", paragraph " << p;
                ASSERT_TRUE(SameRun(pair.FastEditor.Pool().At(start), e.StartState()))
                    << "seed " << seed << ", paragraph " << p;
                ASSERT_EQ(static_cast<int>(runs.size()), e.RunCount()) << "seed " << seed << ", paragraph " << p;
                for (int i = 0; i < e.RunCount(); ++i) {
                    const DynInfo expected = e.GetRuns().Get(i);
                    ASSERT_EQ(runs[static_cast<std::size_t>(i)].Offset, expected.Offset);
                    ASSERT_TRUE(SameRun(pair.FastEditor.Pool().At(runs[static_cast<std::size_t>(i)].Attr), expected))
                        << "seed " << seed << ", paragraph " << p << ", run " << i;
                }
                ++p;
            });
        ASSERT_EQ(p, pair.GeneralEditor.ParCount());
        for (int edit = 0; edit < 6; ++edit) {
            const auto at = static_cast<std::int64_t>(rng() % static_cast<std::uint64_t>(pair.FastEditor.TextLength()));
            const TextEdit change{at, rng() % 3 == 0 ? 1 : 0, std::string(1, StretchText[rng() % (sizeof(StretchText) - 1)])};
            for (TReriRizi* editor : {&pair.FastEditor, &pair.GeneralEditor})
                editor->ApplyEdit(change);
            if (edit % 2 == 1)
                continue;
            TReriRizi fresh;
            fresh.SetHighlighter(&pair.General);
            fresh.SetText(pair.FastEditor.Text());
            const auto difference = FirstRunDifference(pair.FastEditor, fresh);
            ASSERT_FALSE(difference) << "seed " << seed << ", edit " << edit << ": " << *difference;
        }
    }
}

// Each change puts the chain or the list beyond the one-pass paragraph scan.
const std::vector<NearMiss>& ParagraphPassMisses()
{
    static const std::vector<NearMiss> misses = {
        {"an OnStart handler",
         [](TCustomExtHighlighter& h, TReriRizi&) {
             h.OnStart = [](TComponent*, TPlusNavigator* start, TPlusNavigator*, int, bool& accept) {
                 accept = start->Position() % 2 == 0;
             };
         }},
        {"an OnStop handler",
         [](TCustomExtHighlighter& h, TReriRizi&) {
             h.OnStop = [](TComponent*, TPlusNavigator* start, TPlusNavigator*, int, bool& accept) {
                 accept = start->Position() % 2 == 0;
             };
         }},
        {"a start key of top priority",
         [](TCustomExtHighlighter& h, TReriRizi&) {
             AddKeys(h, {{.Start = "a", .Stop = "b", .Priority = TopPriority, .Foreground = 9}});
         }},
        {"a positional start key",
         [](TCustomExtHighlighter& h, TReriRizi&) {
             AddKeys(h, {{.Start = "b", .Flags = ParEnd, .Options = FirstNonBlank, .Foreground = 9}});
         }},
        {"a keyword the one-pass search does not take",
         [](TCustomExtHighlighter& h, TReriRizi&) { AddWords(h, {{.Text = "ab", .Foreground = 9}}); }},
        {"a user upper-case routine",
         [](TCustomExtHighlighter&, TReriRizi& editor) { editor.SetUpperCaseType(pmuUserDefined); }},
        {"inactive", [](TCustomExtHighlighter& h, TReriRizi&) { h.SetActive(false); }},
    };
    return misses;
}

TEST(ScanFastPaths, ChainsThatMissTheParagraphPassTakeTheGeneralPath)
{
    ScanAcrossMisses(ParagraphPassMisses(), [](SideBySide&, const NearMiss&) {});
}

// A sub-highlighter with empty lists adds nothing, and the pass is taken; one with an entry of its own is not.
TEST(ScanFastPaths, ParagraphPassFollowsTheSubHighlighter)
{
    struct Row {
        const char* Name;
        bool SubHasKey;
        bool Taken;
    };
    constexpr Row Rows[] = {{"empty expression highlighter", false, true}, {"one with a start key", true, false}};
    for (const Row& row : Rows) {
        SCOPED_TRACE(row.Name);
        for (std::uint64_t seed = 1; seed <= 8; ++seed) {
            std::mt19937_64 rng(seed * 13);
            SideBySide pair(seed);
            TRegExHighlighter fastSub;
            TRegExHighlighter generalSub;
            if (row.SubHasKey) {
                AddKeys(fastSub, {{.Start = "b", .Stop = "a", .Foreground = 5}});
                AddKeys(generalSub, {{.Start = "b", .Stop = "a", .Foreground = 5}});
            }
            pair.Fast.SetSubHighlighter(&fastSub);
            pair.General.SetSubHighlighter(&generalSub);
            pair.SetText(RandomText(rng, 300));
            const auto difference = FirstRunDifference(pair.FastEditor, pair.GeneralEditor);
            ASSERT_FALSE(difference) << "seed " << seed << ": " << *difference;
            EXPECT_EQ(pair.Fast.ParagraphsTakenFast() > 0, row.Taken) << "seed " << seed;
            pair.Fast.SetSubHighlighter(nullptr);
            pair.General.SetSubHighlighter(nullptr);
        }
    }
}

// The window's own chain on newLISP-like text: comments, delimited names, a stretch over paragraph ends.
TEST(ScanFastPaths, TheDefaultChainTakesTheParagraphPass)
{
    const std::string text = "(define (f x) ; a comment (with parens)\n"
                             "  (println \"PEMLA-name\" QUVR_x, _QUVR_y) ;; more\n"
                             "(setq Test1 (open Test2 [x]))\n"
                             "(if Test1 x\n  (nil? y)\n y Test2 (list 1 2)) ;\n"
                             ";\n\n(map sqrt '(1 4 9))";
    MainChain fast;
    MainChain general;
    general.ExtHighlighter1.SetFastPaths(false);
    fast.ReriRizi1.SetText(text);
    general.ReriRizi1.SetText(text);
    const auto difference = FirstRunDifference(fast.ReriRizi1, general.ReriRizi1);
    ASSERT_FALSE(difference) << *difference;
    EXPECT_GT(fast.ExtHighlighter1.ParagraphsTakenFast(), 0u);
    EXPECT_GT(fast.ExtHighlighter1.ParagraphsDeclinedFast(), 0u); // the paragraphs inside Test1 .. Test2
}

// An edit re-scans its paragraph in one pass, which writes the runs whole without the navigators' run
// operations: a navigator the edit did not move still finds its place among the new runs.
TEST(ScanFastPaths, NavigatorsFindTheirRunsAfterAnEditScannedInOnePass)
{
    MainChain chain;
    TReriRizi& editor = chain.ReriRizi1;
    editor.SetText("q ab");
    editor.ScanAll();
    TPlusNavigator watcher(&editor);
    watcher.SetToParagraph(0);
    watcher.SetParOffset(4);
    ASSERT_EQ(watcher.RunIndex(), 0);
    const std::uint64_t taken = chain.ExtHighlighter1.ParagraphsTakenFast();
    editor.InsertText(4, "s"); // "abs" is a keyword
    ASSERT_GT(chain.ExtHighlighter1.ParagraphsTakenFast(), taken);
    ASSERT_EQ(watcher.ParOffset(), 4);
    EXPECT_EQ(watcher.RunIndex(), editor.ItemPtr(0)->GetRuns().LowerBound(4));
    EXPECT_EQ(watcher.RunIndex(), 1); // past the keyword's run at 2
}

// The window's own chain: the default lists take the fast path.
TEST(ScanFastPaths, TheDefaultListsTakeTheKeywordFastPath)
{
    MainChain chain;
    EXPECT_TRUE(chain.ExtHighlighter1.KeywordsTakeFastPath(chain.ReriRizi1.UpperCaseType()));
}

} // namespace
} // namespace Lexigraf
