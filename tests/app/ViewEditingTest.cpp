// ViewEditingTest.cpp - the editor view as a user edits: undo and redo, overwrite, word moves, wrap caret,
// padding beyond line ends, bookmarks and the pointer over runs.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QFontMetricsF>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <string>
#include <vector>

#include "app/Bookmarks.h"
#include "app/EditHistory.h"
#include "app/PlusGutter.h"
#include "app/PointerShapes.h"
#include "editor/Paragraph.h"
#include "keyeditor/CursorNames.h"
#include "platform/CodePage.h"
#include "platform/TextDecoder.h"
#include "tests/app/ViewFixture.h"

namespace Lexigraf {
namespace {

// Shorthands for the modifier sets passed to Press in the rows and tests below.
const Qt::KeyboardModifiers Shift = Qt::ShiftModifier;
const Qt::KeyboardModifiers Control = Qt::ControlModifier;
const Qt::KeyboardModifiers ControlShift = Qt::ControlModifier | Qt::ShiftModifier;

// Keys, then the marked text after them, after one undo, and after one redo again.
struct UndoRow {
    // Shown by SCOPED_TRACE, so a failing row can be told from the others.
    const char* name;
    // Marked text loaded before the keys: | is the caret and ^ the other end of a selection, as
    // "(^abc|)" and "(^setq abc)|" show.
    const char* before;
    // Sent in order, so a row can mix typing and caret moves within one undo step.
    std::vector<Key> keys;
    const char* edited;
    const char* undone;
    // Either Ctrl+Y or Ctrl+Shift+Z, so both redo shortcuts get checked across the table.
    Key redo;
};

// For each row this loads the text, sends the keys, and checks the text after the edit, after one
// Ctrl+Z and after the redo key. The highlighting runs are checked after the undo and after the
// redo, not just the text.
TEST_F(ReriRiziViewTest, UndoAndRedoRestoreTextCaretAndRuns)
{
    const Key redoY = Press(Qt::Key_Y, Control);
    const Key redoShiftZ = Press(Qt::Key_Z, ControlShift);
    const UndoRow rows[] = {
        {"consecutive typing is one step", "(|)", {Type("setq")}, "(setq|)", "(|)", redoY},
        {"a caret move ends the typing step", "(|)", {Type("se"), Press(Qt::Key_Left), Press(Qt::Key_Right),
                                                      Type("tq")}, "(setq|)", "(se|)", redoShiftZ},
        {"typing over a selection", "(^abc|)", {Type("setq")}, "(setq|)", "(^abc|)", redoY},
        {"Enter", "(a|b)", {Press(Qt::Key_Return)}, "(a\n|b)", "(a|b)", redoY},
        {"Backspace joining paragraphs", "(a\n|b)", {Press(Qt::Key_Backspace)}, "(a|b)", "(a\n|b)", redoY},
        {"Delete of a selection across paragraphs", "a^b\ncd|e", {Press(Qt::Key_Delete)}, "a|e", "a^b\ncd|e",
         redoShiftZ},
        {"cut", "(^setq| a)", {Press(Qt::Key_X, Control)}, "(| a)", "(^setq| a)", redoY},
        {"paste of two lines", "(|)", {Press(Qt::Key_V, Control)}, "(x ;c\ny|)", "(|)", redoY},
        {"Tab", "(a|)", {Press(Qt::Key_Tab)}, "(a\t|)", "(a|)", redoY},
    };
    for (const UndoRow& row : rows) {
        SCOPED_TRACE(row.name);
        // Reset before every row because the cut row puts "setq" on the clipboard. The paste row
        // then still gets two lines, and its CR LF comes out as the single line end in "(x
        // ;c\ny|)".
        QGuiApplication::clipboard()->setText(QStringLiteral("x ;c\r\ny"));
        Load(row.before);
        for (const Key& key : row.keys)
            Send(key);
        EXPECT_EQ(Marked(), row.edited);
        Send(Press(Qt::Key_Z, Control));
        EXPECT_EQ(Marked(), row.undone);
        ExpectRunsOfAFreshScan();
        Send(row.redo);
        EXPECT_EQ(Marked(), row.edited);
        ExpectRunsOfAFreshScan();
    }
}

// An undo or redo with nothing in the history leaves the text alone, and loading is not an
// undoable step.
TEST_F(ReriRiziViewTest, UndoWithNothingToUndoChangesNothing)
{
    Load("(a|)");
    Send(Press(Qt::Key_Z, Control));
    Send(Press(Qt::Key_Y, Control));
    EXPECT_EQ(Marked(), "(a|)");
    Send(Type("b"));
    Send(Press(Qt::Key_Z, Control));
    // The first Ctrl+Z takes out "b". The second finds nothing left and changes nothing.
    Send(Press(Qt::Key_Z, Control));
    EXPECT_EQ(Marked(), "(a|)");
    EXPECT_FALSE(FView.CanUndo());
    EXPECT_TRUE(FView.CanRedo());
    // Typing after an undo starts a new step, and the redo history is dropped.
    Send(Type("c"));
    EXPECT_FALSE(FView.CanRedo()) << "a new edit drops what could be redone";
}

// Typing a start key at the end of the first line changes the start state of every later line.
// Undo has to put those states back as well as the text.
TEST_F(ReriRiziViewTest, UndoClosesAStretchThatTypingOpenedOverLaterLines)
{
    Load("(a)|\nplain line\nTest2 (b)");
    // True when paragraph par starts inside a run whose foreground is the value the start key
    // gives.
    const auto stretchAt = [this](int par) {
        const TParagraph& line = *Model().ItemPtr(par);
        return RunLevel(line.StartState()) >= 0 && line.StartState().Foreground == 8388863;
    };
    // Checked first, so the later true results come from the typing alone.
    ASSERT_FALSE(stretchAt(1));
    Send(Type(" Test1"));
    EXPECT_TRUE(stretchAt(1)) << "the typed start key colours the next line";
    EXPECT_TRUE(stretchAt(2));
    ExpectRunsOfAFreshScan();
    Send(Press(Qt::Key_Z, Control));
    // The caret goes back to where it stood before the typing.
    EXPECT_EQ(Marked(), "(a)|\nplain line\nTest2 (b)");
    EXPECT_FALSE(stretchAt(1));
    EXPECT_FALSE(stretchAt(2));
    ExpectRunsOfAFreshScan();
    Send(Press(Qt::Key_Y, Control));
    EXPECT_TRUE(stretchAt(1));
    ExpectRunsOfAFreshScan();
}

// Insert switches between insert and overwrite mode. In overwrite mode the caret takes the width
// of the character under it.
TEST_F(ReriRiziViewTest, InsertKeyTogglesOverwriteWithACaretAsWideAsTheCharacter)
{
    Load("ab|cd\nef");
    EXPECT_TRUE(FView.InsertMode());
    EXPECT_EQ(FView.CaretRect().width(), 1);
    Send(Press(Qt::Key_Insert));
    EXPECT_FALSE(FView.InsertMode());
    // With the caret at 2, the character under it spans positions 2 to 3.
    const int charWidth = FView.PositionRect(3).left() - FView.PositionRect(2).left();
    EXPECT_NEAR(FView.CaretRect().width(), charWidth, 1);
    Send(Type("XYZ"));
    // X and Y replace c and d. Z then meets the line end and is inserted, so the next paragraph is
    // never overwritten.
    EXPECT_EQ(Marked(), "abXYZ|\nef") << "overwriting stops at the paragraph end and then inserts";
    Send(Press(Qt::Key_Z, Control));
    EXPECT_EQ(Marked(), "ab|cd\nef");
    ExpectRunsOfAFreshScan();

    // The caret is still in overwrite mode here, so only the option decides its width.
    FView.SetOptions(DefaultOptions & ~pmoWideOverwriteCaret);
    EXPECT_EQ(FView.CaretRect().width(), 1) << "a thin caret without pmoWideOverwriteCaret";
    FView.SetOptions(DefaultOptions & ~pmoInsertKeyActive);
    // The key is ignored while pmoInsertKeyActive is off, so overwrite mode stays on.
    Send(Press(Qt::Key_Insert));
    EXPECT_FALSE(FView.InsertMode()) << "Insert does nothing without pmoInsertKeyActive";
    FView.SetOptions(DefaultOptions);
    // With the defaults back, the same key returns to insert mode, and "!" goes in without
    // replacing c.
    Send(Press(Qt::Key_Insert));
    EXPECT_TRUE(FView.InsertMode());
    Send(Type("!"));
    EXPECT_EQ(Marked(), "ab!|cd\nef");
}

struct MoveRow {
    const char* name;
    // Rows with nullptr use DefaultSeparators.
    const char* separators; // nullptr: the default ones
    TpmOptions options;
    const char* before;
    std::vector<Key> keys;
    const char* after;
};

// Each row sets its separators and options before loading, so no row depends on the row before it.
TEST_F(ReriRiziViewTest, WordMovesAndWrapCaretFollowSeparatorsAndOptions)
{
    // The defaults without pmoWrapCaret: Left and Right then stop at line ends instead of crossing
    // to the next line.
    const TpmOptions noWrap = DefaultOptions & ~pmoWrapCaret;
    const MoveRow rows[] = {
        {"Ctrl+Right goes to the next word start", nullptr, DefaultOptions, "|(setq abc 1)",
         {Press(Qt::Key_Right, Control)}, "(|setq abc 1)"},
        {"Ctrl+Right over a word and its separators", nullptr, DefaultOptions, "(|setq abc 1)",
         {Press(Qt::Key_Right, Control), Press(Qt::Key_Right, Control)}, "(setq abc |1)"},
        {"Ctrl+Right at a line end goes to the next line", nullptr, DefaultOptions, "(a)|\nb",
         {Press(Qt::Key_Right, Control)}, "(a)\n|b"},
        {"Ctrl+Left goes to the word start", nullptr, DefaultOptions, "(setq ab|c 1)",
         {Press(Qt::Key_Left, Control)}, "(setq |abc 1)"},
        {"Ctrl+Left skips separators first", nullptr, DefaultOptions, "(setq abc) |",
         {Press(Qt::Key_Left, Control)}, "(setq |abc) "},
        {"Ctrl+Left at a line start goes to the line end above", nullptr, DefaultOptions, "ab\n|cd",
         {Press(Qt::Key_Left, Control)}, "ab|\ncd"},
        {"other separators make other words", " ", DefaultOptions, "(setq a.b|)",
         {Press(Qt::Key_Left, Control)}, "(setq |a.b)"},
        {"Shift+Ctrl+Right extends the selection", nullptr, DefaultOptions, "(|setq abc)",
         {Press(Qt::Key_Right, ControlShift), Press(Qt::Key_Right, ControlShift)}, "(^setq abc)|"},
        {"Ctrl+End and Ctrl+Home", nullptr, DefaultOptions, "ab\nc|d\nef",
         {Press(Qt::Key_End, Control), Press(Qt::Key_Home, ControlShift)}, "|ab\ncd\nef^"},
        {"wrap: Left at a line start", nullptr, DefaultOptions, "ab\n|cd", {Press(Qt::Key_Left)}, "ab|\ncd"},
        {"wrap: Right at a line end", nullptr, DefaultOptions, "ab|\ncd", {Press(Qt::Key_Right)}, "ab\n|cd"},
        {"no wrap: Left at a line start stays", nullptr, noWrap, "ab\n|cd", {Press(Qt::Key_Left)}, "ab\n|cd"},
        {"no wrap: Right at a line end stays", nullptr, noWrap, "ab|\ncd", {Press(Qt::Key_Right)}, "ab|\ncd"},
        {"no wrap: Left inside a line moves", nullptr, noWrap, "ab\nc|d", {Press(Qt::Key_Left)}, "ab\n|cd"},
    };
    for (const MoveRow& row : rows) {
        SCOPED_TRACE(row.name);
        // Reset on every row, because the row with " " as its only separator would otherwise
        // change word moves in all later rows.
        FView.SetSeparators(row.separators ? std::string_view(row.separators) : DefaultSeparators);
        FView.SetOptions(row.options);
        Load(row.before);
        for (const Key& key : row.keys)
            Send(key);
        EXPECT_EQ(Marked(), row.after);
    }
}

// A double click selects the run of characters between separators. A click on a separator selects
// just that one character.
TEST_F(ReriRiziViewTest, DoubleClickSelectsTheWordBetweenSeparators)
{
    Load("(setq QUVR_Host 1)");
    const auto doubleClick = [this](std::int64_t position) {
        // The point is shifted two pixels right of the position's rectangle centre, so it falls on
        // the character that starts there.
        const QPoint point = FView.PositionRect(position).center() + QPoint(2, 0);
        QTest::mouseDClick(FView.viewport(), Qt::LeftButton, {}, point);
    };
    // Position 8 lies inside QUVR_Host. The whole name is selected, so the underscore is not among
    // the default separators.
    doubleClick(8);
    EXPECT_EQ(Marked(), "(setq ^QUVR_Host| 1)");
    // Position 0 is the opening parenthesis, a separator, so only it is selected.
    doubleClick(0);
    EXPECT_EQ(Marked(), "^(|setq QUVR_Host 1)") << "a separator alone";
}

// With pmoPutExtraSpaces, a click past a line end leaves the caret at the end and counts the
// missing columns. The first typed text fills them with spaces.
TEST_F(ReriRiziViewTest, TypingBeyondALineEndPadsWithSpacesUpToTheCaret)
{
    const auto clickColumn = [this](int par, int column) {
        const QRect start = FView.PositionRect(Model().ParStartPos(par));
        // The width of the first character. The +1 below keeps the click just inside the column
        // aimed at.
        const int charWidth = FView.PositionRect(1).left() - FView.PositionRect(0).left();
        QTest::mouseClick(FView.viewport(), Qt::LeftButton, {},
                          QPoint(start.left() + column * charWidth + 1, start.center().y()));
    };
    Load("ab\ncdef");
    clickColumn(0, 5);
    // Column 5 on the two-character line "ab": the caret stays at 2 and 5 - 2 = 3 spaces are owed.
    EXPECT_EQ(FView.CaretPos(), 2);
    EXPECT_EQ(FView.ExtraSpaces(), 3);
    Send(Type("xy"));
    // The three spaces go in in front of "xy", in the same undo step.
    EXPECT_EQ(Marked(), "ab   xy|\ncdef");
    Send(Press(Qt::Key_Z, Control));
    EXPECT_EQ(Marked(), "ab|\ncdef") << "padding and text are one step";
    ExpectRunsOfAFreshScan();

    // Column 4 would owe two spaces, but Enter only breaks the line there.
    clickColumn(0, 4);
    Send(Press(Qt::Key_Return));
    EXPECT_EQ(Marked(), "ab\n|\ncdef") << "a line end is not padded";

    // Without the option the click only puts the caret at the line end. Nothing is owed and the
    // typed x joins the line directly.
    FView.SetOptions(DefaultOptions & ~pmoPutExtraSpaces);
    Load("ab\ncdef");
    clickColumn(0, 5);
    EXPECT_EQ(FView.ExtraSpaces(), 0);
    Send(Type("x"));
    EXPECT_EQ(Marked(), "abx|\ncdef");
}

// Tab inserts a tab character and the focus stays in the view.
TEST_F(ReriRiziViewTest, TabTypesATab)
{
    Load("a|b");
    Send(Press(Qt::Key_Tab));
    EXPECT_EQ(Marked(), "a\t|b") << "the focus did not move on";
}

// Ctrl+Shift+digit toggles that bookmark on the caret's paragraph, and Ctrl+digit jumps to it. The
// bookmark keeps to its line when lines are added or removed above it, including by undo. The
// gutter toggles bookmarks by mouse.
TEST_F(ReriRiziViewTest, BookmarksToggleJumpAndMoveWithTheirLines)
{
    Load("l0\nl1\nl2|\nl3");
    // The caret is on paragraph 2, "l2", so bookmark 3 goes there.
    Send(Press(Qt::Key_3, ControlShift));
    EXPECT_EQ(FView.Marks().Par(3), 2);
    Send(Press(Qt::Key_Home, Control));
    Send(Type("new"));
    Send(Press(Qt::Key_Return));
    Send(Press(Qt::Key_Return));
    // "new" shares paragraph 0 with l0. Each Return then adds a paragraph above l2, moving it from
    // 2 to 4.
    EXPECT_EQ(FView.Marks().Par(3), 4) << "two lines inserted above";
    Send(Press(Qt::Key_Home, Control));
    Send(Press(Qt::Key_3, Control));
    // The jump puts the caret at the start of the bookmarked paragraph.
    EXPECT_EQ(Marked(), "new\n\nl0\nl1\n|l2\nl3");
    // This undo takes back one of the two line ends, so the bookmark moves from 4 to 3.
    Send(Press(Qt::Key_Z, Control));
    EXPECT_EQ(FView.Marks().Par(3), 3) << "undo takes the line back out";
    // The jump first puts the caret on the bookmarked paragraph, so the toggle that follows clears
    // that bookmark. -1 means the bookmark is not set.
    Send(Press(Qt::Key_3, Control));
    Send(Press(Qt::Key_3, ControlShift));
    EXPECT_EQ(FView.Marks().Par(3), -1) << "toggled off";

    // The gutter is sized and tied to the view before the lines it shows are read.
    TPlusGutter gutter;
    gutter.resize(33, 200);
    gutter.SetEditor(&FView);
    // Saved before the click, so the second click hits the same line at the same place.
    const TPlusGutter::LineMark line = gutter.VisibleLines()[1];
    QTest::mouseClick(&gutter, Qt::LeftButton, {}, QPoint(10, line.Top + line.Height / 2));
    // The click on the gutter's second visible line sets bookmark 0 on paragraph 1. A second click
    // on the same line clears it.
    EXPECT_EQ(FView.Marks().Par(0), 1);
    EXPECT_EQ(gutter.VisibleLines()[1].Bookmarks, std::vector<int>{0});
    QTest::mouseClick(&gutter, Qt::LeftButton, {}, QPoint(10, line.Top + line.Height / 2));
    EXPECT_EQ(FView.Marks().Par(0), -1);
}

// The blink timer is the view's QTimer child. Its interval is half the application's cursor flash
// time. A flash time of 0 stops it, and so does losing focus.
TEST_F(ReriRiziViewTest, CaretBlinksAtTheCursorFlashTime)
{
    const int flashTime = QApplication::cursorFlashTime();
    QTimer* blink = FView.findChild<QTimer*>();
    ASSERT_NE(blink, nullptr);
    Load("ab|c");
    // Blinking only runs with focus, so the window has to be active and the view focused before
    // the checks.
    FView.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&FView));
    FView.setFocus();
    ASSERT_TRUE(FView.hasFocus());

    QApplication::setCursorFlashTime(800);
    // A caret move makes the timer pick up the new flash time: 800 gives an interval of 400.
    Send(Press(Qt::Key_Left));
    EXPECT_TRUE(blink->isActive());
    EXPECT_EQ(blink->interval(), 400) << "on for half the flash time, off for the other half";

    QApplication::setCursorFlashTime(0);
    Send(Press(Qt::Key_Left));
    EXPECT_FALSE(blink->isActive()) << "a flash time of 0 keeps the caret on";

    // Restored before the focus is cleared, so the global setting does not carry into later tests.
    QApplication::setCursorFlashTime(flashTime);
    FView.clearFocus();
    EXPECT_FALSE(blink->isActive());
}

// Bookmarks on paragraphs 0-4, one edit, then where each went.
struct FollowRow {
    const char* name;
    // The edit as it is handed to Bookmarks::Follow. The row's name says what it stands for.
    EditSpan span;
    // Where bookmarks 0 to 4 sit after the edit, in bookmark order.
    int after[5];
};

// Each row starts from fresh marks with bookmark i on paragraph i. Only bookmarks on paragraphs
// the edit changes move, and the later ones shift by the number of paragraphs gained or lost.
TEST(Bookmarks, FollowTheFirstCharacterOfTheirParagraph)
{
    const FollowRow rows[] = {
        {"a line end typed inside paragraph 1", {1, 2, 1, 2, 1}, {0, 1, 3, 4, 5}},
        {"a line inserted at the start of paragraph 2", {2, 0, 2, 0, 1}, {0, 1, 3, 4, 5}},
        {"paragraphs 1 and 2 joined", {1, 3, 2, 0, 0}, {0, 1, 1, 2, 3}},
        {"paragraphs 1 to 3 deleted from their starts", {1, 0, 4, 0, 0}, {0, 1, 1, 1, 1}},
        {"text typed at a paragraph start keeps it", {3, 0, 3, 0, 0}, {0, 1, 2, 3, 4}},
        {"a stretch from inside 0 to inside 2 replaced by two lines", {0, 1, 2, 1, 1}, {0, 0, 0, 2, 3}},
    };
    for (const FollowRow& row : rows) {
        SCOPED_TRACE(row.name);
        Bookmarks marks;
        for (int i = 0; i < 5; ++i)
            marks.Toggle(i, i);
        marks.Follow(row.span);
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(marks.Par(i), row.after[i]) << "bookmark " << i;
    }
}

// The keywords carry cursor ids -21, -20 and 0. Hovering over each run gives its mapped shape, and
// text outside any run gives the I-beam.
TEST_F(ReriRiziViewTest, PointerOverARunComesFromItsCursor)
{
    TKeywordList& keywords = FChain.ExtHighlighter1.Keywords();
    keywords.Clear();
    keywords.AddKeyword("hand", WholeWords, 0, 1, -21, -1, 255);
    keywords.AddKeyword("help", WholeWords, 0, 1, -20, -1, 255);
    keywords.AddKeyword("plain", WholeWords, 0, 1, 0, -1, 255);
    Load("hand help plain other");
    const auto shapeAt = [this](std::int64_t position) {
        const QPoint point = FView.PositionRect(position).center() + QPoint(2, 0);
        // A move with no button pressed stands in for hovering, so the view sets the viewport's
        // pointer.
        QMouseEvent move(QEvent::MouseMove, point, FView.viewport()->mapToGlobal(point), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(FView.viewport(), &move);
        return FView.viewport()->cursor().shape();
    };
    // In "hand help plain other", positions 1, 6, 11 and 17 fall in hand, help, plain and other.
    EXPECT_EQ(shapeAt(1), Qt::PointingHandCursor);
    EXPECT_EQ(shapeAt(6), Qt::WhatsThisCursor);
    EXPECT_EQ(shapeAt(11), Qt::IBeamCursor) << "Cursor 0 keeps the I-beam";
    EXPECT_EQ(shapeAt(17), Qt::IBeamCursor) << "no run";
    // Position 0 is the first character of "hand", so the run starts there.
    EXPECT_EQ(shapeAt(0), Qt::PointingHandCursor);
}

// The typed character is not in the code page. The model keeps a "?" in its place, so keywords
// match it as "?", while the view shows it as typed. The view keeps it beside the text through
// edits, undo and redo.
TEST_F(ReriRiziViewTest, CharactersOutsideTheCodePageShowAsTypedAndMatchAsQuestionMarks)
{
    // This keyword can only match if the unknown character is stored as "?".
    FChain.ExtHighlighter1.Keywords().AddKeyword("a?b", 0, 0, 1, 0, -1, 255);
    Load("(|)");
    Send(Type("a\xCE\xA9"));
    Send(Type("b"));
    EXPECT_EQ(Marked(), "(a?b|)");
    EXPECT_EQ(FView.ShownText(0, Model().TextLength()), QStringLiteral("(a\u03A9b)"));
    const TParagraph& par = *Model().ItemPtr(0);
    // UpperBound(1) - 1 is the run covering position 1, the "a". The keyword gave it foreground
    // 255.
    EXPECT_EQ(par.GetRuns().Get(par.GetRuns().UpperBound(1) - 1).Foreground, 255) << "matches as \"?\"";

    // Shown as typed: the omega takes its own width, not that of "?".
    const QString omega = QStringLiteral("\u03A9");
    const QFontMetricsF metrics(FView.font());
    // Positions 2 and 3 bracket the unknown character, so this is its shown width.
    const int width = FView.PositionRect(3).left() - FView.PositionRect(2).left();
    EXPECT_NEAR(width, metrics.horizontalAdvance(omega), 1);

    Send(Press(Qt::Key_Home));
    Send(Type("xy"));
    // "xy" typed at the line start moves it from position 2 to position 4.
    EXPECT_EQ(FView.ForeignCharAt(4), U'\u03A9') << "moved along by the edit in front";
    EXPECT_FALSE(FView.ForeignCharAt(2));
    // Home was a caret move, so two undos take out "xy" and then the single typing step that
    // entered a, the character and b.
    Send(Press(Qt::Key_Z, Control));
    Send(Press(Qt::Key_Z, Control));
    EXPECT_EQ(Marked(), "(|)");
    EXPECT_FALSE(FView.ForeignCharAt(2));
    // One redo brings back the typing step with the character, but not "xy".
    Send(Press(Qt::Key_Y, Control));
    EXPECT_EQ(FView.ShownText(0, Model().TextLength()), QStringLiteral("(a\u03A9b)")) << "redo brings it back";
    // The caret ends after "b". Left and Delete remove the b, and Backspace then removes the
    // character with its "?".
    Send(Press(Qt::Key_Left));
    Send(Press(Qt::Key_Delete));
    EXPECT_EQ(FView.ShownText(0, Model().TextLength()), QStringLiteral("(a\u03A9)"));
    Send(Press(Qt::Key_Backspace));
    EXPECT_FALSE(FView.ForeignCharAt(2)) << "deleted with its question mark";
    Send(Press(Qt::Key_Z, Control));
    EXPECT_EQ(FView.ForeignCharAt(2), U'\u03A9') << "undo of the deletion brings it back";
}

// A text read from a UTF-8 file: what the code page lacks is "?" for matching and kept beside the text,
// through typing in front of it, deleting it, and undoing both.
TEST_F(ReriRiziViewTest, CharactersReadFromAFileStayThroughEditsAndUndo)
{
    // Read through DecodeText, this gives the model its text with "?" in place of what the active
    // code page lacks. Foreign holds the characters themselves.
    const std::string utf8 = "(\"\xE6\x97\xA5\xE6\x9C\xAC\")\nGr\xC3\xBC\xC3\x9F" "e \xCE\xA9";
    DecodedText decoded = DecodeText(utf8, TextEncoding{}, CodePage::Active(), "test");
    // The text is set after Load, and the model is handed to the view again, before the foreign
    // characters are.
    Load("");
    Model().SetText(decoded.Text(utf8));
    FView.SetModel(&Model());
    FView.SetForeignChars(std::move(decoded.Foreign));
    // The view shows line ends as CR LF, while the model below keeps a single line end.
    const QString original = QStringLiteral("(\"\u65E5\u672C\")\r\nGr\u00FC\u00DFe \u03A9");
    EXPECT_EQ(Model().TextRange(0, Model().TextLength()), "(\"??\")\nGr\xFC\xDF" "e ?");
    EXPECT_EQ(FView.ShownText(0, Model().TextLength()), original);

    // Position 1 is just after the opening parenthesis, in front of the quote.
    FView.SetCaretPos(1);
    Send(Type("x\xD0\xAF"));
    EXPECT_EQ(FView.ShownText(0, 8), QStringLiteral("(x\u042F\"\u65E5\u672C\")")) << "typed in front: moved along";
    // The two Deletes remove the quote and the first of the two characters after it, which leaves
    // its neighbour in place.
    Send(Press(Qt::Key_Delete));
    Send(Press(Qt::Key_Delete));
    EXPECT_EQ(FView.ShownText(0, 6), QStringLiteral("(x\u042F\u672C\")")) << "deleted with its question mark";
    const QString edited = FView.ShownText(0, Model().TextLength());
    // Four undos reach the text as read. An undo with nothing left changes nothing, as an earlier
    // test checks.
    for (int i = 0; i < 4; ++i)
        Send(Press(Qt::Key_Z, Control));
    EXPECT_EQ(FView.ShownText(0, Model().TextLength()), original) << "undo brings back what was read";
    for (int i = 0; i < 4; ++i)
        Send(Press(Qt::Key_Y, Control));
    EXPECT_EQ(FView.ShownText(0, Model().TextLength()), edited) << "redo";
    // The last line's character is still at the very end after every edit above it.
    EXPECT_EQ(FView.ForeignCharAt(Model().TextLength() - 1), U'\u03A9') << "the last line followed every edit";
}

struct PointerRow {
    int id;
    Qt::CursorShape shape;
};

// Each standard pointer id maps to one Qt shape. Ids 0 and -4 give the I-beam, -1 gives a blank
// pointer, and ids outside the table, such as -23 and 5, fall back to the I-beam.
TEST(PointerShape, StandardPointersMapToTheNearestQtShape)
{
    const PointerRow rows[] = {
        {0, Qt::IBeamCursor},         {-2, Qt::ArrowCursor},        {-3, Qt::CrossCursor},
        {-4, Qt::IBeamCursor},        {-6, Qt::SizeBDiagCursor},    {-7, Qt::SizeVerCursor},
        {-8, Qt::SizeFDiagCursor},    {-9, Qt::SizeHorCursor},      {-10, Qt::UpArrowCursor},
        {-11, Qt::WaitCursor},        {-12, Qt::DragMoveCursor},    {-13, Qt::ForbiddenCursor},
        {-14, Qt::SplitHCursor},      {-15, Qt::SplitVCursor},      {-16, Qt::DragCopyCursor},
        {-17, Qt::WaitCursor},        {-18, Qt::ForbiddenCursor},   {-19, Qt::BusyCursor},
        {-20, Qt::WhatsThisCursor},   {-21, Qt::PointingHandCursor}, {-22, Qt::SizeAllCursor},
        {-1, Qt::BlankCursor},        {-23, Qt::IBeamCursor},       {5, Qt::IBeamCursor},
    };
    for (const PointerRow& row : rows)
        EXPECT_EQ(PointerShape(row.id), row.shape) << row.id;
}

// Apart from id 0 and crIBeam, every pointer in StandardCursors must map to a shape other than the
// I-beam. That way no entry silently falls back to the I-beam.
TEST(PointerShape, EveryPointerThePointerBoxOffersHasAShape)
{
    for (const TCursorName& cursor : StandardCursors()) {
        if (cursor.Id == 0 || cursor.Name == "crIBeam")
            continue;
        EXPECT_NE(PointerShape(cursor.Id), Qt::IBeamCursor) << cursor.Name;
    }
}

} // namespace
} // namespace Lexigraf
