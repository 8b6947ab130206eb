// RandomEditsTest.cpp - random lists, random texts, random edits: every edit leaves the runs of a fresh scan.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <string_view>

#include "editor/ReriRizi.h"
#include "editor/RunCompare.h"
#include "highlight/ExtHilit.h"
#include "tests/highlight/HighlightTestSupport.h"

namespace Lexigraf {
namespace {

// Few letters, so keys meet often, overlap, nest and share prefixes.
constexpr char KeyAlphabet[] = "ab(;'";
constexpr char TextAlphabet[] = "ab(;' \n";

std::string RandomKey(std::mt19937_64& rng, int maxLength, std::string_view alphabet = KeyAlphabet)
{
    std::string key;
    const int length = 1 + static_cast<int>(rng() % static_cast<std::uint64_t>(maxLength));
    for (int i = 0; i < length; ++i)
        key += alphabet[rng() % alphabet.size()];
    return key;
}

std::int16_t Pick(std::mt19937_64& rng, std::initializer_list<std::int16_t> values)
{
    return *(values.begin() + rng() % values.size());
}

std::uint8_t RandomOptions(std::mt19937_64& rng)
{
    static constexpr std::uint8_t Positional[] = {0, 0, 0, FirstWordOfPar, FirstNonBlank, StartOfPar};
    return static_cast<std::uint8_t>((rng() % 2 ? MatchCase : 0) | (rng() % 2 ? WholeWords : 0) |
                                     Positional[rng() % std::size(Positional)]);
}

// The same seed gives the same lists, so a fresh chain can be built again for the comparison.
void FillLists(TCustomExtHighlighter& h, std::uint64_t seed)
{
    std::mt19937_64 rng(seed);
    const int keywords = 2 + static_cast<int>(rng() % 8);
    // Every third seed: whole words and a one-byte key on a separator, as the keyword fast path takes them.
    const bool words = seed % 3 == 0;
    for (int i = 0; i < keywords; ++i) {
        if (words)
            AddWords(h, {{.Text = RandomKey(rng, 3, "abB"),
                          .Options = static_cast<std::uint8_t>(WholeWords | (rng() % 3 == 0 ? MatchCase : 0)),
                          .Scope = static_cast<std::int16_t>(Pick(rng, {0, 0, 1, 2})),
                          .Priority = static_cast<std::int16_t>(Pick(rng, {0, 1, 5})),
                          .ContextNum = static_cast<std::int16_t>(Pick(rng, {0, 1, 1, 2})),
                          .Style = fsBold,
                          .Foreground = 255}});
        else
            AddWords(h, {{.Text = RandomKey(rng, 3),
                          .Options = static_cast<std::uint8_t>(RandomOptions(rng)),
                          .Scope = static_cast<std::int16_t>(Pick(rng, {0, 0, 1, 2})),
                          .Priority = static_cast<std::int16_t>(Pick(rng, {0, 1, 5, 0x7FFF})),
                          .ContextNum = static_cast<std::int16_t>(Pick(rng, {0, 1, 1, 2})),
                          .Style = fsBold,
                          .Foreground = 255}});
    }
    if (words)
        AddWords(h, {{.Text = ";", .Priority = 1, .Style = fsItalic, .Foreground = 128}});
    const int pairs = 1 + static_cast<int>(rng() % 6);
    // Escapes come from a generator of their own, so the lists drawn without them stay as they were.
    std::mt19937_64 escapes(seed ^ 0x5eed);
    for (int i = 0; i < pairs; ++i) {
        const std::string start = RandomKey(rng, 2);
        const std::string stop = rng() % 4 == 0 ? std::string() : (rng() % 3 == 0 ? start : RandomKey(rng, 2));
        auto flags = static_cast<std::uint8_t>(rng() % 8);
        unsigned char escape = 0;
        if (escapes() % 2 == 0) {
            escape = static_cast<unsigned char>(KeyAlphabet[escapes() % (sizeof(KeyAlphabet) - 1)]);
            flags = static_cast<std::uint8_t>(flags | (escapes() % 2 == 0 ? ContinueAtEscape : 0));
        }
        AddKeys(h, {{.Start = start,
                     .Stop = stop,
                     .Flags = static_cast<std::uint8_t>(flags),
                     .Options = static_cast<std::uint8_t>(RandomOptions(rng)),
                     .Scope = static_cast<std::int16_t>(Pick(rng, {0, 0, 1, 2})),
                     .Priority = static_cast<std::int16_t>(Pick(rng, {0, 1, 5, 0x7FFF})),
                     .ContextNum = static_cast<std::int16_t>(Pick(rng, {1, 1, 2})),
                     .Style = fsItalic,
                     .Foreground = 128,
                     .Escape = escape}});
    }
    if (rng() % 2 == 0)
        h.SetSeparators(" (;");
}

// An editor with a highlighter and, for odd seeds, a sub-highlighter with lists of its own.
struct Chain {
    explicit Chain(std::uint64_t seed)
    {
        FillLists(Main, seed);
        if (seed % 2 == 1) {
            FillLists(Sub, seed * 7919);
            Main.SetSubHighlighter(&Sub);
        }
        Editor.SetHighlighter(&Main);
    }
    TExtHighlighter Sub;
    TExtHighlighter Main;
    TReriRizi Editor;
};

std::string RandomText(std::mt19937_64& rng, int length, std::string_view alphabet)
{
    std::string text;
    for (int i = 0; i < length; ++i)
        text += alphabet[rng() % alphabet.size()];
    return text;
}

// threshold: the editor's partial re-scan threshold, or -1 for its default. typing: most edits fall
// near the one before, as keystrokes do.
void CheckRandomEdits(std::uint64_t seed, std::string_view alphabet, int threshold, bool typing = false)
{
    std::mt19937_64 rng(seed);
    Chain chain(seed);
    if (threshold >= 0)
        chain.Editor.SetPartialRescanThreshold(threshold);
    chain.Editor.SetText(RandomText(rng, 160, alphabet));
    chain.Editor.ScanAll();
    std::int64_t last = 0;
    for (int step = 0; step < 100; ++step) {
        TextEdit edit;
        const std::int64_t length = chain.Editor.TextLength();
        edit.Position = static_cast<std::int64_t>(rng() % static_cast<std::uint64_t>(length + 1));
        if (typing && step > 0 && rng() % 8 != 0)
            edit.Position = std::clamp<std::int64_t>(last + static_cast<std::int64_t>(rng() % 7) - 3, 0, length);
        edit.DeleteLength = std::min<std::int64_t>(static_cast<std::int64_t>(rng() % 4), length - edit.Position);
        if (edit.DeleteLength == 0 || rng() % 2 == 0)
            edit.Insert = RandomText(rng, 1 + static_cast<int>(rng() % 3), alphabet);
        chain.Editor.ApplyEdit(edit);
        last = edit.Position;

        // The fresh scan takes the general path: fast paths must give its runs, edit after edit.
        Chain fresh(seed);
        fresh.Main.SetFastPaths(false);
        fresh.Sub.SetFastPaths(false);
        fresh.Editor.SetText(chain.Editor.Text());
        const auto difference = FirstRunDifference(chain.Editor, fresh.Editor);
        ASSERT_FALSE(difference) << "seed " << seed << " step " << step << " edit at " << edit.Position << " -"
                                 << edit.DeleteLength << " +\"" << edit.Insert << "\": " << *difference;
        const auto shared = FirstSharedOffset(chain.Editor);
        ASSERT_FALSE(shared) << "seed " << seed << " step " << step << ": " << *shared;
    }
}

TEST(HighlightRandomEdits, EveryEditLeavesTheRunsOfAFreshScan)
{
    for (std::uint64_t seed = 1; seed <= 40; ++seed)
        CheckRandomEdits(seed, TextAlphabet, -1);
}

// Every paragraph counts as long: an edit inside one scans the stretch around it where the lists allow
// (every third seed's lists are words), the whole paragraph where they do not. Few line ends, so the
// paragraphs are long next to the words, and most edits stay inside one.
TEST(HighlightRandomEdits, EditsInsideLongParagraphsLeaveTheRunsOfAFreshScan)
{
    for (std::uint64_t seed = 1; seed <= 60; ++seed) {
        SCOPED_TRACE(seed);
        CheckRandomEdits(seed, "ab(;' ab(;' ab \n", 0, true);
    }
}

} // namespace
} // namespace Lexigraf
