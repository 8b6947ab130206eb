// OptionsPanelTest.cpp - what the options panel shows for one or several entries, and what its commands write.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "keyeditor/CursorNames.h"
#include "keyeditor/KeysEditor.h"
#include "keywords/KeywordList.h"
#include "keywords/StartStopKeyList.h"
#include "tests/keyeditor/ScriptedPrompts.h"

using namespace Lexigraf;
using TestSupport::ScriptedPrompts;

namespace {

// Attributes for one start-stop entry as they are passed to AddExtKey. Every field left out keeps
// its default here: context 1, both colours -1 and everything else zero.
struct Entry {
    std::uint8_t Options = 0;
    std::uint8_t Style = 0;
    std::int16_t Context = 1;
    std::int16_t Cursor = 0;
    TColor Background = -1;
    TColor Foreground = -1;
    std::uint8_t Flags = 0;
    std::uint8_t Escape = 0;
};

// A start-stop session over the entries, all of them selected, the last one focused, panel refreshed.
class Panel {
public:
    // The entries are added in order, each with "<" as start key and ">" as stop key. The model is
    // built only after the list is filled. Selection and focus are set before RefreshIfNeeded, so
    // the panel reflects the whole selection with the last entry as the one shown.
    explicit Panel(const std::vector<Entry>& entries)
    {
        for (const Entry& e : entries)
            FList.AddExtKey("<", ">", e.Options, e.Style, e.Context, 0, 0, e.Cursor, e.Background, e.Foreground,
                            e.Flags, e.Escape);
        // Members are initialised in declaration order (Prompts, FList, FModel), so both the list
        // and the prompts exist before the model that receives them is built.
        FModel = std::make_unique<TKeysEditorModel>(FList, true, Prompts);
        FModel->SetAllSelected(true);
        FModel->SetFocused(FModel->Count() - 1);
        FModel->RefreshIfNeeded();
    }
    TKeysEditorModel& operator*() { return *FModel; }
    TKeysEditorModel* operator->() { return FModel.get(); }
    // Reads the model's working copy of entry i, not FList, so a test sees each click's effect
    // without a WriteBack.
    const TKeyEditInfo& Record(int i) const { return FModel->Entries()[static_cast<std::size_t>(i)]; }

    ScriptedPrompts Prompts;

private:
    // Declared before FModel, so it is destroyed after the model that was built over it.
    TExtStartStopList FList;
    std::unique_ptr<TKeysEditorModel> FModel;
};

constexpr TColor Red = 0x0000FF;

// Each row builds a fresh panel. A box is Checked when every selected entry has its property,
// Unchecked when none has it, and Grayed when they differ. obCrossPar has the reverse sense: it is
// Checked when ParEnd is clear. The "both continue at escape" row shows that ParEnd on one entry
// does not disturb the ContinueAtEscape box.
TEST(OptionsPanel, CheckBoxesShowAgreementAndMixedState)
{
    struct Row {
        const char* Name;
        std::vector<Entry> Entries;
        TOptionBox Box;
        TCheckState Shown;
    };
    const Row rows[] = {
        {"one bold entry", {{.Style = fsBold}}, obBold, TCheckState::Checked},
        {"bold and not bold", {{.Style = fsBold}, {}}, obBold, TCheckState::Grayed},
        {"both cross paragraphs", {{}, {}}, obCrossPar, TCheckState::Checked},
        {"one ends at the paragraph end", {{.Flags = ParEnd}}, obCrossPar, TCheckState::Unchecked},
        {"crossing and not", {{.Flags = ParEnd}, {}}, obCrossPar, TCheckState::Grayed},
        {"collapsible differs", {{.Flags = Collapsible}, {}}, obCollapsible, TCheckState::Grayed},
        {"both continue at escape", {{.Flags = ContinueAtEscape}, {.Flags = ContinueAtEscape | ParEnd}},
         obContinueAtEscape, TCheckState::Checked},
        {"continue at escape differs", {{.Flags = ContinueAtEscape}, {}}, obContinueAtEscape, TCheckState::Grayed},
        {"highlight agreed", {{.Style = Highlight}, {.Style = Highlight}}, obHighlight, TCheckState::Checked},
        {"match case differs", {{}, {.Options = MatchCase}, {}}, obMatchCase, TCheckState::Grayed},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        Panel panel(row.Entries);
        // Checks is indexed by the box, and the panel reflects the state after the refresh done in
        // the Panel constructor.
        EXPECT_EQ(panel->Panel().Checks[row.Box], row.Shown);
    }
}

// Italic is unchecked in both entries, so clicking it sets fsItalic in each. Bold, Collapsible and
// CrossPar are mixed and keep each entry's own bit until they are clicked themselves.
TEST(OptionsPanel, ClickWritesOnlyBoxesThatAreNotMixed)
{
    Panel panel({{.Style = fsBold, .Flags = Collapsible}, {.Flags = ParEnd}});
    ASSERT_EQ(panel->Panel().Checks[obBold], TCheckState::Grayed);
    panel->ClickCheckBox(obItalic);
    EXPECT_TRUE(panel->Modified());
    EXPECT_EQ(panel.Record(0).Style, fsBold | fsItalic);
    EXPECT_EQ(panel.Record(1).Style, fsItalic);
    EXPECT_EQ(panel.Record(0).Flags, Collapsible) << "mixed boxes leave each entry's bit";
    EXPECT_EQ(panel.Record(1).Flags, ParEnd);

    panel->ClickCheckBox(obBold); // mixed becomes checked
    EXPECT_EQ(panel->Panel().Checks[obBold], TCheckState::Checked);
    // Record 1 gains fsBold and keeps the fsItalic written by the first click.
    EXPECT_EQ(panel.Record(1).Style, fsBold | fsItalic);

    panel->ClickCheckBox(obCrossPar); // mixed becomes checked: crossing clears ParEnd in both
    EXPECT_EQ(panel.Record(1).Flags, 0);
    // The second click unchecks CrossPar, which sets ParEnd in every selected entry. Record 0
    // keeps Collapsible because that mixed box was never clicked.
    panel->ClickCheckBox(obCrossPar);
    EXPECT_EQ(panel.Record(0).Flags, Collapsible | ParEnd);
}

// The entries differ in ContinueAtEscape, so the box starts Grayed. The first click on it sets the
// bit in every entry, and the second clears it again. Other flag bits such as Collapsible and
// ParEnd stay as they were throughout.
TEST(OptionsPanel, ContinueAtEscapeIsWrittenLikeTheOtherRangeFlags)
{
    Panel panel({{.Flags = ContinueAtEscape | Collapsible}, {.Flags = ParEnd}});
    ASSERT_EQ(panel->Panel().Checks[obContinueAtEscape], TCheckState::Grayed);
    panel->ClickCheckBox(obBold);
    EXPECT_EQ(panel.Record(0).Flags, ContinueAtEscape | Collapsible) << "a mixed box leaves each entry's bit";
    EXPECT_EQ(panel.Record(1).Flags, ParEnd);
    panel->ClickCheckBox(obContinueAtEscape);
    EXPECT_EQ(panel.Record(1).Flags, ParEnd | ContinueAtEscape);
    panel->ClickCheckBox(obContinueAtEscape);
    EXPECT_EQ(panel.Record(0).Flags, Collapsible);
    EXPECT_EQ(panel.Record(1).Flags, ParEnd);
}

// The escape text comes from the focused entry, which is the last one. It is empty when that
// entry's escape character is 0, and Grey when the selected entries disagree. A second session
// then shows that choosing a character writes only to selected entries.
TEST(OptionsPanel, EscapeBoxShowsTheCharacterGreyWhenMixedAndSetsEverySelectedEntry)
{
    struct Row {
        const char* Name;
        std::vector<Entry> Entries; // the last one is shown
        const char* Text;
        bool Grey;
    };
    const Row rows[] = {
        {"one entry with an escape", {{.Escape = '\\'}}, "\\", false},
        {"one entry without", {{}}, "", false},
        {"agreed", {{.Escape = '^'}, {.Escape = '^'}}, "^", false},
        {"shown entry has one, another none", {{}, {.Escape = '\\'}}, "\\", true},
        {"shown entry has none, another one", {{.Escape = '\\'}, {}}, "", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        Panel panel(row.Entries);
        EXPECT_EQ(panel->Panel().Escape.Text, row.Text);
        EXPECT_EQ(panel->Panel().Escape.Grey, row.Grey);
    }

    // The focused entry 2 is then deselected. The chosen character still shows in the box, but is
    // written only to entries 0 and 1.
    Panel panel({{.Escape = '\\'}, {}, {.Escape = '^'}});
    panel->SetSelected(2, false);
    panel->ChooseEscape('`');
    EXPECT_TRUE(panel->Modified());
    EXPECT_EQ(panel->Panel().Escape.Text, "`");
    EXPECT_FALSE(panel->Panel().Escape.Grey);
    EXPECT_EQ(panel.Record(0).EscapeChar, '`');
    EXPECT_EQ(panel.Record(1).EscapeChar, '`');
    EXPECT_EQ(panel.Record(2).EscapeChar, '^') << "not selected";
    // Choosing 0 clears the character, and the box then shows empty text.
    panel->ChooseEscape(0);
    EXPECT_EQ(panel->Panel().Escape.Text, "");
    EXPECT_EQ(panel.Record(0).EscapeChar, 0);

    // WriteBack copies the session into a separate list. Entry 2 still carries '^' because it was
    // never selected.
    TExtStartStopList written;
    ASSERT_TRUE(panel->WriteBack(written));
    EXPECT_EQ(written.ItemPtr(0)->EscapeChar, 0);
    EXPECT_EQ(written.ItemPtr(2)->EscapeChar, '^');
}

// While a PanelFill guard lives, the Set/Choose calls only fill the controls. No entry is written
// and Modified stays false, so record 1 keeps its defaults.
TEST(OptionsPanel, FillingThePanelFiresNoWrite)
{
    Panel panel({{.Style = fsBold}, {}});
    {
        // The guard's lifetime is this inner block. The same calls made after the block would
        // write to the entries.
        const TKeysEditorModel::PanelFill filling(*panel);
        panel->SetCheckBox(obBold, true);
        panel->ChoosePosition(2);
        panel->ChooseCursor(3);
        panel->ChooseEscape('\\');
    }
    EXPECT_FALSE(panel->Modified());
    EXPECT_EQ(panel.Record(1).Style, 0);
    EXPECT_EQ(panel.Record(1).Options, 0);
    EXPECT_EQ(panel.Record(1).Cursor, 0);
    EXPECT_EQ(panel.Record(1).EscapeChar, 0);
}

// A keyword session, built with the two-flag constructor, is shown and refreshed before the click.
// Setting a style must leave the keyword entry's Flags at 0.
TEST(OptionsPanel, KeywordClicksKeepTheEmptyFlags)
{
    ScriptedPrompts prompts;
    TExtKeywordList list;
    list.AddExtKeyword("k", 0, 0, 1, 0, 0, 0, -1, -1);
    TKeysEditorModel model(list, true, true, prompts);
    model.FormShow();
    model.RefreshIfNeeded();
    model.ClickCheckBox(obBold);
    EXPECT_EQ(model.Entries()[0].Flags, 0);
    EXPECT_EQ(model.Entries()[0].Style, fsBold);
}

// A -1 colour hides its swatch. A pair of 0 colours hides both swatches, while a 0 foreground next
// to a -1 background still shows. A swatch is Hatched when selected entries differ, including when
// one has -1 and another a colour. Each clear button is visible exactly when its swatch is.
TEST(OptionsPanel, SwatchesShowColoursOrHatchWhenMixed)
{
    struct Row {
        const char* Name;
        std::vector<Entry> Entries;
        bool FgVisible, FgHatched, BgVisible, BgHatched;
    };
    const Row rows[] = {
        {"both colours 0 hide both", {{.Background = 0, .Foreground = 0}}, false, false, false, false},
        {"no foreground, red background", {{.Background = Red, .Foreground = -1}}, false, false, true, false},
        {"black foreground alone shows", {{.Background = -1, .Foreground = 0}}, true, false, false, false},
        {"different foregrounds hatch", {{.Foreground = Red}, {.Foreground = 0x00FF00}}, true, true, false, false},
        {"colour and none hatch", {{.Foreground = -1}, {.Foreground = Red}}, true, true, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        Panel panel(row.Entries);
        const TOptionsPanel& shown = panel->Panel();
        EXPECT_EQ(shown.Swatches[ctForeground].Visible, row.FgVisible);
        EXPECT_EQ(shown.Swatches[ctForeground].Hatched, row.FgHatched);
        EXPECT_EQ(shown.Swatches[ctBackground].Visible, row.BgVisible);
        EXPECT_EQ(shown.Swatches[ctBackground].Hatched, row.BgHatched);
        EXPECT_EQ(shown.ClearVisible[ctForeground], row.FgVisible);
        EXPECT_EQ(shown.ClearVisible[ctBackground], row.BgVisible);
    }
}

// The chooser is offered the focused entry's colour, and a cancelled answer leaves every entry
// untouched. Clear writes -1 to every selected entry and hides the swatch and its clear button. A
// chosen colour is written to all three entries.
TEST(OptionsPanel, ColourAndClearApplyToEverySelectedEntry)
{
    Panel panel({{.Foreground = Red}, {.Foreground = 0x00FF00}, {.Foreground = -1}});
    // A single queued Cancel answers the one chooser call that follows.
    panel.Prompts.Colors = {std::nullopt};
    panel->ColorButtonClick(ctForeground);
    EXPECT_FALSE(panel->Modified()) << "a cancelled chooser changes nothing";
    EXPECT_EQ(panel.Prompts.ColorsOffered, std::vector<TColor>{-1}) << "the shown entry's colour";

    panel->ClearColorClick(ctForeground);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(panel.Record(i).Foreground, -1);
    EXPECT_FALSE(panel->Panel().Swatches[ctForeground].Visible);
    EXPECT_FALSE(panel->Panel().ClearVisible[ctForeground]);

    // A single queued colour answers the background chooser.
    panel.Prompts.Colors = {TColor{0x102030}};
    panel->ColorButtonClick(ctBackground);
    EXPECT_EQ(panel.Prompts.ColorsOffered.back(), 0) << "black when the swatch is hidden";
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(panel.Record(i).Background, 0x102030);
    EXPECT_TRUE(panel->Panel().ClearVisible[ctBackground]);
    EXPECT_TRUE(panel->Modified());
}

TEST(OptionsPanel, NumberBoxesConvertReduceAndRefuse)
{
    // Context numbers 3 and 7, the focused one 7.
    Panel panel({{.Context = 3}, {.Context = 7}});
    // This reference is read again after later calls, relying on it following the panel's current
    // number-box state.
    const TNumberBoxState& context = panel->Panel().Numbers[nbContext];
    EXPECT_EQ(context.Text, "7");
    EXPECT_TRUE(context.Grey);
    // Leaving a box that was not typed in is accepted and converts nothing, so entry 0 keeps 3.
    EXPECT_TRUE(panel->LeaveNumberBox(nbContext));
    EXPECT_FALSE(panel->Modified()) << "leaving without typing changes nothing";
    EXPECT_EQ(panel.Record(0).ContextNum, 3);

    struct Row {
        const char* Typed;
        bool Accepted;
        std::int32_t Stored;
    };
    // Typed values are reduced to 16 bits with sign, for example 70000 - 65536 = 4464 and 40000 -
    // 65536 = -25536. Refused text (letters, empty, beyond 32-bit range) raises one error and
    // keeps 5, the value stored by the row before it. The rows therefore depend on running in this
    // order.
    const Row rows[] = {{"70000", true, 4464}, {"40000", true, -25536}, {"-32768", true, -32768},
                        {"-1", true, -1},      {"5", true, 5},          {"abc", false, 5},
                        {"", false, 5},        {"99999999999", false, 5}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Typed);
        panel.Prompts.Errors.clear();
        panel->TypeNumber(nbContext, row.Typed);
        EXPECT_EQ(panel->LeaveNumberBox(nbContext), row.Accepted);
        EXPECT_EQ(panel.Record(0).ContextNum, row.Stored);
        EXPECT_EQ(panel.Record(1).ContextNum, row.Stored);
        EXPECT_EQ(panel.Prompts.Errors.size(), row.Accepted ? 0u : 1u);
        EXPECT_TRUE(panel->Modified());
        EXPECT_FALSE(context.Grey);
        // The mark is cleared, so leaving again neither converts nor warns.
        EXPECT_TRUE(panel->LeaveNumberBox(nbContext));
    }
    // The error message quotes the typed text as it was entered.
    panel->TypeNumber(nbContext, "x1");
    EXPECT_FALSE(panel->LeaveNumberBox(nbContext));
    EXPECT_EQ(panel.Prompts.Errors.back(), "'x1' is not a valid integer value");
}

// Scope and priority are written to every selected entry. The priority is reduced to 16 bits as
// well: 65535 - 65536 = -1. The context number keeps its default 1.
TEST(OptionsPanel, ScopeAndPriorityBoxesWriteTheirFields)
{
    Panel panel({{}, {}});
    panel->TypeNumber(nbScope, "12");
    ASSERT_TRUE(panel->LeaveNumberBox(nbScope));
    panel->TypeNumber(nbPriority, "65535");
    ASSERT_TRUE(panel->LeaveNumberBox(nbPriority));
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(panel.Record(i).Scope, 12);
        EXPECT_EQ(panel.Record(i).Priority, -1);
        EXPECT_EQ(panel.Record(i).ContextNum, 1);
    }
}

// Standard cursor ids and their identifiers map both ways, and ids without a name (-1, -5) give no
// identifier. Every entry of StandardCursors must round-trip through IdentToCursor.
TEST(OptionsPanel, PointerNamesAndTheirIdentifiers)
{
    EXPECT_EQ(CursorToIdent(-21), "crHandPoint");
    EXPECT_EQ(IdentToCursor("crSizeAll"), -22);
    EXPECT_FALSE(CursorToIdent(-1).has_value());
    EXPECT_FALSE(CursorToIdent(-5).has_value());
    for (const TCursorName& cursor : StandardCursors())
        EXPECT_EQ(IdentToCursor(cursor.Name), cursor.Id);

    // An id without a name gives no list position, so CursorIndex is -1, while LabelCursor still
    // shows the raw id.
    Panel unnamed(std::vector<Entry>{{.Cursor = -1}});
    EXPECT_EQ(unnamed->Panel().CursorIndex, -1);
    EXPECT_EQ(unnamed->Panel().LabelCursor, -1);

    // The panel index shows the focused entry's cursor 0 by name, greyed because the selected
    // entries differ. ChooseCursor takes a position in CursorNames and writes its id to every
    // selected entry.
    Panel panel({{.Cursor = -21}, {.Cursor = 0}});
    EXPECT_EQ(panel->CursorNames()[static_cast<std::size_t>(panel->Panel().CursorIndex)], "crDefault");
    EXPECT_TRUE(panel->Panel().CursorGrey);
    panel->ChooseCursor(1); // crArrow
    EXPECT_EQ(panel.Record(0).Cursor, -2);
    EXPECT_EQ(panel.Record(1).Cursor, -2);
    EXPECT_EQ(panel->Panel().LabelCursor, -2);
    EXPECT_FALSE(panel->Panel().CursorGrey);
}

// PosIndexOf folds the positional option bits into one list position, so a choice replaces every
// positional bit at once. The panel shows the focused entry's position, greyed while the entries
// differ. ChoosePosition(0) strips the positional bits and leaves MatchCase and WholeWords intact.
TEST(OptionsPanel, PositionalDependencyIsOneChoice)
{
    EXPECT_EQ(PosIndexOf(0), 0);
    EXPECT_EQ(PosIndexOf(FirstWordOfPar), 1);
    EXPECT_EQ(PosIndexOf(FirstNonBlank | FirstWordOfPar), 2);
    EXPECT_EQ(PosIndexOf(StartOfPar | FirstNonBlank), 3);

    Panel panel({{.Options = MatchCase | WholeWords | StartOfPar}, {.Options = FirstWordOfPar}});
    EXPECT_TRUE(panel->Panel().PosGrey);
    EXPECT_EQ(panel->Panel().PosIndex, 1);
    panel->ChoosePosition(0);
    EXPECT_EQ(panel.Record(0).Options, MatchCase | WholeWords);
    EXPECT_EQ(panel.Record(1).Options, 0);
    panel->ChoosePosition(2);
    EXPECT_EQ(panel.Record(0).Options, MatchCase | WholeWords | FirstNonBlank);
    EXPECT_FALSE(panel->Panel().PosGrey);
}

} // namespace
