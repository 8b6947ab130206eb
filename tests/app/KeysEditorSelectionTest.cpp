// KeysEditorSelectionTest.cpp - the keyword editor's one selection: what the list shows selected is exactly
// what the options panel edits, after real key presses and mouse clicks on the real dialog.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <functional>
#include <set>

#include "app/KeysEditorDialog.h"
#include "app/MainWindow.h"
#include "keywords/KeyInfo.h"
#include "keywords/KeywordList.h"
#include "tests/app/CannedDialogs.h"
#include "tests/app/DialogDriver.h"

namespace Lexigraf {
namespace {

// Each test builds the main window with canned dialog answers in place. It opens the keyword
// editor through Drive and acts on the dialog with real key and mouse events. It then checks what
// OK wrote back into the window's keyword list.
class KeysEditorSelectionTest : public testing::Test {
protected:
    // Opens the keyword editor from the window's button, runs actions on it instead of a modal loop, then OK.
    void Drive(const std::function<void(TDlgExtKeysEditor&)>& actions)
    {
        // The first callable opens the dialog by clicking the window's button. The second runs in
        // place of the modal loop and returns the dialog's result once OK has been clicked.
        const bool opened = DriveKeysEditor([this] { FForm.Button2->click(); },
                                            [&](TDlgExtKeysEditor& dialog) {
                                                // The list takes focus before any action, as it
                                                // would after a user clicked into it; keys sent by
                                                // Key still go to the list directly.
                                                dialog.lvKeys->setFocus();
                                                actions(dialog);
                                                // OK ends every run, so each test reads the window's
                                                // keyword list only after the dialog has accepted
                                                // its edits.
                                                dialog.OKBtn->click();
                                                return dialog.result();
                                            });
        // A fatal assertion in a helper returns only from Drive, but the test is still marked
        // failed.
        ASSERT_TRUE(opened);
    }

    // Matches the whole text of column 0. The result is nullptr when no row or more than one row
    // carries that text.
    static QTreeWidgetItem* Row(TDlgExtKeysEditor& dialog, const QString& text)
    {
        const auto found = dialog.lvKeys->findItems(text, Qt::MatchExactly, 0);
        return found.size() == 1 ? found.front() : nullptr;
    }

    // The row is scrolled into view first. A row out of view would give a centre point outside the
    // viewport, and the click would land on no row.
    static void Click(TDlgExtKeysEditor& dialog, const QString& text, Qt::KeyboardModifiers modifiers = {})
    {
        QTreeWidgetItem* row = Row(dialog, text);
        // Stops only this helper and names the missing text in the failure.
        ASSERT_NE(row, nullptr) << text.toStdString();
        dialog.lvKeys->scrollToItem(row);
        QTest::mouseClick(dialog.lvKeys->viewport(), Qt::LeftButton, modifiers,
                          dialog.lvKeys->visualItemRect(row).center());
    }

    // Takes an int so the Qt::Key_* values pass straight in. The click goes to the list widget
    // whatever has focus.
    static void Key(TDlgExtKeysEditor& dialog, int key, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::keyClick(dialog.lvKeys, static_cast<Qt::Key>(key), modifiers);
    }

    // The rows the list view shows selected, after the list has painted once.
    static std::set<int> ShownSelection(TDlgExtKeysEditor& dialog)
    {
        (void)dialog.grab();
        // selectedRows yields one index per selected row, after the grab has made the list paint.
        // A set makes order and duplicates irrelevant.
        std::set<int> rows;
        for (const QModelIndex& index : dialog.lvKeys->selectionModel()->selectedRows())
            rows.insert(index.row());
        return rows;
    }

    // The one-selection rule: the model's selection, its focused item and the label agree with the view.
    static void ExpectOneSelection(TDlgExtKeysEditor& dialog, const char* step)
    {
        // The view's answer comes from its selection model, and the model's answer from the
        // Selected flags of the dialog's own Model(). Item i is compared as row i.
        const std::set<int> shown = ShownSelection(dialog);
        std::set<int> model;
        for (int i = 0; i < dialog.Model().Count(); ++i)
            if (dialog.Model().Items()[static_cast<std::size_t>(i)].Selected)
                model.insert(i);
        EXPECT_EQ(model, shown) << step;
        const QModelIndex current = dialog.lvKeys->currentIndex();
        // No current index counts as -1, the value Focused is expected to give when nothing has
        // focus.
        EXPECT_EQ(dialog.Model().Focused(), current.isValid() ? current.row() : -1) << step;
        // With three rows chosen out of the 316 defaults, the label must read "3 of 316 selected".
        EXPECT_EQ(dialog.lblSelCount->text().toStdString(), std::to_string(shown.size()) + " of " +
                                                                std::to_string(dialog.lvKeys->topLevelItemCount()) +
                                                                " selected")
            << step;
    }

    // A keyword counts when it has any bit of style set. It reads the window's list, so it sees
    // the dialog's edits only after OK.
    std::set<std::string> KeywordsWithStyle(std::uint8_t style)
    {
        std::set<std::string> words;
        for (int i = 0; i < FForm.Keywords().GetCount(); ++i)
            if ((FForm.Keywords().Item(i).Style & style) != 0)
                words.insert(FForm.Keywords().Get(i));
        return words;
    }

    std::set<std::string> AllKeywords()
    {
        std::set<std::string> words;
        for (int i = 0; i < FForm.Keywords().GetCount(); ++i)
            words.insert(FForm.Keywords().Get(i));
        return words;
    }

    // Declaration order sets construction order. FDialogs exists before FScope is given it, and
    // FScope is in place before FForm is built; destruction runs the other way.
    CannedDialogs FDialogs;
    DialogServicesScope FScope{FDialogs};
    TForm1 FForm;
};

TEST_F(KeysEditorSelectionTest, CtrlAThenItalicMakesEveryEntryItalic)
{
    // The default list has no italic entry, so italic on every entry can come only from the
    // dialog.
    ASSERT_TRUE(KeywordsWithStyle(fsItalic).empty());
    Drive([&](TDlgExtKeysEditor& dialog) {
        ExpectOneSelection(dialog, "opened");
        Key(dialog, Qt::Key_A, Qt::ControlModifier);
        ExpectOneSelection(dialog, "Ctrl+A");
        // The default list holds 316 entries, and Ctrl+A must select all of them.
        EXPECT_EQ(dialog.lblSelCount->text().toStdString(), "316 of 316 selected");
        // The checkbox acts on the whole selection while it is open; the check below needs OK to
        // have run.
        dialog.CheckBoxes[obItalic]->click();
    });
    EXPECT_EQ(KeywordsWithStyle(fsItalic), AllKeywords());
}

TEST_F(KeysEditorSelectionTest, ShiftDownMoveAndCtrlSpaceKeepOneSelection)
{
    std::set<std::string> underlined;
    Drive([&](TDlgExtKeysEditor& dialog) {
        Click(dialog, QStringLiteral("NaN?"));
        // From the clicked anchor, two Shift+Down steps give a range of three rows.
        Key(dialog, Qt::Key_Down, Qt::ShiftModifier);
        Key(dialog, Qt::Key_Down, Qt::ShiftModifier);
        ExpectOneSelection(dialog, "Shift+Down twice");
        EXPECT_EQ(ShownSelection(dialog).size(), 3u);
        // Ctrl+Down moves the current row without changing the selection. The checks require the
        // model's Focused to follow it.
        Key(dialog, Qt::Key_Down, Qt::ControlModifier);
        ExpectOneSelection(dialog, "Ctrl+Down");
        // Ctrl+Space toggles the current row, and the second press toggles it back; after each
        // press the model must still match the view.
        Key(dialog, Qt::Key_Space, Qt::ControlModifier);
        ExpectOneSelection(dialog, "Ctrl+Space");
        Key(dialog, Qt::Key_Space, Qt::ControlModifier);
        ExpectOneSelection(dialog, "Ctrl+Space again");
        Key(dialog, Qt::Key_Up, Qt::ControlModifier);
        ExpectOneSelection(dialog, "Ctrl+Up");
        // The expected set is whatever the view shows after all the steps, read back as row texts.
        for (const int row : ShownSelection(dialog))
            underlined.insert(dialog.lvKeys->topLevelItem(row)->text(0).toStdString());
        EXPECT_FALSE(underlined.empty());
        dialog.CheckBoxes[obUnderline]->click();
    });
    EXPECT_EQ(KeywordsWithStyle(fsUnderline), underlined);
}

TEST_F(KeysEditorSelectionTest, ShiftAndCtrlClicksSelectWhatTheyShow)
{
    Drive([&](TDlgExtKeysEditor& dialog) {
        Click(dialog, QStringLiteral("abort"));
        // The Shift+click range runs from the anchor "abort" to "acos"; at least three rows are
        // expected between and including them.
        Click(dialog, QStringLiteral("acos"), Qt::ShiftModifier);
        ExpectOneSelection(dialog, "Shift+click");
        const std::size_t range = ShownSelection(dialog).size();
        EXPECT_GE(range, 3u);
        // Ctrl+click adds one row to the range, and Ctrl+click on "abort" then takes the anchor
        // out again, so the count returns to range.
        Click(dialog, QStringLiteral("setq"), Qt::ControlModifier);
        ExpectOneSelection(dialog, "Ctrl+click adds");
        EXPECT_EQ(ShownSelection(dialog).size(), range + 1);
        Click(dialog, QStringLiteral("abort"), Qt::ControlModifier);
        ExpectOneSelection(dialog, "Ctrl+click removes");
        EXPECT_EQ(ShownSelection(dialog).size(), range);
        dialog.CheckBoxes[obBold]->click();
    });
    const std::set<std::string> bold = KeywordsWithStyle(fsBold);
    // Bold went only to rows still selected: "abort" was removed, while "setq" and the range end
    // "acos" stayed.
    EXPECT_EQ(bold.count("abort"), 0u);
    EXPECT_EQ(bold.count("setq"), 1u);
    EXPECT_EQ(bold.count("acos"), 1u);
}

TEST_F(KeysEditorSelectionTest, InsertThenTypingEditsTheNewEntry)
{
    const QColor green(0, 160, 0);
    // The canned colour chooser answers with green when the foreground button asks for a colour.
    FDialogs.Colors = {green};
    Drive([&](TDlgExtKeysEditor& dialog) {
        Click(dialog, QStringLiteral("setq"));
        // Insert makes a new entry and opens the in-place editor on it. The check below expects
        // that editor to hold keyboard focus.
        Key(dialog, Qt::Key_Insert);
        ExpectOneSelection(dialog, "Insert");
        QWidget* editor = QApplication::focusWidget();
        ASSERT_NE(qobject_cast<QLineEdit*>(editor), nullptr) << "the in-place editor is open";
        QTest::keyClicks(editor, QStringLiteral("brandnew"));
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents(); // the delegate commits Return through a queued call
        ExpectOneSelection(dialog, "after typing");
        ASSERT_NE(Row(dialog, QStringLiteral("brandnew")), nullptr);
        EXPECT_TRUE(Row(dialog, QStringLiteral("brandnew"))->isSelected());
        // The new row alone is selected. The row that was clicked before Insert has lost its
        // selection, so the colour reaches only the new entry.
        EXPECT_FALSE(Row(dialog, QStringLiteral("setq"))->isSelected());
        dialog.ColorButtons[ctForeground]->click();
    });
    const int fresh = FForm.Keywords().IndexOf("brandnew");
    ASSERT_GE(fresh, 0);
    EXPECT_EQ(FForm.Keywords().Item(fresh).Foreground, ValueFromColor(green));
    // "setq" keeps a foreground other than green, so the colour did not spread to the row selected
    // before Insert.
    EXPECT_NE(FForm.Keywords().Item(FForm.Keywords().IndexOf("setq")).Foreground, ValueFromColor(green));
}

TEST_F(KeysEditorSelectionTest, DeleteThenDownSelectsTheRowShown)
{
    Drive([&](TDlgExtKeysEditor& dialog) {
        Click(dialog, QStringLiteral("setq"));
        // Shift+Down selects "setq" and the row below. Delete removes both, and "setq" is gone
        // from the window's list after OK.
        Key(dialog, Qt::Key_Down, Qt::ShiftModifier);
        Key(dialog, Qt::Key_Delete);
        ExpectOneSelection(dialog, "Delete");
        // A plain Down after the deletion must leave exactly one selected row, the one the view
        // shows.
        Key(dialog, Qt::Key_Down);
        ExpectOneSelection(dialog, "Down");
        ASSERT_EQ(ShownSelection(dialog).size(), 1u);
        dialog.CheckBoxes[obStrikeOut]->click();
        ExpectOneSelection(dialog, "Strike out");
    });
    EXPECT_EQ(FForm.Keywords().IndexOf("setq"), -1);
    // Strike-out reached exactly one entry, the one row selected after Down.
    EXPECT_EQ(KeywordsWithStyle(fsStrikeOut).size(), 1u);
}

TEST_F(KeysEditorSelectionTest, TwentyThousandEntriesAllTakeBold)
{
    {
        // The scope brackets the clear and the 20000 additions. It closes at the end of the block,
        // before the editor opens.
        TKeywordList::UpdateScope bracket(FForm.Keywords());
        FForm.Keywords().Clear();
        for (int i = 0; i < 20000; ++i)
            FForm.Keywords().AddExtKeyword("word" + std::to_string(i), 0, 0, 1, 0, 0, 0, -1, -1);
    }
    Drive([&](TDlgExtKeysEditor& dialog) {
        Key(dialog, Qt::Key_A, Qt::ControlModifier);
        ExpectOneSelection(dialog, "Ctrl+A");
        dialog.CheckBoxes[obBold]->click();
        // Ctrl+click takes "word0" out of the 20000 selected rows, giving "19999 of 20000
        // selected".
        Click(dialog, QStringLiteral("word0"), Qt::ControlModifier);
        ExpectOneSelection(dialog, "Ctrl+click");
        EXPECT_EQ(dialog.lblSelCount->text().toStdString(), "19999 of 20000 selected");
        // The label must be at least as wide as its text in its own font, so the longest count is
        // not cut off.
        EXPECT_GE(dialog.lblSelCount->width(),
                  dialog.lblSelCount->fontMetrics().horizontalAdvance(dialog.lblSelCount->text()))
            << "the label is shown whole";
    });
    // Bold was applied while all 20000 rows were selected. Deselecting "word0" afterwards does not
    // take it back.
    EXPECT_EQ(KeywordsWithStyle(fsBold).size(), 20000u);
}

} // namespace
} // namespace Lexigraf
