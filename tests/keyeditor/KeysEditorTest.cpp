// KeysEditorTest.cpp - the editor session: opening, selection, list commands and the write-back on OK.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "keyeditor/KeysEditor.h"
#include "keywords/KeywordList.h"
#include "keywords/StartStopKeyList.h"
#include "tests/keyeditor/ScriptedPrompts.h"

using namespace Lexigraf;
using TestSupport::ScriptedPrompts;

namespace {

// Tests the keys editor session TKeysEditorModel for keyword lists and start-stop lists: the
// window it opens, how selection and focus feed the options panel and the list commands, and what
// EditExtKeywordList and EditExtStartStopList write back. Dialog turns a set of user actions and a
// modal result into the TRunKeysEditor callback that the Edit functions run in place of a window.
// Answers to the editor's questions come in order from ScriptedPrompts.Inputs, and nullopt counts
// as a cancelled question. FillKeywords gives each word the next context number, starting at 10,
// and the same attributes otherwise. A record's ContextNum therefore shows which word it came
// with: "c" carries 12.
void FillKeywords(TExtKeywordList& list, const std::vector<std::string>& words)
{
    std::int16_t context = 10;
    for (const std::string& word : words)
        list.AddExtKeyword(word, MatchCase, fsBold, context++, 2, 3, -21, 0x0000FF, 0x00FF00);
}

// Every key gets the same attributes. Later checks rely on Flags Collapsible, Scope 1 and Priority
// 4 surviving the write-back.
void FillKeys(TExtStartStopList& list, const std::vector<std::pair<std::string, std::string>>& keys)
{
    for (const auto& [start, stop] : keys)
        list.AddExtKey(start, stop, 0, fsItalic, 20, 1, 4, 0, -1, 0xFF0000, Collapsible);
}

// Reads the texts out of the list itself, which shows what the write-back stored.
std::vector<std::string> Words(const TKeywordList& list)
{
    std::vector<std::string> words;
    for (int i = 0; i < list.GetCount(); ++i)
        words.push_back(list.Get(i));
    return words;
}

std::vector<std::string> Captions(const TKeysEditorModel& model)
{
    std::vector<std::string> captions;
    for (const TListItem& item : model.Items())
        captions.push_back(item.Caption);
    return captions;
}

// Walks the selection from FirstSelected through NextSelected until -1 marks the end.
std::vector<int> Selection(const TKeysEditorModel& model)
{
    std::vector<int> selected;
    for (int i = model.FirstSelected(); i >= 0; i = model.NextSelected(i))
        selected.push_back(i);
    return selected;
}

// Runs the dialog with the given user actions and closes it with the given result.
template <typename Actions>
TRunKeysEditor Dialog(Actions actions, TModalResult result)
{
    // The lambda captures the actions and the result by value, so the callback stays usable after
    // Dialog returns.
    return [actions, result](TKeysEditorModel& model) {
        actions(model);
        return result;
    };
}

// The mode picks the constructor: the start-stop constructor takes no editable flag. Extended
// keywords open at 522/249 and extended start-stop keys at 546/273, and both plain modes open at
// 421/153. Read-only keywords hide the load items but keep the save items.
TEST(KeysEditorOpening, WindowFollowsModeExtendedAndEditable)
{
    struct Row {
        const char* Name;
        bool StartStop, Extended, Editable;
        const char* Caption;
        int ClientHeight, OptionsHeight;
        bool LoadItems, SaveItems, CrossPar, EndAtDel;
    };
    const Row rows[] = {
        {"keywords extended", false, true, true, "Extended Keywords editor", 522, 249, true, true, false, false},
        {"keywords plain", false, false, true, "Keywords editor", 421, 153, true, true, false, false},
        {"keywords read-only", false, true, false, "Extended Keywords editor", 522, 249, false, true, false, false},
        {"start-stop extended", true, true, true, "Extended Start-Stop keys Editor", 546, 273, true, true, true, true},
        {"start-stop plain", true, false, true, "Start-Stop keys Editor", 421, 153, false, false, true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        ScriptedPrompts prompts;
        TExtKeywordList keywords;
        TExtStartStopList keys;
        const TKeysEditorModel model = row.StartStop ? TKeysEditorModel(keys, row.Extended, prompts)
                                                     : TKeysEditorModel(keywords, row.Extended, row.Editable, prompts);
        EXPECT_EQ(model.Caption(), row.Caption);
        EXPECT_EQ(model.ClientHeight(), row.ClientHeight);
        EXPECT_EQ(model.OptionsHeight(), row.OptionsHeight);
        EXPECT_EQ(model.MenuItemVisible(miLoadListDefBin), row.LoadItems);
        EXPECT_EQ(model.MenuItemVisible(miSaveListDefText), row.SaveItems);
        EXPECT_EQ(model.OptionBoxVisible(obCrossPar), row.CrossPar);
        EXPECT_EQ(model.OptionBoxVisible(obEndAtDel), row.EndAtDel);
        // The escape controls are shown where End at delimiter is.
        EXPECT_EQ(model.OptionBoxVisible(obContinueAtEscape), row.EndAtDel);
        EXPECT_EQ(model.EscapeVisible(), row.EndAtDel);
        EXPECT_EQ(model.ReportStyle(), row.StartStop);
        EXPECT_EQ(model.TitleCaption(), row.StartStop ? "" : "Keywords");
        EXPECT_EQ(model.OptionsCaption(),
                  row.StartStop ? "Options for selected start-stop keys" : "Options for selected keywords");
        // Every mode offers the same 21 cursor names.
        EXPECT_EQ(model.CursorNames().size(), 21u);
    }
}

// With no entries, the panel is disabled and greyed, the count label is empty and Delete is
// disabled.
TEST(KeysEditorOpening, EmptyListShowsNothingSelected)
{
    ScriptedPrompts prompts;
    TExtKeywordList list;
    TKeysEditorModel model(list, true, true, prompts);
    model.FormShow();
    model.RefreshIfNeeded();
    EXPECT_FALSE(model.Panel().Enabled);
    EXPECT_TRUE(model.Panel().CaptionGrey);
    EXPECT_EQ(model.SelCountLabel(), "");
    EXPECT_FALSE(model.DeleteEnabled());
    EXPECT_EQ(model.FirstSelected(), -1);
}

// The constructor copies each record's fields into Entries. FormShow marks the panel invalid and
// RefreshIfNeeded rebuilds it from the selection, so panel values can only be read after a
// refresh. Here entry 0 ends up selected, and its context 10 is shown.
TEST(KeysEditorOpening, FirstEntrySelectedAndShown)
{
    ScriptedPrompts prompts;
    TExtKeywordList list;
    FillKeywords(list, {"if", "then", "else"});
    TKeysEditorModel model(list, true, true, prompts);
    EXPECT_EQ(Captions(model), (std::vector<std::string>{"if", "then", "else"}));
    EXPECT_EQ(model.Entries()[1].ContextNum, 11);
    EXPECT_EQ(model.Entries()[1].Scope, 2);
    EXPECT_EQ(model.Entries()[1].Flags, 0);
    model.FormShow();
    EXPECT_FALSE(model.PanelValid());
    model.RefreshIfNeeded();
    EXPECT_TRUE(model.PanelValid());
    EXPECT_EQ(model.SelCountLabel(), "1 of 3 selected");
    EXPECT_TRUE(model.Panel().Enabled);
    EXPECT_TRUE(model.DeleteEnabled());
    EXPECT_EQ(model.Panel().Numbers[nbContext].Text, "10");
    EXPECT_EQ(model.Panel().Checks[obBold], TCheckState::Checked);
}

// OK returns true only after a change. Ticking a box and unticking it counts as a change even
// though the style ends as before, while typing the same text again or inserting without text does
// not. Under OK, "delete then OK" leaves only "b", so both "a" and "c" were selected when Delete
// ran.
TEST(KeysEditorClosing, OkWritesBackOnlyAfterAChange)
{
    struct Row {
        const char* Name;
        void (*Actions)(TKeysEditorModel&);
        TModalResult Result;
        bool Returns;
        std::vector<std::string> Words;
    };
    const Row rows[] = {
        {"OK without change", [](TKeysEditorModel&) {}, TModalResult::mrOk, false, {"a", "b", "c"}},
        {"tick then untick",
         [](TKeysEditorModel& m) {
             m.RefreshIfNeeded();
             m.ClickCheckBox(obItalic);
             m.ClickCheckBox(obItalic);
         },
         TModalResult::mrOk, true, {"a", "b", "c"}},
        {"delete then OK",
         [](TKeysEditorModel& m) {
             m.SetSelected(2, true);
             m.DeleteClick();
         },
         TModalResult::mrOk, true, {"b"}},
        {"delete then Cancel",
         [](TKeysEditorModel& m) {
             m.SetSelected(2, true);
             m.DeleteClick();
         },
         TModalResult::mrCancel, false, {"a", "b", "c"}},
        {"move then Cancel", [](TKeysEditorModel& m) { m.MoveClick(false); }, TModalResult::mrCancel, false,
         {"a", "b", "c"}},
        {"move then OK", [](TKeysEditorModel& m) { m.MoveClick(false); }, TModalResult::mrOk, true, {"b", "a", "c"}},
        {"empty text written back",
         [](TKeysEditorModel& m) {
             // BeginEdit returns true for a keyword, which opens editing in place; EndEdit then
             // stores the new text for that row.
             ASSERT_TRUE(m.BeginEdit(1));
             m.EndEdit(1, "");
         },
         TModalResult::mrOk, true, {"a", "", "c"}},
        {"same text again is no change",
         [](TKeysEditorModel& m) {
             ASSERT_TRUE(m.BeginEdit(1));
             m.EndEdit(1, "b");
         },
         TModalResult::mrOk, false, {"a", "b", "c"}},
        {"insert alone is no change", [](TKeysEditorModel& m) { m.InsertClick(false); }, TModalResult::mrOk, false,
         {"a", "b", "c"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        ScriptedPrompts prompts;
        TExtKeywordList list;
        FillKeywords(list, {"a", "b", "c"});
        // If Generation is unchanged after a false return, the list was never written to.
        const std::uint64_t generation = list.Generation();
        EXPECT_EQ(EditExtKeywordList(list, true, true, prompts, Dialog(row.Actions, row.Result)), row.Returns);
        EXPECT_EQ(Words(list), row.Words);
        if (!row.Returns) {
            EXPECT_EQ(list.Generation(), generation) << "the list was touched";
        }
        // Whatever happened to the texts, every entry keeps its own attributes.
        for (int i = 0; i < list.GetCount(); ++i)
            EXPECT_EQ(list.Item(i).Scope, 2);
    }
}

// The entry at 1 is the one selected, and moving it up swaps the two entries. Item(1) is then the
// original first entry, which must keep every field, including negative numbers and both colours.
TEST(KeysEditorClosing, WriteBackKeepsEveryCarriedField)
{
    ScriptedPrompts prompts;
    TExtKeywordList list;
    list.AddExtKeyword("w", MatchCase | FirstNonBlank, fsBold | AltFont, -5, 7, -9, -21, 0x123456, 0x654321);
    list.AddExtKeyword("w", 0, 0, 1, 0, 0, 0, -1, -1); // duplicates stay
    TKeysEditorModel model(list, true, true, prompts);
    model.SetSelected(1, true);
    model.MoveClick(true); // nothing focused: the first selected entry moves
    ASSERT_TRUE(model.WriteBack(list));
    ASSERT_EQ(list.GetCount(), 2);
    const TKeyInfoLen& moved = list.Item(1);
    EXPECT_EQ(moved.Options, MatchCase | FirstNonBlank);
    EXPECT_EQ(moved.Style, fsBold | AltFont);
    EXPECT_EQ(moved.ContextNum, -5);
    EXPECT_EQ(moved.Scope, 7);
    EXPECT_EQ(moved.Priority, -9);
    EXPECT_EQ(moved.Cursor, -21);
    EXPECT_EQ(moved.Background, 0x123456);
    EXPECT_EQ(moved.Foreground, 0x654321);
    EXPECT_EQ(list.Item(0).ContextNum, 1);
    EXPECT_EQ(list.Item(0).Foreground, -1);
}

// For "{" the start key is answered with an empty string and the stop key is cancelled. On OK that
// entry is dropped and the others keep their attributes. Each question shows the current key in
// brackets.
TEST(KeysEditorClosing, StartStopDropsEmptyStartKeysOnly)
{
    ScriptedPrompts prompts;
    TExtStartStopList list;
    FillKeys(list, {{"(*", "*)"}, {"{", "}"}, {"//", ""}});
    const auto actions = [&prompts](TKeysEditorModel& m) {
        // Empty the start key of "{", keep its stop key.
        prompts.Inputs = {std::string(), std::nullopt};
        // A start-stop entry is not edited in place: BeginEdit returns false and asks for both
        // keys through prompts.
        EXPECT_FALSE(m.BeginEdit(1));
    };
    ASSERT_TRUE(EditExtStartStopList(list, true, prompts, Dialog(actions, TModalResult::mrOk)));
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.ItemPtr(0)->StartKey, "(*");
    EXPECT_EQ(list.ItemPtr(1)->StartKey, "//");
    EXPECT_EQ(list.ItemPtr(1)->StopKey, "");
    EXPECT_EQ(list.ItemPtr(1)->Flags, Collapsible);
    EXPECT_EQ(list.ItemPtr(1)->Scope, 1);
    EXPECT_EQ(list.ItemPtr(1)->Priority, 4);
    EXPECT_EQ(prompts.Questions, (std::vector<std::string>{"Start-Stop key Editor: Enter the new start key [{]",
                                                           "Start-Stop key Editor: Enter the new stop key [}]"}));
}

// The two questions are answered or cancelled separately. Only an answer that differs from the
// current key changes the entry or sets Modified, and the second question is asked even when the
// first is cancelled.
TEST(KeysEditorTexts, StartStopQuestionsChangeOnlyAnsweredKeys)
{
    struct Row {
        const char* Name;
        std::optional<std::string> Start, Stop;
        const char* ExpectStart;
        const char* ExpectStop;
        bool Modified;
    };
    const Row rows[] = {
        {"both cancelled", std::nullopt, std::nullopt, "<<", ">>", false},
        {"first cancelled, second answered", std::nullopt, "]]", "<<", "]]", true},
        {"answers equal to the keys", "<<", ">>", "<<", ">>", false},
        {"start answered", "[[", std::nullopt, "[[", ">>", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        ScriptedPrompts prompts;
        TExtStartStopList list;
        FillKeys(list, {{"<<", ">>"}});
        TKeysEditorModel model(list, true, prompts);
        prompts.Inputs = {row.Start, row.Stop};
        EXPECT_FALSE(model.BeginEdit(0));
        EXPECT_EQ(model.Items()[0].Start, row.ExpectStart);
        EXPECT_EQ(model.Items()[0].Stop, row.ExpectStop);
        EXPECT_EQ(model.Modified(), row.Modified);
        EXPECT_TRUE(prompts.Inputs.empty()) << "both questions come";
    }
}

// InsertClick returns the new entry's index: 0 with no focus or on an empty list, before the
// focused item when one is focused, and the end for Add. The new entry is blank with default
// attributes and does not set Modified.
TEST(KeysEditorCommands, InsertAndAddPlaceNewEntries)
{
    struct Row {
        const char* Name;
        std::vector<std::string> Words;
        int Focused;
        bool Add;
        int Position;
    };
    const Row rows[] = {
        {"insert without focus goes to the top", {"a", "b"}, -1, false, 0},
        {"insert before the focused item", {"a", "b"}, 1, false, 1},
        {"insert on an empty list", {}, -1, false, 0},
        {"add goes to the end", {"a", "b"}, 0, true, 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        ScriptedPrompts prompts;
        TExtKeywordList list;
        FillKeywords(list, row.Words);
        TKeysEditorModel model(list, true, true, prompts);
        model.SetFocused(row.Focused);
        ASSERT_EQ(model.InsertClick(row.Add), row.Position);
        ASSERT_EQ(model.Count(), static_cast<int>(row.Words.size()) + 1);
        EXPECT_EQ(model.Items()[static_cast<std::size_t>(row.Position)].Caption, "");
        EXPECT_EQ(model.Entries()[static_cast<std::size_t>(row.Position)], NewKeyEditInfo());
        EXPECT_FALSE(model.Modified());
        // Inserting before the focused item pushes it down one place, so the focus index rises by
        // 1.
        if (row.Focused >= 0 && !row.Add) {
            EXPECT_EQ(model.Focused(), row.Focused + 1) << "the focus stays on its item";
        }
    }
}

// Both keys are asked for at once, so the new entry has text and the session is modified. Written
// back, it gets the defaults ContextNum 1 and Foreground -1.
TEST(KeysEditorCommands, StartStopInsertAsksForBothKeys)
{
    ScriptedPrompts prompts;
    TExtStartStopList list;
    TKeysEditorModel model(list, true, prompts);
    prompts.Inputs = {std::string("/*"), std::string("*/")};
    ASSERT_EQ(model.InsertClick(true), 0);
    EXPECT_EQ(model.Items()[0].Start, "/*");
    EXPECT_EQ(model.Items()[0].Stop, "*/");
    EXPECT_TRUE(model.Modified());
    ASSERT_TRUE(model.WriteBack(list));
    EXPECT_EQ(list.ItemPtr(0)->ContextNum, 1);
    EXPECT_EQ(list.ItemPtr(0)->Foreground, -1);
}

// Deleting the selected "b" and "d" leaves a, c, e. The focused "e" moves from 4 to 2 and keeps
// its record with ContextNum 14, which is 10 + 4. Nothing is selected afterwards, so Delete is
// disabled.
TEST(KeysEditorCommands, DeleteRemovesEverySelectedEntryWithItsRecord)
{
    ScriptedPrompts prompts;
    TExtKeywordList list;
    FillKeywords(list, {"a", "b", "c", "d", "e"});
    TKeysEditorModel model(list, true, true, prompts);
    model.SetSelected(1, true);
    model.SetSelected(3, true);
    model.SetFocused(4);
    model.DeleteClick();
    EXPECT_EQ(Captions(model), (std::vector<std::string>{"a", "c", "e"}));
    EXPECT_EQ(model.Entries()[2].ContextNum, 14) << "records follow their items";
    EXPECT_EQ(model.Focused(), 2);
    EXPECT_TRUE(model.Modified());
    EXPECT_FALSE(model.DeleteEnabled());
}

// One entry moves: the focused one, or the first selected one when nothing is focused. Afterwards
// it alone is selected and focused, and the panel is invalid. In the third row, focused "b" moves
// down past "c" and the focus goes from 1 to 2.
TEST(KeysEditorCommands, MovesOneEntryAndSelectsOnlyIt)
{
    struct Row {
        const char* Name;
        std::vector<int> Selected;
        int Focused;
        bool Up;
        std::vector<std::string> Order;
        bool Modified;
        int NowFocused;
    };
    const Row rows[] = {
        {"up at the top does nothing", {0}, 0, true, {"a", "b", "c", "d"}, false, 0},
        {"down at the bottom does nothing", {3}, 3, false, {"a", "b", "c", "d"}, false, 3},
        {"three selected, the focused moves", {0, 1, 2}, 1, false, {"a", "c", "b", "d"}, true, 2},
        {"no focus: the first selected moves", {1, 3}, -1, true, {"b", "a", "c", "d"}, true, 0},
        {"nothing selected nor focused", {}, -1, true, {"a", "b", "c", "d"}, false, -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        ScriptedPrompts prompts;
        TExtKeywordList list;
        FillKeywords(list, {"a", "b", "c", "d"});
        TKeysEditorModel model(list, true, true, prompts);
        for (int i : row.Selected)
            model.SetSelected(i, true);
        model.SetFocused(row.Focused);
        model.MoveClick(row.Up);
        EXPECT_EQ(Captions(model), row.Order);
        EXPECT_EQ(model.Modified(), row.Modified);
        EXPECT_EQ(model.Focused(), row.NowFocused);
        if (row.Modified) {
            EXPECT_EQ(Selection(model), std::vector<int>{row.NowFocused});
            EXPECT_FALSE(model.PanelValid());
            // Records moved with their texts.
            const std::string& moved = model.Items()[static_cast<std::size_t>(row.NowFocused)].Caption;
            // The record's ContextNum, 10 plus the letter's offset from 'a', shows that the record
            // moved with its text.
            EXPECT_EQ(model.Entries()[static_cast<std::size_t>(row.NowFocused)].ContextNum, 10 + (moved[0] - 'a'));
        }
    }
}

// A read-only keyword list refuses insert (-1), in-place edit, F2 and Delete, and shows no hint.
// Moves and style boxes still work and are written back on OK: "a" moves below "b" and gains
// underline on top of bold.
TEST(KeysEditorCommands, ReadOnlyKeywordsStillMoveAndStyle)
{
    ScriptedPrompts prompts;
    TExtKeywordList list;
    FillKeywords(list, {"a", "b"});
    const auto actions = [](TKeysEditorModel& m) {
        EXPECT_TRUE(m.ReadOnly());
        EXPECT_EQ(m.InsertClick(false), -1);
        EXPECT_EQ(m.InsertClick(true), -1);
        EXPECT_FALSE(m.BeginEdit(0));
        EXPECT_EQ(m.F2Target(), -1);
        m.ListEnter();
        EXPECT_FALSE(m.HintVisible());
        m.RefreshIfNeeded();
        EXPECT_FALSE(m.DeleteEnabled());
        m.DeleteClick();
        EXPECT_EQ(m.Count(), 2);
        m.MoveClick(false);
        m.RefreshIfNeeded();
        m.ClickCheckBox(obUnderline);
    };
    ASSERT_TRUE(EditExtKeywordList(list, true, false, prompts, Dialog(actions, TModalResult::mrOk)));
    EXPECT_EQ(Words(list), (std::vector<std::string>{"b", "a"}));
    EXPECT_EQ(list.Item(1).Style, fsBold | fsUnderline);
    EXPECT_EQ(list.Item(0).Style, fsBold);
}

// The label counts selected entries out of all of them. The hint shows after ListEnter and hides
// after ListExit. NextSelected after the last selected entry gives -1, and clearing the selection
// disables the panel.
TEST(KeysEditorSelection, LabelHintAndWalk)
{
    ScriptedPrompts prompts;
    TExtKeywordList list;
    FillKeywords(list, {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"});
    TKeysEditorModel model(list, true, true, prompts);
    for (int i : {2, 5, 9})
        model.SetSelected(i, true);
    model.ListEnter();
    model.RefreshIfNeeded();
    EXPECT_EQ(model.SelCountLabel(), "3 of 10 selected");
    EXPECT_TRUE(model.HintVisible());
    EXPECT_EQ(Selection(model), (std::vector<int>{2, 5, 9}));
    EXPECT_EQ(model.NextSelected(9), -1);
    model.ListExit();
    EXPECT_FALSE(model.HintVisible());
    model.SetAllSelected(false);
    model.RefreshIfNeeded();
    EXPECT_EQ(model.SelCountLabel(), "0 of 10 selected");
    EXPECT_FALSE(model.Panel().Enabled);
}

} // namespace
