// StartStopTest.cpp - start and stop keys of the extended highlighter, scanned through a real editor.
#include <gtest/gtest.h>

#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "editor/PlusNavigator.h"
#include "editor/ReriRizi.h"
#include "editor/RunCompare.h"
#include "highlight/ExtHilit.h"
#include "platform/UpperCase.h"
#include "tests/highlight/HighlightTestSupport.h"

namespace Lexigraf {
namespace {

// A highlighter with its keys and an editor that uses it.
struct Scene {
    // Adds the keys to the highlighter before the editor is attached. Highlighter is declared
    // before Editor, so the editor is destroyed first and never outlives the highlighter it points
    // at.
    explicit Scene(const std::vector<Key>& keys)
    {
        AddKeys(Highlighter, keys);
        Editor.SetHighlighter(&Highlighter);
    }
    // Setting the text rescans all of it. Dump gives one string per paragraph: an empty string
    // where a paragraph has no runs, "offset:[sN …]" for a run opened by entry N, "-" for a return
    // to plain text, and "(sN)" for a stretch carried in from the paragraph before.
    std::vector<std::string> Scan(const std::string& text)
    {
        Editor.SetText(text);
        return Dump(Editor);
    }
    // Reads the run at position index among paragraph par's runs, not the run at a character
    // offset.
    DynInfo Run(int par, int index) const { return Editor.ItemPtr(par)->GetRuns().Get(index); }

    TExtHighlighter Highlighter;
    TReriRizi Editor;
};

struct ScanRow {
    const char* Name;
    std::vector<Key> Keys;
    const char* Text;
    std::vector<std::string> Pars;
};

// A new Scene per row, so neither keys nor runs leak from one case to the next.
void CheckRows(const std::vector<ScanRow>& rows)
{
    for (const ScanRow& row : rows) {
        SCOPED_TRACE(row.Name);
        Scene scene(row.Keys);
        EXPECT_EQ(scene.Scan(row.Text), row.Pars);
    }
}

const Key Comment{.Start = "/*", .Stop = "*/"};
const Key Quote{.Start = "'", .Stop = "'"};

TEST(StartStopScan, StretchesAndTheirEnds)
{
    CheckRows({
        {"par end closes at the paragraph end",
         {{.Start = ";", .Flags = ParEnd}},
         "a;b c\nd;",
         {"1:[s0] 5:-", "1:[s0] 2:-"}},
        {"without par end the stretch crosses paragraphs",
         {{.Start = "Test1", .Stop = "Test2"}},
         "a Test1 b\nc\nd\ne Test2 f\ng",
         {"2:[s0]", "(s0)", "(s0)", "(s0) 7:-", ""}},
        {"stop key in the same paragraph", {Comment}, "x/* a */y", {"1:[s0] 8:-"}},
        {"stop key right after the start key", {Comment}, "/**/", {"0:[s0] 4:-"}},
        {"stop key overlapping the start key is not taken", {Comment}, "/*/ x", {"0:[s0]"}},
        {"end at delimiter runs to the first separator",
         {{.Start = "QUVR_", .Flags = EndAtDelimiter | ParEnd}},
         "a QUVR_name,b QUVR_",
         {"2:[s0] 11:- 14:[s0] 19:-"}},
        {"end at delimiter right after the key",
         {{.Start = "QUVR_", .Flags = EndAtDelimiter | ParEnd}},
         "QUVR_ x",
         {"0:[s0] 5:-"}},
        {"empty stop key without par end stays open", {{.Start = "#"}}, "a # b\nc", {"2:[s0]", "(s0)"}},
        {"a delimiter right after a nested stretch",
         {{.Start = "$", .Flags = EndAtDelimiter | ParEnd}, {.Start = "(", .Stop = ")", .Scope = 1}},
         "$a(b) c",
         {"0:[s0] 2:[s0 s1] 5:-"}},
        {"par end right after a nested stretch",
         {{.Start = "[", .Stop = "]", .Flags = ParEnd}, {.Start = "(", .Stop = ")", .Scope = 1}},
         "[a(b]c)\nd",
         {"0:[s0] 2:[s0 s1] 7:-", ""}},
        {"an empty start key starts nothing", {{.Start = "", .Stop = "x"}}, "abc x", {""}},
        {"equal quote keys close instead of nesting", {Quote}, "a 'b' 'c' d", {"2:[s0] 5:- 6:[s0] 9:-"}},
        {"an open quote carries on", {Quote}, "'a\nb' c", {"0:[s0]", "(s0) 2:-"}},
    });
}

// In "begin endx end y", "endx" is passed over and "end" at 11 to 14 closes. In "begin aend; end",
// "aend" has a letter before its "end", so only the final "end", ending at 15, closes.
TEST(StartStopScan, WholeWordKeys)
{
    const Key rem{.Start = "rem", .Flags = ParEnd, .Options = WholeWords};
    const Key block{.Start = "begin", .Stop = "end", .Options = WholeWords};
    CheckRows({
        {"start key after a letter is not taken", {rem}, "xrem a", {""}},
        {"start key at the paragraph start", {rem}, "rem a", {"0:[s0] 5:-"}},
        {"start key after a separator", {rem}, "a rem", {"2:[s0] 5:-"}},
        {"start key followed by a letter is not taken", {rem}, "remx a", {""}},
        {"stop key inside a longer word does not stop", {block}, "begin endx end y", {"0:[s0] 14:-"}},
        {"stop key at the paragraph end", {block}, "begin endx end", {"0:[s0] 14:-"}},
        {"stop key only inside words stays open", {block}, "begin xend endx\nend", {"0:[s0]", "(s0) 3:-"}},
        {"stop key after a letter does not stop", {block}, "begin aend; end", {"0:[s0] 15:-"}},
    });
}

TEST(StartStopScan, PositionalStartKeys)
{
    // Builds a paragraph-end "#" key with the given positional options. Option value 0 lets it
    // open anywhere.
    const auto hash = [](std::uint8_t options) { return Key{.Start = "#", .Flags = ParEnd, .Options = options}; };
    // FirstNonBlank skips only blanks and tabs, so a leading comma blocks it. FirstWordOfPar skips
    // separators such as ", " but not a preceding word such as "x".
    CheckRows({
        {"start of paragraph", {hash(StartOfPar)}, "#a\n #b", {"0:[s0] 2:-", ""}},
        {"first non-blank after blanks", {hash(FirstNonBlank)}, "\t #a", {"2:[s0] 4:-"}},
        {"first non-blank after a comma", {hash(FirstNonBlank)}, ", #a", {""}},
        {"first word after separators", {hash(FirstWordOfPar)}, ", #a", {"2:[s0] 4:-"}},
        {"first word after a word", {hash(FirstWordOfPar)}, "x #a", {""}},
        {"no positional option", {hash(0)}, "x #a", {"2:[s0] 4:-"}},
    });
}

TEST(StartStopScan, ScopeAndPriorityOfStartKeys)
{
    // inComment opens only where context number 7 is in effect. comment7 is the comment key that
    // sets context number 7.
    const Key inComment{.Start = "'", .Stop = "'", .Scope = 7};
    const Key comment7{.Start = "/*", .Stop = "*/", .ContextNum = 7};
    // In the first row the quote inside the comment opens nothing, but the one at offset 10 after
    // the comment's end at 9 opens entry 1.
    CheckRows({
        {"plain entries do not start inside a stretch", {Comment, Quote}, "/* 'a' */ 'b'", {"0:[s0] 9:- 10:[s1] 13:-"}},
        {"a higher priority nests",
         {Comment, {.Start = "'", .Stop = "'", .Priority = 5}},
         "/* 'a' */ 'b'",
         {"0:[s0] 3:[s0 s1] 6:[s0] 9:- 10:[s1] 13:-"}},
        {"priority 0x7FFF opens everywhere",
         {Comment, {.Start = "'", .Stop = "'", .Scope = 3, .Priority = 0x7FFF}},
         "/* 'a' */ 'b'",
         {"0:[s0] 3:[s0 s1] 6:[s0] 9:- 10:[s1] 13:-"}},
        {"a scope opens only inside its context",
         {comment7, inComment},
         "/* 'a' */ 'b'",
         {"0:[s0] 3:[s0 s1] 6:[s0] 9:-"}},
        {"a scope does not match another context", {Comment, inComment}, "/* 'a' */", {"0:[s0] 9:-"}},
        {"scope 0 needs plain text, also in context 0",
         {{.Start = "/*", .Stop = "*/", .ContextNum = 0}, Quote},
         "/* 'a' */",
         {"0:[s0] 9:-"}},
        {"a self-nesting key is not found again from its own end",
         {{.Start = "ab", .Stop = "zz", .Options = WholeWords},
          {.Start = "ab", .Stop = "zz", .Options = WholeWords, .Scope = 1}},
         "ab ab x",
         {"0:[s0] 3:[s0 s1]"}},
        {"a start key reaching over the stop takes the closing run's place",
         {{.Start = "<", .Stop = ">"}, {.Start = ">>", .Stop = "!", .Priority = 0x7FFF}},
         "<a>>b!",
         {"0:[s0] 2:[s0 s1] 6:[s0]"}},
        {"a nested start before the stop wins", {comment7, inComment}, "/* '*/' */", {"0:[s0] 3:[s0 s1] 7:[s0] 10:-"}},
    });
}

// StartLen records how far the chosen start key reached. That shows which of two overlapping keys
// opened the stretch even when the dump reads the same.
TEST(StartStopScan, PrefixKeysAndEntryOrder)
{
    const Key quvr{.Start = "QUVR_", .Flags = EndAtDelimiter | ParEnd};
    const Key underQuvr{.Start = "_QUVR_", .Flags = EndAtDelimiter | ParEnd};
    const Key quvrX{.Start = "QUVR_X", .Flags = EndAtDelimiter | ParEnd};
    struct Row {
        const char* Name;
        std::vector<Key> Keys;
        const char* Text;
        std::vector<std::string> Pars;
        int StartLen; // of the first run
    };
    const Row rows[] = {
        {"the earlier position wins", {quvr, underQuvr}, "_QUVR_a b", {"0:[s1] 7:-"}, 6},
        {"the same position: list order, shorter first", {quvr, quvrX}, "QUVR_Xa b", {"0:[s0] 7:-"}, 5},
        {"the same position: list order, longer first", {quvrX, quvr}, "QUVR_Xa b", {"0:[s0] 7:-"}, 6},
        // The shorter key added after the longer one reaches as far as the longer key does.
        {"a shorter key added later reaches as far", {quvrX, quvr}, "QUVR_a b", {"0:[s1] 6:-"}, 6},
    };
    // In "_QUVR_a b", "_QUVR_" at 0 beats "QUVR_" at 1 although it is listed second. At one
    // position, the entry listed first decides the run's entry.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        Scene scene(row.Keys);
        EXPECT_EQ(scene.Scan(row.Text), row.Pars);
        EXPECT_EQ(scene.Run(0, 0).StartLen, row.StartLen);
    }
}

TEST(StartStopScan, RunFieldsOfStartAndClosingRuns)
{
    // ContextNum 9 is checked below to appear in the start run. The colours and cursor are set
    // directly on the stored entry afterwards, before any scan.
    Scene scene(std::vector<Key>{{.Start = "/*", .Stop = "*/", .Options = WholeWords, .ContextNum = 9}});
    StartStopInfo& ent = *scene.Highlighter.StartStopKeys().ItemPtr(0);
    ent.Style = fsBold | fsItalic;
    ent.Background = 0x123456;
    ent.Foreground = 0x654321;
    ent.Cursor = 3;
    ASSERT_EQ(scene.Scan("a /*b */ c"), (std::vector<std::string>{""}));
    ASSERT_EQ(scene.Scan("a /* b */ c"), (std::vector<std::string>{"2:[s0] 9:-"}));
    const DynInfo start = scene.Run(0, 0);
    // The start run carries the entry's own style bits plus StyleContextBits.
    EXPECT_EQ(start.Style, fsBold | fsItalic | StyleContextBits);
    EXPECT_EQ(start.ContextNum, 9);
    EXPECT_EQ(start.Background, 0x123456);
    EXPECT_EQ(start.Foreground, 0x654321);
    EXPECT_EQ(start.Cursor, 3);
    // Level 0 of the run's contexts names start-stop entry 0 with the id's second argument 0.
    EXPECT_EQ(start.Contexts[0], StartStopContextId(0, 0));
    // "/*" ends in '*', no separator, so a separator must follow: the key reaches one further.
    EXPECT_EQ(start.StartLen, 3);
    // Written back when the stop was found: the stop key and the separator it needs before it.
    EXPECT_EQ(start.StopLen, 3);
    const DynInfo closing = scene.Run(0, 1);
    EXPECT_EQ(closing.Style & StyleHasAttributes, 0);
    EXPECT_EQ(closing.StartLen, 0);
}

TEST(StartStopScan, SuccessorEntryContinuesTheStretch)
{
    const Key first{.Start = "<<", .Stop = ">>", .ContextNum = 1};
    const Key second{.Start = "<<", .Stop = "!!", .ContextNum = 2};
    // In "a<<b>>c!!d", entry 0 opens at 1 and stops at ">>" ending at 6. Entry 1 has the same
    // start key and scope, so it continues from 6 until "!!" ends at 9.
    CheckRows({
        {"second entry after the first's stop", {first, second}, "a<<b>>c!!d", {"1:[s0] 6:[s1] 9:-"}},
        {"successor across paragraphs", {first, second}, "<<a>>b\nc!!", {"0:[s0] 5:[s1]", "(s1) 3:-"}},
        {"another scope is no successor",
         {first, {.Start = "<<", .Stop = "!!", .Scope = 4}},
         "a<<b>>c!!d",
         {"1:[s0] 6:-"}},
        {"another start key is no successor", {first, {.Start = "<[", .Stop = "!!"}}, "a<<b>>c!!d", {"1:[s0] 6:-"}},
    });
    Scene scene({first, second});
    scene.Scan("a<<b>>c!!d");
    // The continuing run takes the successor's context number 2. Its StartLen is 0 because no
    // start key text opened it, and its StopLen 2 is the length of "!!".
    EXPECT_EQ(scene.Run(0, 1).ContextNum, 2);
    EXPECT_EQ(scene.Run(0, 1).StartLen, 0);
    EXPECT_EQ(scene.Run(0, 1).StopLen, 2);
}

TEST(StartStopScan, TextAfterADeletedStopKeyStaysInside)
{
    const std::vector<Key> keys{{.Start = "Test1", .Stop = "Test2"}};
    Scene scene(keys);
    scene.Scan("a Test1 b\nc\nd\ne Test2 f\ng");
    // Paragraph 3 is "e Test2 f", so deleting 5 characters at its offset 2 removes "Test2". The
    // incremental update must match a fresh scan, and the stretch now runs to the text's end.
    scene.Editor.DeleteText(scene.Editor.ParStartPos(3) + 2, 5);
    Scene fresh(keys);
    fresh.Editor.SetText(scene.Editor.Text());
    EXPECT_EQ(FirstRunDifference(scene.Editor, fresh.Editor), std::nullopt);
    EXPECT_EQ(Dump(scene.Editor), (std::vector<std::string>{"2:[s0]", "(s0)", "(s0)", "(s0)", "(s0)"}));

    // A stop key typed at the start of paragraph 2, "d", closes the stretch at offset 5. The later
    // paragraphs fall back to no runs.
    scene.Editor.InsertText(scene.Editor.ParStartPos(2), "Test2");
    EXPECT_EQ(Dump(scene.Editor), (std::vector<std::string>{"2:[s0]", "(s0)", "(s0) 5:-", "", ""}));
}

TEST(StartStopScan, NestsSixteenDeep)
{
    // The second entry nests inside the first's context and in itself.
    Scene scene({{.Start = "(", .Stop = ")"}, {.Start = "(", .Stop = ")", .Scope = 1}});
    // The text is 17 '(' then "x)", 19 characters. Entry 0 opens at level 0 and entry 1 nests in
    // each level above it.
    scene.Scan(std::string(17, '(') + "x)");
    const TParagraph& par = *scene.Editor.ItemPtr(0);
    ASSERT_EQ(par.RunCount(), 17);
    for (int i = 0; i < 16; ++i) {
        SCOPED_TRACE(i);
        const DynInfo r = par.GetRuns().Get(i);
        // Each of the first 16 '(' opens a run at its own offset, so run i starts at offset i with
        // level i.
        EXPECT_EQ(r.Offset, i);
        EXPECT_EQ(RunLevel(r), i);
        EXPECT_EQ(r.Contexts[i], StartStopContextId(0, i == 0 ? 0 : 1));
        // A nested start means the enclosing stretch does not end at its stop key there.
        EXPECT_EQ(r.StopLen, i == 15 ? 1 : 0);
    }
    // The seventeenth "(" opens nothing; ")" closes the innermost stretch.
    EXPECT_EQ(par.GetRuns().Get(16).Offset, 19);
    EXPECT_EQ(RunLevel(par.GetRuns().Get(16)), 14);
}

// After a stop brings the level below 15, a start key that begins before the stop's end still lies where
// sixteen contexts are open: "ba" opens nothing, and the "a" after the stop opens the sixteenth again.
TEST(StartStopScan, AStartKeyOverlappingAStopAtTheDeepestLevelOpensNothing)
{
    Scene scene(
        {{.Start = "a", .Stop = "b", .Priority = TopPriority}, {.Start = "ba", .Stop = "c", .Priority = TopPriority}});
    // Sixteen "a" open levels 0 to 15, and "b" at offset 16 closes the deepest. "ba" would begin
    // at 16 too, so it opens nothing.
    scene.Scan(std::string(16, 'a') + "ba");
    const TDynInfoArray& runs = scene.Editor.ItemPtr(0)->GetRuns();
    ASSERT_EQ(runs.Count(), 17);
    EXPECT_EQ(RunLevel(runs.AttrAt(15)), MaxLevel);
    // The "a" at 17 reopens level 15 at the same offset where the stop ended, so the closing run
    // and the new start share one run.
    EXPECT_EQ(runs.OffsetAt(16), 17);
    const DynInfo& last = runs.AttrAt(16);
    ASSERT_EQ(RunLevel(last), MaxLevel);
    EXPECT_EQ(last.Contexts[MaxLevel], StartStopContextId(0, 0));
}

TEST(StartStopScan, CollapsibleStretches)
{
    Scene scene({{.Start = "{", .Stop = "}", .Flags = Collapsible},
                 {.Start = "{", .Stop = "}", .Flags = Collapsible, .Scope = 1}});
    // In "{a{b}c}", runs sit at 0, 2, 5 and 7, and their collapse depths follow the open
    // collapsible stretches: 1, 2, 1 and then 0 after the final "}".
    ASSERT_EQ(scene.Scan("{a{b}c}"), (std::vector<std::string>{"0:[s0] 2:[s0 s1] 5:[s0] 7:-"}));
    const int depth[] = {1, 2, 1, 0};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(RunCollapseDepth(scene.Run(0, i)), depth[i]);
    }
    EXPECT_EQ(scene.Run(0, 0).CollapseStart, CollapseOpens);
    EXPECT_EQ(scene.Run(0, 1).CollapseStart, CollapseOpens);
    // Runs where a collapsible stretch opens are marked CollapseOpens. The run back to plain text
    // is not.
    EXPECT_EQ(scene.Run(0, 3).CollapseStart, 0);
}

TEST(StartStopEvents, OnStartRejectionLetsALaterEntryStart)
{
    Scene scene({{.Start = "<", .Stop = ">"}, {.Start = "<", .Stop = "]", .Options = MatchCase}});
    std::vector<std::pair<int, std::int64_t>> calls;
    // OnStart gets no stop navigator. The start navigator reports 1, the offset of "<", and
    // rejecting entry 0 lets entry 1 be offered the same position.
    scene.Highlighter.OnStart = [&](TComponent* sender, TPlusNavigator* startKey, TPlusNavigator* stopKey, int kIndex,
                                    bool& accept) {
        EXPECT_EQ(sender, &scene.Highlighter);
        EXPECT_EQ(stopKey, nullptr);
        calls.emplace_back(kIndex, startKey->Position());
        accept = kIndex != 0;
    };
    // Entry 1 then closes on "]" ending at 6, and its ">" at 3 is ignored.
    EXPECT_EQ(scene.Scan("a<b>c]d"), (std::vector<std::string>{"1:[s1] 6:-"}));
    EXPECT_EQ(calls, (std::vector<std::pair<int, std::int64_t>>{{0, 1}, {1, 1}}));
}

TEST(StartStopEvents, OnStopRejectionGoesOnOneCharacterLater)
{
    Scene scene(std::vector<Key>{{.Start = "(", .Stop = "))"}});
    std::vector<std::int64_t> stops;
    // In OnStop both navigators report the position just past their key: "(" ends at 1, and "))"
    // at offsets 2 and 3 ends at 4 and 5.
    scene.Highlighter.OnStop = [&](TComponent*, TPlusNavigator* startKey, TPlusNavigator* stopKey, int kIndex,
                                   bool& accept) {
        EXPECT_EQ(kIndex, 0);
        EXPECT_EQ(startKey->Position(), 1);
        stops.push_back(stopKey->Position());
        // Rejects only the first stop offered. The second, one character later, is accepted.
        accept = stops.size() > 1;
    };
    // "))" at 2 is rejected; the search goes on at 3 and finds "))" at 3.
    EXPECT_EQ(scene.Scan("(a)))"), (std::vector<std::string>{"0:[s0] 5:-"}));
    EXPECT_EQ(stops, (std::vector<std::int64_t>{4, 5}));
}

TEST(StartStopEvents, RejectingEveryStopLeavesToNavWhereItWas)
{
    Scene scene(std::vector<Key>{{.Start = "(", .Stop = ")"}});
    scene.Highlighter.OnStop = [](TComponent*, TPlusNavigator*, TPlusNavigator*, int, bool& accept) { accept = false; };
    // With every stop rejected, the stretch opened at 0 stays open to the text's end.
    EXPECT_EQ(scene.Scan("(a)b)c"), (std::vector<std::string>{"0:[s0]"}));
    TPlusNavigator from(&scene.Editor);
    TPlusNavigator to(&scene.Editor);
    from.SetParOffset(1);
    to.SetParOffset(6);
    // FindStopKey reports failure and leaves the to navigator at 6, where it was before the call.
    EXPECT_FALSE(scene.Highlighter.FindStopKey(from, to, 0));
    EXPECT_EQ(to.Position(), 6);
}

TEST(StartStopEvents, RejectedParagraphEndLeavesTheStretchOpen)
{
    Scene scene(std::vector<Key>{{.Start = ";", .Flags = ParEnd}});
    int calls = 0;
    scene.Highlighter.OnStop = [&](TComponent*, TPlusNavigator*, TPlusNavigator* stopKey, int, bool& accept) {
        ++calls;
        // Position 3 is the end of paragraph 0, "a;b". Rejecting it carries the stretch into "cd",
        // whose end is accepted at the second call.
        accept = stopKey->Position() != 3;
    };
    EXPECT_EQ(scene.Scan("a;b\ncd\ne"), (std::vector<std::string>{"1:[s0]", "(s0) 2:-", ""}));
    EXPECT_EQ(calls, 2);
}

// A stretch outlives a change of the list or the separators; the stop search takes them as they are now.
TEST(StartStopScan, StopSearchUsesTheListAndSeparatorsAsTheyAreNow)
{
    Scene scene(std::vector<Key>{{.Start = "<", .Stop = ">"}});
    // Both ' ' and '>' count as separators while the text is scanned.
    scene.Highlighter.SetSeparators(" >");
    scene.Scan("<x #b b>");
    scene.Highlighter.StartStopKeys().Clear();
    // Replaces the entry the open stretch came from. The stop search below uses this whole-word
    // "b" key, not the original ">".
    AddKeys(scene.Highlighter, {{.Start = "<", .Stop = "b", .Options = WholeWords}});
    // Searches from offset 3 to 8 of "<x #b b>". A found stop moves the to navigator just past the
    // stop key, and the lambda returns that position.
    const auto stopAfter = [&scene] {
        TPlusNavigator from(&scene.Editor);
        TPlusNavigator to(&scene.Editor);
        from.SetPosition(3);
        to.SetPosition(8);
        EXPECT_TRUE(scene.Highlighter.FindStopKey(from, to, 0));
        return to.Position();
    };
    // Not the "b" of "#b": the whole-word stop key needs a separator before it.
    EXPECT_EQ(stopAfter(), 7);
    // With "#" a separator, the first "b" stands alone.
    scene.Highlighter.SetSeparators(" #>");
    EXPECT_EQ(stopAfter(), 5);
}

TEST(StartStopEdits, EditsLeaveTheSameRunsAsAFreshScan)
{
    const std::vector<Key> keys{Comment,
                                Quote,
                                {.Start = ";", .Flags = ParEnd},
                                {.Start = "begin", .Stop = "end", .Options = WholeWords},
                                {.Start = "<<", .Stop = ">>"},
                                {.Start = "<<", .Stop = "!!"},
                                {.Start = "#", .Flags = ParEnd, .Options = FirstNonBlank},
                                {.Start = "(", .Stop = ")", .Priority = 5},
                                {.Start = "[", .Stop = "]", .Flags = ParEnd}};
    static constexpr const char* Pieces[] = {"/*", "*/", "'",  ";", "begin", "end", " ", "x", "\n",
                                             "<<", ">>", "!!", "#", "(",     ")",   "[", "]"};
    for (std::uint64_t seed : {1u, 2u, 3u, 4u}) {
        std::mt19937_64 rng(seed);
        // Draws whole keys, blanks, letters and paragraph breaks, so edits often create or split
        // start and stop keys.
        const auto piece = [&] { return std::string(Pieces[rng() % std::size(Pieces)]); };
        std::string text;
        for (int i = 0; i < 40; ++i)
            text += piece();
        Scene scene(keys);
        scene.Scan(text);
        for (int step = 0; step < 60; ++step) {
            TextEdit edit;
            // Any position from 0 up to the text length, including the end. DeleteLength is 0 to
            // 3, capped so it never reaches past the text's end.
            edit.Position =
                static_cast<std::int64_t>(rng() % static_cast<std::uint64_t>(scene.Editor.TextLength() + 1));
            edit.DeleteLength =
                std::min<std::int64_t>(static_cast<std::int64_t>(rng() % 4), scene.Editor.TextLength() - edit.Position);
            if (rng() % 2 == 0)
                edit.Insert = piece();
            // Applies the edit to the editor scanned before, then rescans the same text from
            // scratch for comparison.
            scene.Editor.ApplyEdit(edit);
            Scene fresh(keys);
            fresh.Editor.SetText(scene.Editor.Text());
            const auto difference = FirstRunDifference(scene.Editor, fresh.Editor);
            // The streamed message is built only when the assertion fails, that is, when
            // difference holds a value.
            ASSERT_FALSE(difference) << "seed " << seed << " step " << step << " edit at " << edit.Position << " -"
                                     << edit.DeleteLength << " +\"" << edit.Insert << "\": " << *difference;
        }
    }
}

// AdjustRange moves only stopNav, and only forward to the paragraph's first word (or onto a positional
// key that opens its first run).
TEST(StartStopAdjustRange, MovesStopNavToTheFirstWord)
{
    struct Row {
        const char* Name;
        std::vector<Key> Keys;
        const char* Separators; // nullptr: the defaults
        bool Active;
        const char* Text;
        int StopOff;
        int Expected;
        bool Result;
    };
    const Key firstWord{.Start = "@", .Flags = ParEnd, .Options = FirstWordOfPar};
    const Key firstNonBlank{.Start = "#", .Flags = ParEnd, .Options = FirstNonBlank};
    // In the last row ';' is the only separator, so the first word starts at 0. stopNav still
    // moves to 2, where "#" opened a run, yet the call returns false.
    const Row rows[] = {
        {"no positional entry", {Comment}, nullptr, true, "  x y", 0, 0, false},
        {"inactive", {firstWord}, nullptr, false, "  x y", 0, 0, false},
        {"first word after separators", {firstWord}, nullptr, true, ", x y", 0, 2, true},
        {"first non-blank after blanks", {firstNonBlank}, nullptr, true, "\t x", 1, 2, true},
        {"first non-blank is a comma", {firstNonBlank}, nullptr, true, ", x", 0, 0, false},
        {"already past the first word", {firstWord}, nullptr, true, "  x y", 4, 4, false},
        {"at the paragraph end", {firstWord}, nullptr, true, "   ", 3, 3, false},
        {"only separators", {firstWord}, nullptr, true, "  ,  ", 1, 1, false},
        // Space is no separator here, so the first word starts at 0; the run opened by "#" still counts.
        {"onto the positional run", {firstNonBlank, firstWord}, ";", true, "  #x", 0, 2, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        Scene scene(row.Keys);
        if (row.Separators != nullptr)
            scene.Highlighter.SetSeparators(row.Separators);
        scene.Highlighter.SetActive(row.Active);
        scene.Scan(row.Text);
        TPlusNavigator startNav(&scene.Editor);
        TPlusNavigator stopNav(&scene.Editor);
        stopNav.SetParOffset(row.StopOff);
        // The two zero arguments are passed unchanged in every row. Each row checks where stopNav
        // ends and what the call returns, and startNav must stay at 0.
        const bool moved = scene.Highlighter.AdjustRange(startNav, stopNav, 0, 0);
        EXPECT_EQ(stopNav.ParOffset(), row.Expected);
        EXPECT_EQ(startNav.ParOffset(), 0);
        EXPECT_EQ(moved, row.Result);
    }
}

// The bytes the installed conversion was asked to upper-case.
std::size_t UpperCasedBytes = 0;

// Counts the bytes it is handed, then upper-cases them with AsciiUpper.
void CountingUpper(char* text, std::size_t len) noexcept
{
    UpperCasedBytes += len;
    AsciiUpper(text, len);
}

// Many short stretches on one long line, keys that do not match case, a conversion of the program's own
// (which has no table to compare through): a start or stop search converts what it looks at, not the rest
// of the paragraph every time, which made a long line cost the square of its length.
TEST(StartStopScan, SearchesConvertOnlyWhatTheyLookAt)
{
    struct Installed {
        // Installs the counting conversion for this test only. The destructor puts back a null
        // function at scope exit.
        Installed() { SetUserUpperFunc(CountingUpper); }
        ~Installed() { SetUserUpperFunc(nullptr); }
    } installed;
    const std::vector<Key> keys{Comment, {.Start = "test1", .Stop = "test2"}};
    std::string line;
    for (int i = 0; i < 4000; ++i)
        line += "/* a */ x Test1 b Test2 ";
    Scene counted(keys);
    // Uses the installed conversion, so every upper-casing done by the searches is counted.
    counted.Editor.SetUpperCaseType(pmuUserDefined);
    UpperCasedBytes = 0;
    const std::vector<std::string> runs = counted.Scan(line);
    // The bound is 40 bytes per character of the line, which holds only when each search converts
    // just the text it examines.
    EXPECT_LT(UpperCasedBytes, 40 * line.size());
    Scene ascii(keys);
    // A scene with the default upper-case type must give the same runs, so the lowercase keys
    // "test1" and "test2" match "Test1" and "Test2" either way.
    EXPECT_EQ(runs, ascii.Scan(line));
    EXPECT_EQ(counted.Editor.ItemPtr(0)->GetRuns().Count(), 4 * 4000) << "two runs for each of the stretches";
}

} // namespace
} // namespace Lexigraf
