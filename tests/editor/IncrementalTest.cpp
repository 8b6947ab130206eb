// IncrementalTest.cpp - after any edit the runs equal those of a fresh scan of the same text.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string_view>

#include "editor/ReriRizi.h"
#include "editor/RunCompare.h"
#include "tests/editor/BraceHighlighter.h"

namespace Lexigraf {
namespace {

using TestSupport::BraceHighlighter;

constexpr std::string_view ShortLines = "ab {}{}#\n\n\r";
// Braces and line ends rare enough for most paragraphs to begin and end outside every stretch.
constexpr std::string_view LongLines = "ab #ab #ab ##ab {}\n";

std::string RandomText(std::mt19937_64& rng, int length, std::string_view alphabet = ShortLines)
{
    std::string text;
    for (int i = 0; i < length; ++i)
        text += alphabet[rng() % alphabet.size()];
    return text;
}

// near: where the last keystroke went, or -1; most edits then fall close to it.
TextEdit RandomEdit(std::mt19937_64& rng, const TReriRizi& editor, std::int64_t near = -1,
                    std::string_view alphabet = ShortLines)
{
    const std::int64_t length = editor.TextLength();
    TextEdit edit;
    edit.Position = static_cast<std::int64_t>(rng() % static_cast<std::uint64_t>(length + 1));
    if (near >= 0 && rng() % 8 != 0)
        edit.Position = std::clamp<std::int64_t>(near + static_cast<std::int64_t>(rng() % 7) - 3, 0, length);
    const std::int64_t room = length - edit.Position;
    if (room > 0 && rng() % 2 == 0)
        edit.DeleteLength = 1 + static_cast<std::int64_t>(rng() % static_cast<std::uint64_t>(std::min<std::int64_t>(room, 6)));
    if (edit.DeleteLength == 0 || rng() % 3 == 0)
        edit.Insert = RandomText(rng, 1 + static_cast<int>(rng() % 4), alphabet);
    return edit;
}

// Compares with a fresh editor; Scanning everything first or only part decides which paragraphs count
// as laid out when the edit comes. threshold: the partial re-scan threshold, or -1 for the default;
// with one, the edits come as keystrokes do.
void CheckSeed(std::uint64_t seed, bool scanFirst, int threshold = -1, std::string_view alphabet = ShortLines)
{
    std::mt19937_64 rng(seed);
    BraceHighlighter brace;
    TReriRizi editor;
    editor.SetHighlighter(&brace);
    if (threshold >= 0)
        editor.SetPartialRescanThreshold(threshold);
    editor.SetText(RandomText(rng, 120, alphabet));
    if (scanFirst)
        editor.ScanAll();
    else
        editor.EnsureScanned(editor.ParCount() / 2);
    std::int64_t near = -1;
    for (int step = 0; step < 150; ++step) {
        const TextEdit edit = RandomEdit(rng, editor, near, alphabet);
        editor.ApplyEdit(edit);
        if (threshold >= 0)
            near = edit.Position;
        TReriRizi fresh;
        fresh.SetHighlighter(&brace);
        fresh.SetText(editor.Text());
        const auto difference = FirstRunDifference(editor, fresh);
        ASSERT_FALSE(difference) << "seed " << seed << " step " << step << " edit at " << edit.Position << " -"
                                 << edit.DeleteLength << " +\"" << edit.Insert << "\": " << *difference;
        const auto shared = FirstSharedOffset(editor);
        ASSERT_FALSE(shared) << "seed " << seed << " step " << step << ": " << *shared;
    }
}

TEST(EditorIncremental, RandomEditsMatchAFreshScan)
{
    for (std::uint64_t seed = 1; seed <= 40; ++seed)
        CheckSeed(seed, true);
}

TEST(EditorIncremental, EditsBeforeTheScannedEndMatchAFreshScan)
{
    for (std::uint64_t seed = 100; seed <= 120; ++seed)
        CheckSeed(seed, false);
}

// Every paragraph counts as long: edits inside one re-scan the stretch around them unless stretches of
// braces reach across its ends or change outside it.
TEST(EditorIncremental, StretchesOfLongParagraphsMatchAFreshScan)
{
    for (std::uint64_t seed = 200; seed <= 240; ++seed) {
        CheckSeed(seed, true, 0);
        CheckSeed(seed, true, 0, LongLines);
    }
}

TEST(EditorIncremental, AKeystrokeRescansOnlyWhatItReaches)
{
    std::string text;
    for (int i = 0; i < 5000; ++i)
        text += "line {x} # y\n";
    BraceHighlighter brace;
    TReriRizi editor;
    editor.SetHighlighter(&brace);
    editor.SetText(text);
    editor.ScanAll();
    brace.KeywordCalls = 0;
    editor.InsertText(editor.ParStartPos(2500) + 2, "z");
    EXPECT_EQ(brace.KeywordCalls, 1);
    EXPECT_EQ(brace.AdjustCalls, 1);

    // An open stretch flows to the end of the text (4990..4999 and the last, empty paragraph).
    brace.KeywordCalls = 0;
    editor.InsertText(editor.ParStartPos(4990), "{");
    EXPECT_EQ(brace.KeywordCalls, 11);
    // Inside it, a keystroke scans again the paragraph before it, itself and the paragraphs of the
    // stretch after it that have runs (4996..4999; the last, empty one has none).
    brace.KeywordCalls = 0;
    editor.InsertText(editor.ParStartPos(4995) + 1, "q");
    EXPECT_EQ(brace.KeywordCalls, 6);

    // Over paragraphs without runs a keystroke scans only its own paragraph and the one where the stretch
    // opened (the last earlier one with runs, which the edited one may have written into).
    std::string open = "{\n";
    for (int i = 0; i < 5000; ++i)
        open += "plain words\n";
    editor.SetText(open);
    editor.ScanAll();
    brace.KeywordCalls = 0;
    editor.InsertText(editor.ParStartPos(2500) + 1, "q");
    EXPECT_EQ(brace.KeywordCalls, 2);
}

} // namespace
} // namespace Lexigraf
