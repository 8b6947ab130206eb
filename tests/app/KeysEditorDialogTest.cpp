// KeysEditorDialogTest.cpp - the real keyword editor dialog, opened from the main window's buttons and driven
// through its widgets without a modal loop.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFile>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QMenuBar>
#include <QLineEdit>
#include <QPushButton>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>
#include <QHelpEvent>
#include <QTreeWidget>
#include <functional>

#include "app/KeysEditorDialog.h"
#include "app/MainWindow.h"
#include "app/ReriRiziView.h"
#include "app/StartOptions.h"
#include "app/Startup.h"
#include "editor/ReriRizi.h"
#include "keywords/KeywordList.h"
#include "keywords/ListFiles.h"
#include "platform/Stream.h"
#include "tests/app/CannedDialogs.h"
#include "tests/app/DialogDriver.h"
#include "tests/app/EditorRuns.h"

namespace Lexigraf {
namespace {

// Members are built in declaration order, so FScope installs FDialogs before the window exists.
// They are destroyed in reverse, so the window goes before the earlier services are put back. Each
// test gets a fresh window and fresh canned answers.
class KeysEditorDialogTest : public testing::Test {
protected:
    // True when the keyword editor opened. The actions' return value becomes the dialog's result.
    static bool Drive(const std::function<void()>& command, const std::function<int(TDlgExtKeysEditor&)>& actions)
    {
        return DriveKeysEditor(command, actions);
    }

    // Selects each text, found exactly once in column, after clearing the old selection.
    // setCurrentItem with NoUpdate moves the current item without touching the selection, so the
    // last text becomes the entry the dialog shows. A failed ASSERT only leaves this helper.
    static void Select(TDlgExtKeysEditor& dialog, const QStringList& texts, int column = 0)
    {
        dialog.lvKeys->clearSelection();
        for (const QString& text : texts) {
            const auto found = dialog.lvKeys->findItems(text, Qt::MatchExactly, column);
            ASSERT_EQ(found.size(), 1) << text.toStdString();
            found.front()->setSelected(true);
            dialog.lvKeys->setCurrentItem(found.front(), 0, QItemSelectionModel::NoUpdate);
        }
        // What the list does before it paints.
        (void)dialog.grab();
    }

    TReriRizi& Editor() { return FForm.Chain().ReriRizi1; }

    // A point in the window's view over the second character of the first "setq"; the caret's rectangle before
    // a character gives its place on screen.
    QPoint PointOverSetq()
    {
        // Position + 1 gives the caret rectangle before the second character. Its centre moved 3
        // pixels right lies inside that character.
        for (int i = 0; i < Editor().ParCount(); ++i) {
            const std::size_t at = Editor().ItemPtr(i)->Text().find("setq");
            if (at != std::string::npos)
                return FForm.ReriRizi1->PositionRect(Editor().ParStartPos(i) + static_cast<std::int64_t>(at) + 1)
                           .center() +
                       QPoint(3, 0);
        }
        ADD_FAILURE() << "the sample holds no setq";
        return {};
    }

    CannedDialogs FDialogs;
    DialogServicesScope FScope{FDialogs};
    TForm1 FForm;
};

// The ASSERT first ensures green is a real change. The one queued colour answers the single colour
// chooser click, and 316 is the size of the list the window starts with, as the selection label
// shows.
TEST_F(KeysEditorDialogTest, BoldAndColourOnTwoKeywordsShowInTheWindowAfterOk)
{
    const QColor green(0, 160, 0);
    FDialogs.Colors = {green};
    ASSERT_NE(RunAtText(Editor(), "setq").Foreground, ValueFromColor(green));
    const bool opened = Drive([this] { FForm.Button2->click(); },
                              [&](TDlgExtKeysEditor& dialog) {
                                  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Extended Keywords editor"));
                                  // The expected height is the designed 522 pixels plus whatever
                                  // height the menu bar takes.
                                  EXPECT_EQ(dialog.height(), dialog.MainMenu1->height() + 522);
                                  Select(dialog, {QStringLiteral("setq"), QStringLiteral("setf")});
                                  EXPECT_EQ(dialog.lblSelCount->text(), QStringLiteral("2 of 316 selected"));
                                  dialog.CheckBoxes[obBold]->click();
                                  dialog.ColorButtons[ctForeground]->click();
                                  dialog.OKBtn->click();
                                  // The dialog's result after OK is handed back, so the run hook
                                  // returns it as the modal loop would.
                                  return dialog.result();
                              });
    ASSERT_TRUE(opened);
    const DynInfo run = RunAtText(Editor(), "setq");
    EXPECT_EQ(run.Foreground, ValueFromColor(green));
    EXPECT_NE(run.Style & fsBold, 0);
    // setf is checked in the window's list itself, while the editor's run is checked only for
    // setq.
    const int setf = FForm.Keywords().IndexOf("setf");
    ASSERT_GE(setf, 0);
    EXPECT_EQ(FForm.Keywords().Item(setf).Foreground, ValueFromColor(green));
    EXPECT_EQ(FForm.Keywords().GetCount(), 316);
}

// The delete touches only the dialog's working list, which drops to 315 rows. Cancel discards it,
// so the window still has 316 entries and setq keeps its colour.
TEST_F(KeysEditorDialogTest, CancelAfterDeleteChangesNothing)
{
    const DynInfo before = RunAtText(Editor(), "setq");
    Drive([this] { FForm.Button2->click(); },
          [&](TDlgExtKeysEditor& dialog) {
              Select(dialog, {QStringLiteral("setq")});
              EXPECT_TRUE(dialog.BtnDelete->isEnabled());
              dialog.BtnDelete->click();
              EXPECT_EQ(dialog.lvKeys->topLevelItemCount(), 315);
              dialog.CancelBtn->click();
              return dialog.result();
          });
    EXPECT_EQ(FForm.Keywords().GetCount(), 316);
    EXPECT_GE(FForm.Keywords().IndexOf("setq"), 0);
    EXPECT_EQ(RunAtText(Editor(), "setq").Foreground, before.Foreground);
}

TEST_F(KeysEditorDialogTest, StartStopEditorAsksForTheKeysInReportStyle)
{
    // The first input box, for the start key, is cancelled and keeps Test1. The second gives Test3
    // as the stop key. Entry 5 below is the pair whose start key is Test1.
    FDialogs.Inputs = {std::nullopt, QStringLiteral("Test3")};
    Drive([this] { FForm.Button3->click(); },
          [&](TDlgExtKeysEditor& dialog) {
              EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Extended Start-Stop keys Editor"));
              EXPECT_EQ(dialog.gbTitle->title(), QString());
              EXPECT_EQ(dialog.lvKeys->headerItem()->text(1), QStringLiteral("Start"));
              EXPECT_TRUE(dialog.CheckBoxes[obCrossPar]->isVisibleTo(&dialog));
              Select(dialog, {QStringLiteral("Test1")}, 1);
              // Editing column 1 opens both input boxes in turn, start key then stop key.
              dialog.lvKeys->editItem(dialog.lvKeys->currentItem(), 1);
              EXPECT_EQ(dialog.lvKeys->currentItem()->text(2), QStringLiteral("Test3"));
              dialog.OKBtn->click();
              return dialog.result();
          });
    EXPECT_EQ(FDialogs.Questions,
              QStringList({QStringLiteral("Start-Stop key Editor: Enter the new start key [Test1]"),
                           QStringLiteral("Start-Stop key Editor: Enter the new stop key [Test2]")}));
    const StartStopInfo& pair = *FForm.StartStopKeys().ItemPtr(5);
    EXPECT_EQ(pair.StartKey, "Test1");
    EXPECT_EQ(pair.StopKey, "Test3");
}

TEST_F(KeysEditorDialogTest, MixedSelectionShowsAfterTheNextPaint)
{
    Drive([this] { FForm.Button3->click(); },
          [&](TDlgExtKeysEditor& dialog) {
              // ";" crosses no paragraph end, "Test1" does.
              Select(dialog, {QStringLiteral(";"), QStringLiteral("Test1")}, 1);
              // A mixed selection shows as a partly checked box, a hatched swatch and a visible
              // clear button.
              EXPECT_EQ(dialog.CheckBoxes[obCrossPar]->checkState(), Qt::PartiallyChecked);
              EXPECT_TRUE(dialog.Swatches[ctForeground]->property("hatched").toBool());
              EXPECT_TRUE(dialog.ClearButtons[ctForeground]->isVisibleTo(&dialog));
              // A click on a mixed box checks it; it never goes back to mixed.
              dialog.CheckBoxes[obCrossPar]->click();
              EXPECT_EQ(dialog.CheckBoxes[obCrossPar]->checkState(), Qt::Checked);
              dialog.CheckBoxes[obCrossPar]->click();
              EXPECT_EQ(dialog.CheckBoxes[obCrossPar]->checkState(), Qt::Unchecked);
              // Rejected is returned without a button click, so nothing is written back to the
              // window.
              return static_cast<int>(QDialog::Rejected);
          });
}

TEST_F(KeysEditorDialogTest, EscapeControlsSetTheEntriesAndShowMixedStates)
{
    Drive([this] { FForm.Button3->click(); },
          [&](TDlgExtKeysEditor& dialog) {
              QCheckBox* continues = dialog.CheckBoxes[obContinueAtEscape];
              QLineEdit* escape = dialog.EdEscape;
              EXPECT_TRUE(continues->isVisibleTo(&dialog));
              EXPECT_TRUE(escape->isVisibleTo(&dialog));
              EXPECT_EQ(continues->text(), QStringLiteral("Continue at escape"));
              EXPECT_EQ(dialog.LblEscape->text().remove(QLatin1Char('&')), QStringLiteral("Escape character"));
              // They take room no other control of the panel has.
              for (QWidget* added : std::initializer_list<QWidget*>{continues, escape, dialog.LblEscape}) {
                  for (QWidget* other :
                       dialog.panExtended->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
                      if (other != added && other->isVisibleTo(&dialog)) {
                          EXPECT_FALSE(added->geometry().intersects(other->geometry()))
                              << added->objectName().toStdString() << " over " << other->objectName().toStdString();
                      }
                  }
                  // Inside the panel, which shows all of it, and wide enough for its caption.
                  EXPECT_TRUE(dialog.panExtended->rect().contains(added->geometry()));
                  // The escape box is left out of the size-hint check. Its width is judged below
                  // by whether each placeholder fits with 8 pixels to spare.
                  if (added != escape) {
                      EXPECT_GE(added->width(), added->sizeHint().width()) << added->objectName().toStdString();
                  }
              }
              for (const QString& placeholder : {QStringLiteral("none"), QStringLiteral("mixed")})
                  EXPECT_LE(escape->fontMetrics().horizontalAdvance(placeholder) + 8, escape->width());

              Select(dialog, {QStringLiteral("Test1")}, 1);
              EXPECT_EQ(escape->text(), QString());
              TypeInto(escape, QStringLiteral("\\"));
              QTest::keyClicks(escape, QStringLiteral("^")); // typed into the full box: takes the place
              EXPECT_EQ(escape->text(), QStringLiteral("^"));
              continues->click();

              // ";" has neither; the shown entry is the focused "Test1".
              Select(dialog, {QStringLiteral(";"), QStringLiteral("Test1")}, 1);
              EXPECT_EQ(continues->checkState(), Qt::PartiallyChecked);
              EXPECT_EQ(escape->text(), QStringLiteral("^"));
              EXPECT_EQ(escape->palette().color(QPalette::Text), QColor(128, 128, 128));
              Select(dialog, {QStringLiteral("Test1"), QStringLiteral(";")}, 1);
              EXPECT_EQ(escape->text(), QString());
              EXPECT_EQ(escape->placeholderText(), QStringLiteral("mixed"));
              dialog.OKBtn->click();
              return dialog.result();
          });
    // After OK only Test1's pair carries '^' and ContinueAtEscape, while pair 0 keeps escape 0.
    const StartStopInfo& pair = *FForm.StartStopKeys().ItemPtr(5);
    ASSERT_EQ(pair.StartKey, "Test1");
    EXPECT_EQ(pair.EscapeChar, '^');
    EXPECT_EQ(pair.Flags, ContinueAtEscape);
    EXPECT_EQ(FForm.StartStopKeys().ItemPtr(0)->EscapeChar, 0);
}

// Checking chkPreview grows the dialog by a preview whose editor is separate from the window's.
// The colour change shows there at once, the window's editor keeps the old colour until OK, and
// Cancel leaves it so.
TEST_F(KeysEditorDialogTest, PreviewColoursTheWorkingCopyBeforeOk)
{
    const QColor red(255, 0, 0);
    FDialogs.Colors = {red};
    const TColor before = RunAtText(Editor(), "setq").Foreground;
    Drive([this] { FForm.Button2->click(); },
          [&](TDlgExtKeysEditor& dialog) {
              const int designed = dialog.height();
              dialog.chkPreview->setChecked(true);
              EXPECT_GT(dialog.height(), designed);
              TReriRizi& preview = *dialog.PreviewView->Model();
              EXPECT_EQ(RunAtText(preview, "setq").Foreground, before);
              Select(dialog, {QStringLiteral("setq")});
              dialog.ColorButtons[ctForeground]->click();
              EXPECT_EQ(RunAtText(preview, "setq").Foreground, ValueFromColor(red));
              EXPECT_EQ(RunAtText(Editor(), "setq").Foreground, before) << "the window's lists are untouched";
              dialog.CancelBtn->click();
              return dialog.result();
          });
    EXPECT_EQ(RunAtText(Editor(), "setq").Foreground, before);
}

TEST_F(KeysEditorDialogTest, NumberBoxRefusesLettersAndHelpAsksForItsKeyword)
{
    Drive([this] { FForm.Button2->click(); },
          [&](TDlgExtKeysEditor& dialog) {
              Select(dialog, {QStringLiteral("setq")});
              // "x7" is refused when the focus leaves the box, and the refusal reaches the canned
              // ShowError.
              TypeInto(dialog.NumberBoxes[nbContext], QStringLiteral("x7"));
              dialog.lvKeys->setFocus();
              EXPECT_EQ(FDialogs.Messages, QStringList(QStringLiteral("'x7' is not a valid integer value")));
              dialog.btnHelp->click();
              EXPECT_EQ(FDialogs.HelpKeywords, QStringList(QStringLiteral("Keywords editor")));
              // The "\\n" in the literal is two characters, a backslash and an n, so the expected
              // tooltip holds them as text and has no line breaks.
              EXPECT_EQ(dialog.btnHelp->toolTip(),
                        QStringLiteral("Click on this button for help with this window.\\nWorks only if ReriRizi "
                                       "help is installed in your environment\\n  (see Installation topic in help "
                                       "file)"));
              dialog.CancelBtn->click();
              return dialog.result();
          });
    // The help page is compiled in as a Qt resource.
    EXPECT_TRUE(QFile::exists(QStringLiteral(":/help/keywords-editor.html")));
}

// Values that are taken are kept to 16 bits and shown back as stored. 70000 − 65536 = 4464, and
// −65537 + 65536 = −1. The context box shows its value when the focus leaves it, and the scope box
// when OK takes it.
TEST_F(KeysEditorDialogTest, NumberBoxShowsTheStoredValueOnceTaken)
{
    Drive([this] { FForm.Button2->click(); },
          [&](TDlgExtKeysEditor& dialog) {
              Select(dialog, {QStringLiteral("setq")});
              QLineEdit* context = dialog.NumberBoxes[nbContext];
              TypeInto(context, QStringLiteral("70000"));
              QTest::keyClick(context, Qt::Key_Tab); // the focus leaves the box
              EXPECT_EQ(context->text().toStdString(), "4464");
              QLineEdit* scope = dialog.NumberBoxes[nbScope];
              TypeInto(scope, QStringLiteral("-65537"));
              dialog.OKBtn->click();
              EXPECT_EQ(scope->text().toStdString(), "-1");
              return dialog.result();
          });
    const TKeyInfoLen& setq = FForm.Keywords().Item(FForm.Keywords().IndexOf("setq"));
    EXPECT_EQ(setq.ContextNum, 4464);
    EXPECT_EQ(setq.Scope, -1);
}

TEST_F(KeysEditorDialogTest, CtrlOverACharacterExplainsItsLookInATooltip)
{
    TReriRiziView& view = *FForm.ReriRizi1;
    FForm.show();
    (void)FForm.grab();
    const QPoint point = PointOverSetq();
    // Without Ctrl held, a tooltip request over a keyword must show nothing.
    QHelpEvent plain(QEvent::ToolTip, point, view.viewport()->mapToGlobal(point));
    QCoreApplication::sendEvent(view.viewport(), &plain);
    EXPECT_FALSE(QToolTip::isVisible()) << "without Ctrl nothing shows";

    QTest::keyPress(&view, Qt::Key_Control, Qt::ControlModifier);
    QHelpEvent withCtrl(QEvent::ToolTip, point, view.viewport()->mapToGlobal(point));
    QCoreApplication::sendEvent(view.viewport(), &withCtrl);
    ASSERT_TRUE(QToolTip::isVisible());
    EXPECT_TRUE(QToolTip::text().contains(QStringLiteral("keyword entry"))) << QToolTip::text().toStdString();
    EXPECT_TRUE(QToolTip::text().contains(QStringLiteral("\"setq\""))) << QToolTip::text().toStdString();
    QTest::keyRelease(&view, Qt::Key_Control);
    QToolTip::hideText();
}

TEST_F(KeysEditorDialogTest, PressingCtrlOverAStillMouseShowsTheTooltipAndReleasingHidesIt)
{
    TReriRiziView& view = *FForm.ReriRizi1;
    FForm.show();
    (void)QTest::qWaitForWindowExposed(&FForm);
    const QPoint point = PointOverSetq();
    // The mouse rests over setq, so the tooltip can only appear from the key press, not from a
    // move.
    QTest::mouseMove(view.viewport(), point);
    QToolTip::hideText();
    ASSERT_FALSE(QToolTip::isVisible());

    QTest::keyPress(&view, Qt::Key_Control, Qt::ControlModifier);
    ASSERT_TRUE(QToolTip::isVisible()) << "shown without moving the mouse";
    EXPECT_TRUE(QToolTip::text().contains(QStringLiteral("\"setq\""))) << QToolTip::text().toStdString();
    QTest::keyRelease(&view, Qt::Key_Control);
    // A tooltip fades out over a short while once hidden.
    EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 2000));
}

TEST_F(KeysEditorDialogTest, ListFileOnTheCommandLinePreviewsItsList)
{
    QTemporaryDir dir;
    // The name has an upper-case extension, and the test expects the list to load anyway.
    const std::string good = QFile::encodeName(dir.filePath(QStringLiteral("mine.KBN"))).toStdString();
    TExtKeywordList mine;
    // Only one keyword is written, and 0x00FF00 is the foreground the editor's setq run must show
    // afterwards.
    mine.AddExtKeyword("setq", 0, fsItalic, 1, 0, 0, 0, -1, 0x00FF00);
    {
        TFileStream file(good, TFileStream::fmCreate);
        WriteKeywordListFile(file, mine);
    }
    const std::string text = Editor().Text();
    StartOptions options;
    options.File = good;
    std::vector<std::string> errors;
    // True when the list loads. Errors and warnings both go into errors, so the count below covers
    // either kind.
    EXPECT_TRUE(OpenStartFiles(
        FForm, options, [&](const std::exception& e) { errors.emplace_back(e.what()); },
        [&](const std::string& warning) { errors.push_back(warning); }));
    EXPECT_EQ(FForm.Keywords().GetCount(), 1);
    EXPECT_EQ(Editor().Text(), text) << "the sample stays";
    EXPECT_EQ(RunAtText(Editor(), "setq").Foreground, 0x00FF00);
    EXPECT_EQ(FForm.StartStopKeys().Count(), 6) << "the other list stays";

    // A damaged file leaves the lists as they were.
    const std::string cut = QFile::encodeName(dir.filePath(QStringLiteral("cut.kbn"))).toStdString();
    {
        // The whole list is written to memory first, then all but its last 3 bytes go to the file,
        // so reading runs out early.
        TMemoryStream whole;
        WriteKeywordListFile(whole, mine);
        TFileStream file(cut, TFileStream::fmCreate);
        file.WriteBuffer(whole.Bytes().data(), whole.Bytes().size() - 3);
    }
    options.File = cut;
    EXPECT_FALSE(OpenStartFiles(
        FForm, options, [&](const std::exception& e) { errors.emplace_back(e.what()); },
        [&](const std::string& warning) { errors.push_back(warning); }));
    // Exactly one report, "Stream read error", is expected, and the keyword list loaded from the
    // first file stays at one entry.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "Stream read error");
    EXPECT_EQ(FForm.Keywords().GetCount(), 1);
}

TEST_F(KeysEditorDialogTest, ScreenshotShowsTheDialogOverTheWindow)
{
    QTemporaryDir dir;
    // Both kinds are written to the same file name, each overwriting the shot before it.
    for (const auto kind : {ScreenshotDialog::Keywords, ScreenshotDialog::StartStop}) {
        const QString out = dir.filePath(QStringLiteral("shot.png"));
        WriteScreenshot(FForm, QFile::encodeName(out).toStdString(), kind);
        const QImage image(out);
        ASSERT_FALSE(image.isNull());
        int background = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                background += image.pixel(x, y) == qRgb(153, 221, 215) ? 1 : 0;
        // More than 20000 pixels in the dialog's own colour show that the dialog itself was drawn.
        EXPECT_GT(background, 20000) << "the dialog's own colour";
        // The list's first row, in the middle of the picture: not the window behind it.
        const int left = (image.width() - 464) / 2;
        const int top = (image.height() - 545) / 2;
        EXPECT_EQ(image.pixel(left + 5, top + 5), qRgb(153, 221, 215));
    }

    // --dialog without --screenshot is refused, and so is an unknown dialog name such as "menus".
    const StartOptions alone = ParseStartOptions({"--dialog", "keywords"});
    EXPECT_FALSE(alone.Error.empty());
    const StartOptions bad = ParseStartOptions({"--screenshot", "a.png", "--dialog", "menus"});
    EXPECT_FALSE(bad.Error.empty());
    const StartOptions good = ParseStartOptions({"--screenshot", "a.png", "--dialog", "startstop"});
    EXPECT_EQ(good.Dialog, ScreenshotDialog::StartStop);
}

} // namespace
} // namespace Lexigraf
