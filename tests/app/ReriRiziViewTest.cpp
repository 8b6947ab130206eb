// ReriRiziViewTest.cpp - the editor view: keys and mouse edit the model exactly, runs match a fresh scan,
// paint shows the runs, scrolling follows the caret, and the model hook is given back.
#include <gtest/gtest.h>

#include <algorithm>

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/ReriRiziView.h"
#include "tests/app/ViewFixture.h"
#include "editor/PlusNavigator.h"
#include "editor/ReriRizi.h"
#include "editor/RunCompare.h"
#include "highlight/MainChain.h"
#include "platform/Exceptions.h"
#include "tests/app/CannedDialogs.h"

namespace Lexigraf {
namespace {

// One row of the key table: before and after are marked texts in which '|' is the caret and '^'
// the other end of the selection, as the rows read; for example "(^abc| d)" with "setq" typed
// gives "(setq| d)", so the span from '^' to '|' is replaced.
struct EditRow {
    const char* name;
    const char* before;
    std::vector<Key> keys;
    const char* after;
};

// Each row loads its text, sends its keys in order and then checks two things: the marked text,
// and that the runs the view's edits left behind equal those of a scan from nothing. The second
// check is what catches an incremental rescan that stops too early after a paragraph split or
// join.
TEST_F(ReriRiziViewTest, KeysEditTheModelAndLeaveTheRunsOfAFreshScan)
{
    // Held in short names so that the rows with modifiers stay on a line or two.
    const Qt::KeyboardModifiers shift = Qt::ShiftModifier;
    const Qt::KeyboardModifiers control = Qt::ControlModifier;
    // Worked example for the Down row: the caret is at column 3 of "abcdef"; the first Down lands
    // at the end of "xy" because that paragraph is shorter; the second Down returns to column 3 of
    // "abcdefgh", so "!" goes after "abc". In the shift-selection row, the paragraph end counts as
    // one position: three Shift+Right select "b", the end and "c".
    const EditRow rows[] = {
        {"typing completes a keyword", "(se|q x)", {Type("t")}, "(set|q x)"},
        {"typing opens a comment", "(a b)|\n(c)", {Type(" ;x")}, "(a b) ;x|\n(c)"},
        {"Enter splits a paragraph", "(setq a|b)", {Press(Qt::Key_Return)}, "(setq a\n|b)"},
        {"Enter inside a stretch across paragraph ends",
         "Test1 x|y\nz Test2 w",
         {Press(Qt::Key_Return)},
         "Test1 x\n|y\nz Test2 w"},
        {"Backspace at a paragraph start joins", "(a ;c\n|b)", {Press(Qt::Key_Backspace)}, "(a ;c|b)"},
        {"Delete at a paragraph end joins", "(a ;c|\nb)", {Press(Qt::Key_Delete)}, "(a ;c|b)"},
        {"Backspace deletes the byte before", "(setqq| a)", {Press(Qt::Key_Backspace)}, "(setq| a)"},
        {"Delete deletes the byte after", "(|(setq a)", {Press(Qt::Key_Delete)}, "(|setq a)"},
        {"Backspace at the text start changes nothing", "|(a)", {Press(Qt::Key_Backspace)}, "|(a)"},
        {"Delete at the text end changes nothing", "(a)|", {Press(Qt::Key_Delete)}, "(a)|"},
        {"typing replaces the selection", "(^abc| d)", {Type("setq")}, "(setq| d)"},
        {"shift-selection across a paragraph end, then Delete",
         "(a|b\ncd)",
         {Press(Qt::Key_Right, shift), Press(Qt::Key_Right, shift), Press(Qt::Key_Right, shift), Press(Qt::Key_Delete)},
         "(a|d)"},
        {"Backspace deletes a selection made leftwards",
         "(abcd|)",
         {Press(Qt::Key_Left, shift), Press(Qt::Key_Left, shift), Press(Qt::Key_Backspace)},
         "(ab|)"},
        {"Enter replaces the selection", "(a^bc|d)", {Press(Qt::Key_Return)}, "(a\n|d)"},
        {"Ctrl+A then typing replaces everything", "ab\ncd|", {Press(Qt::Key_A, control), Type("x")}, "x|"},
        {"a euro sign becomes byte 0x80", "a|b", {Type("\xE2\x82\xAC")}, "a\x80|b"},
        {"a character without a code-page byte is a question mark in the text", "a|b", {Type("\xCE\xA9")}, "a?|b"},
        {"Down keeps the column across a short paragraph",
         "abc|def\nxy\nabcdefgh",
         {Press(Qt::Key_Down), Press(Qt::Key_Down), Type("!")},
         "abcdef\nxy\nabc!|defgh"},
        {"Up keeps the column", "abcdef\nabc|def", {Press(Qt::Key_Up), Type("!")}, "abc!|def\nabcdef"},
        {"Home and End", "ab|cd\nef", {Press(Qt::Key_End), Type("1"), Press(Qt::Key_Home), Type("2")}, "2|abcd1\nef"},
        {"Ctrl+Home and Ctrl+End",
         "ab\nc|d\nef",
         {Press(Qt::Key_End, control), Type("1"), Press(Qt::Key_Home, control), Type("2")},
         "2|ab\ncd\nef1"},
        {"Left crosses a paragraph end", "ab\n|cd", {Press(Qt::Key_Left), Type("x")}, "abx|\ncd"},
        {"Left ends a selection at its start", "a^bc|d", {Press(Qt::Key_Left), Type("x")}, "ax|bcd"},
        {"Right ends a selection at its end", "a|bc^d", {Press(Qt::Key_Right), Type("x")}, "abcx|d"},
        {"Shift+Home selects to the paragraph start", "ab\ncd|ef", {Press(Qt::Key_Home, shift), Type("x")}, "ab\nx|ef"},
        {"Shift+Down selects to the same column below",
         "a|bc\ndef",
         {Press(Qt::Key_Down, shift), Press(Qt::Key_Delete)},
         "a|ef"},
    };
    // Rows share the fixture's view and model; each row begins with Load, so a row's before text
    // and marks are set before its keys are sent.
    for (const EditRow& row : rows) {
        // Tags every failure in this iteration with the row's name.
        SCOPED_TRACE(row.name);
        Load(row.before);
        for (const Key& key : row.keys)
            Send(key);
        // Only the final state is compared; intermediate states after each key are not checked.
        EXPECT_EQ(Marked(), row.after);
        ExpectRunsOfAFreshScan();
    }
}

// A selection that crosses a paragraph end is copied with CR LF in its place, and byte 0x80 is
// copied as U+20AC. Cutting removes the selection, and pasting the same clipboard rebuilds the
// original text.
TEST_F(ReriRiziViewTest, ClipboardCarriesCodePageTextWithCrLfBetweenParagraphs)
{
    QClipboard& clipboard = *QGuiApplication::clipboard();
    // The anchor sits after "(a " and the caret before "d", so the selection is "b)", the
    // paragraph end, "(c" and byte 0x80.
    Load("(a ^b)\n(c\x80|d)");
    QTest::keyClick(&FView, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(clipboard.text(), QStringLiteral("b)\r\n(c\u20AC"));
    EXPECT_EQ(Marked(), "(a ^b)\n(c\x80|d)") << "copying leaves the text";

    // After the cut the caret sits where the selection began. The paste that follows leaves the
    // caret after the inserted text, which is why the caret returns to just before "d".
    QTest::keyClick(&FView, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(Marked(), "(a |d)");
    QTest::keyClick(&FView, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Marked(), "(a b)\n(c\x80|d)");
    ExpectRunsOfAFreshScan();

    // Every line-end form splits; a character without a byte is kept beside its "?".
    clipboard.setText(QStringLiteral("x\ry\r\nz\n\u03A9\u0160"));
    // The pasted text uses CR, CR LF and LF, and each of them becomes one paragraph end. U+03A9
    // has no byte and becomes "?", while U+0160 is stored as byte 0x8A, as the expectation shows.
    Load("(a|)");
    QTest::keyClick(&FView, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Marked(), "(ax\ny\nz\n?\x8A|)");
    ExpectRunsOfAFreshScan();
    // Select all and copy: the clipboard receives U+03A9 where the text holds "?". This proves
    // that the character kept at paste time survives a copy, and the paragraph ends come back as
    // CR LF.
    QTest::keyClick(&FView, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(&FView, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(clipboard.text(), QStringLiteral("(ax\r\ny\r\nz\r\n\u03A9\u0160)"));
}

// A commit string with no preedit is sent as a single input-method event. In "(caf" plus the
// commit, position 4 holds byte 0xE9 and position 5 the "?", and ForeignCharAt(5) still returns
// the original character.
TEST_F(ReriRiziViewTest, ComposedCharactersArriveThroughTheInputMethod)
{
    Load("(caf|)");
    // The view has to answer ImEnabled with true, or the platform's input method would not deliver
    // commits to it.
    EXPECT_TRUE(FView.inputMethodQuery(Qt::ImEnabled).toBool());
    QInputMethodEvent compose;
    compose.setCommitString(QStringLiteral("\u00E9\u03A9"));
    QApplication::sendEvent(&FView, &compose);
    EXPECT_EQ(Marked(), "(caf\xE9?|)") << "a character without a code-page byte is a question mark";
    EXPECT_EQ(FView.ForeignCharAt(5), U'\u03A9');
    ExpectRunsOfAFreshScan();
}

// In "(setq a 1)\n\t(b)\n", position 10 is the end of the first paragraph, 11 is the tab, 12 the
// "(" after it, 15 the end of the second paragraph and 16 the empty last paragraph, which is also
// the text end. Clicking each position's centre must put the caret exactly there with nothing
// selected.
TEST_F(ReriRiziViewTest, MouseClickPlacesTheCaretAndDragSelects)
{
    Load("(setq a 1)\n\t(b)\n");
    const std::int64_t places[] = {0, 3, 10, 11, 12, 15, 16};
    for (const std::int64_t place : places) {
        SCOPED_TRACE(place);
        QTest::mouseClick(FView.viewport(), Qt::LeftButton, {}, FView.PositionRect(place).center());
        EXPECT_EQ(FView.CaretPos(), place);
        EXPECT_FALSE(FView.HasSelection());
    }
    // Clicks outside the text are clamped. A click right of the first line goes to its end,
    // position 10; a click below the last paragraph goes to the text end, position 16.
    const QRect first = FView.PositionRect(0);
    QTest::mouseClick(FView.viewport(), Qt::LeftButton, {}, QPoint(FView.viewport()->width() - 2, first.center().y()));
    EXPECT_EQ(FView.CaretPos(), 10) << "right of a paragraph's end";
    QTest::mouseClick(FView.viewport(), Qt::LeftButton, {}, QPoint(first.left(), FView.viewport()->height() - 2));
    EXPECT_EQ(FView.CaretPos(), 16) << "below the last paragraph";

    // The plain click sets both ends to 2. The shift-click then moves only the caret, so the
    // anchor stays at 2 and the selection runs to 5.
    QTest::mouseClick(FView.viewport(), Qt::LeftButton, {}, FView.PositionRect(2).center());
    QTest::mouseClick(FView.viewport(), Qt::LeftButton, Qt::ShiftModifier, FView.PositionRect(5).center());
    EXPECT_EQ(FView.AnchorPos(), 2);
    EXPECT_EQ(FView.CaretPos(), 5);

    // The move event has button NoButton and buttons LeftButton, as Qt reports a move while the
    // button is held. The selection from 2 to 13 crosses the paragraph end, so SelectedText reads
    // "etq a 1)", then CR LF, then the tab and "(".
    QTest::mousePress(FView.viewport(), Qt::LeftButton, {}, FView.PositionRect(2).center());
    const QPoint to = FView.PositionRect(13).center();
    QMouseEvent move(QEvent::MouseMove, to, FView.viewport()->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(FView.viewport(), &move);
    QTest::mouseRelease(FView.viewport(), Qt::LeftButton, {}, to);
    EXPECT_EQ(FView.AnchorPos(), 2);
    EXPECT_EQ(FView.CaretPos(), 13);
    EXPECT_EQ(FView.SelectedText(), "etq a 1)\r\n\t(");
}

// A tab advances to the next multiple of eight columns, checked to within one pixel. For "abc\tx",
// the tab starts at column 3 and the "x" at position 4 lands at column 8. For "12345678\tx", a tab
// that starts on a stop still moves a full eight columns, to 16.
TEST_F(ReriRiziViewTest, TabsReachTheNextMultipleOfEightColumns)
{
    struct TabRow {
        const char* name;
        const char* text;
        int afterTab;
        int column;
    };
    const TabRow rows[] = {
        {"tab first", "\tx", 1, 8},
        {"tab after three columns", "abc\tx", 4, 8},
        {"tab on a tab stop", "12345678\tx", 9, 16},
        {"two tabs", "a\t\tx", 3, 16},
    };
    Load("0123456789");
    // One column's width is averaged over ten digits, so rounding in a single glyph's width does
    // not skew the expected offsets.
    const double column = (FView.PositionRect(10).left() - FView.PositionRect(0).left()) / 10.0;
    for (const TabRow& row : rows) {
        SCOPED_TRACE(row.name);
        Load(row.text);
        EXPECT_NEAR(FView.PositionRect(row.afterTab).left() - FView.PositionRect(0).left(), row.column * column, 1.0);
    }
}

// The text has 1000 short paragraphs plus the empty one after the final newline, which makes 1001
// paragraphs. Paragraph 500 repeats a form 40 times so that it is wider than the viewport.
TEST_F(ReriRiziViewTest, ScrollBarsFollowTheTextAndTheCaretStaysInView)
{
    constexpr int Pars = 1000;
    constexpr int LongPar = 500;
    std::string text;
    for (int i = 0; i < Pars; ++i) {
        if (i == LongPar)
            text += Repeat("(setq a 1) ", 40);
        else
            text.append("(sleep ").append(std::to_string(i)).append(")");
        text += '\n';
    }
    Load(text);
    // Integer division counts only lines that fit completely; a partly shown last line is not
    // included.
    const int fullLines = FView.viewport()->height() / FView.LineHeight();
    const QScrollBar& vertical = *FView.verticalScrollBar();
    const QScrollBar& horizontal = *FView.horizontalScrollBar();
    ASSERT_EQ(Model().ParCount(), Pars + 1);
    // The vertical range is in paragraphs: the maximum is the paragraph count less the full lines.
    // With 20 full lines, that is 1001 - 20 = 981.
    EXPECT_EQ(vertical.maximum(), Pars + 1 - fullLines);

    // Maps the caret's text position to its paragraph index through the model; the offset within
    // the paragraph is not used.
    const auto caretPar = [this] {
        int index = 0;
        int offset = 0;
        Model().PositionToPar(FView.CaretPos(), index, offset);
        return index;
    };
    // The caret counts as shown when its paragraph lies within the fullLines window starting at
    // FirstVisiblePar, and its rectangle's left edge is inside the viewport's width.
    const auto expectCaretShown = [&] {
        EXPECT_GE(caretPar(), FView.FirstVisiblePar());
        EXPECT_LT(caretPar(), FView.FirstVisiblePar() + fullLines);
        const QRect caret = FView.PositionRect(FView.CaretPos());
        EXPECT_GE(caret.left(), 0);
        EXPECT_LT(caret.left(), FView.viewport()->width());
    };

    (void)Render(FView);
    // The paint and any queued events are run before the horizontal range is read.
    QCoreApplication::processEvents();
    EXPECT_EQ(horizontal.maximum(), 0) << "the paragraphs shown fit";

    // A page is fullLines paragraphs. PageDown from paragraph 0 puts the caret at paragraph
    // fullLines, and the first visible paragraph moves by the same amount.
    QTest::keyClick(&FView, Qt::Key_PageDown);
    EXPECT_EQ(caretPar(), fullLines);
    EXPECT_EQ(FView.FirstVisiblePar(), fullLines) << "a page moves the view with the caret";
    QTest::keyClick(&FView, Qt::Key_PageUp);
    EXPECT_EQ(caretPar(), 0);
    EXPECT_EQ(FView.FirstVisiblePar(), 0);

    // Ctrl+End goes to the empty last paragraph at the text end. The view scrolls to the vertical
    // maximum, so the caret is on the last full line.
    QTest::keyClick(&FView, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(FView.CaretPos(), Model().TextLength());
    EXPECT_EQ(FView.FirstVisiblePar(), vertical.maximum());
    expectCaretShown();

    // SetCaretPos moves the caret with no key event. End then takes the caret to the far right of
    // the wide paragraph, which must both widen the horizontal range and scroll it.
    FView.SetCaretPos(Model().ParStartPos(LongPar));
    QTest::keyClick(&FView, Qt::Key_End);
    EXPECT_GT(horizontal.maximum(), 0) << "the long paragraph widens the range";
    EXPECT_GT(horizontal.value(), 0);
    expectCaretShown();
    QTest::keyClick(&FView, Qt::Key_Home);
    EXPECT_EQ(horizontal.value(), 0);

    QTest::keyClick(&FView, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(FView.FirstVisiblePar(), 0);
    // Return at the text start adds one paragraph, so the maximum grows by one, to 1002 less the
    // full lines.
    QTest::keyClick(&FView, Qt::Key_Return);
    EXPECT_EQ(vertical.maximum(), Pars + 2 - fullLines) << "an edit's new paragraph extends the range";
}

// One text to paint. scrolledToEnd moves the vertical bar to its maximum before the paint.
struct RenderRow {
    const char* name;
    std::string text;
    bool scrolledToEnd;
};

// For each text, a paint must scan at least through the last paragraph it shows, but at most 512
// paragraphs past it, capped at the paragraph count. Any non-empty text must paint dark pixels,
// and when the text end is in view a red end mark must appear.
TEST_F(ReriRiziViewTest, RendersAnyTextScanningOnlyUpToWhatItShows)
{
    // The bytes 0x80 to 0x9F make up two paragraphs; their paint is only checked for dark pixels.
    std::string highBytes;
    for (int byte = 0x80; byte <= 0x9F; ++byte)
        highBytes += static_cast<char>(byte);
    // Each repeat ends with a newline, so the text has 20,001 paragraphs. That is far beyond the
    // 512 past the view that a paint may scan, so a full scan on paint would fail the upper bound.
    const std::string many = Repeat("setq a 1 ; x\n", 20000);
    const RenderRow rows[] = {
        {"empty text", "", false},
        {"20,000 paragraphs at the top", many, false},
        {"20,000 paragraphs scrolled to the end", many, true},
        {"bytes 0x80 to 0x9F", highBytes + "\n" + highBytes, false},
    };
    // The tests allow for antialiased edges: red means strong red with weak green and blue, and
    // dark means lightness below 100.
    const auto isRed = [](QColor pixel) { return pixel.red() > 200 && pixel.green() < 60 && pixel.blue() < 60; };
    const auto isDark = [](QColor pixel) { return pixel.lightness() < 100; };
    for (const RenderRow& row : rows) {
        SCOPED_TRACE(row.name);
        Model().SetText(row.text);
        if (row.scrolledToEnd)
            FView.verticalScrollBar()->setValue(FView.verticalScrollBar()->maximum());
        const QImage image = Render(FView);
        const int shownEnd = FView.FirstVisiblePar() + FView.VisibleParCount();
        // Example: at the top, with about 20 paragraphs shown, the scanned count must lie between
        // 20 and 532.
        EXPECT_GE(Model().ScannedCount(), shownEnd) << "a paint scans up to the last paragraph it shows";
        // and lazily: a whole-text scan keeps runs a block of paragraphs (at most 512) at a time.
        EXPECT_LE(Model().ScannedCount(), std::min(Model().ParCount(), shownEnd + 512));
        if (!row.text.empty()) {
            EXPECT_GT(CountPixels(image, image.rect(), isDark), 0);
        }
        // This holds only for the empty text and for the scrolled-to-end row of 20,001 paragraphs.
        // The 0x80 row also qualifies if both of its paragraphs fit in the view.
        if (shownEnd == Model().ParCount()) {
            // The end position's rectangle is widened by one line height to the right, because the
            // mark is drawn after the last position.
            const QRect end = FView.PositionRect(Model().TextLength());
            EXPECT_GT(CountPixels(image, end.adjusted(0, 0, FView.LineHeight(), 0), isRed), 0) << "end-of-text mark";
        }
    }
}

// The text "(setq a 1) ; note" is painted once. Each row names a span of positions, a colour that
// must appear in its cells and a colour that must not. For example, positions 1 to 5 hold "setq"
// and must show blue and no red.
TEST_F(ReriRiziViewTest, PaintsEachRunInItsColours)
{
    Load("(setq a 1) ; note");
    const QImage image = Render(FView);
    struct ColourRow {
        const char* name;
        std::int64_t from;
        std::int64_t to;
        QColor shown;
        QColor absent;
    };
    const QColor red(255, 0, 0);
    const QColor blue(0, 0, 255);
    // Plain text is expected in the palette's Text colour. The comment span runs from position 11,
    // the ";", to 17, the text end.
    const ColourRow rows[] = {
        {"parenthesis", 0, 1, red, blue},
        {"keyword", 1, 5, blue, red},
        {"plain text", 6, 7, FView.palette().color(QPalette::Text), blue},
        {"comment", 11, 17, QColor(0x40, 0x80, 0x80), red},
    };
    for (const ColourRow& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_GT(CountPixels(image, Cells(row.from, row.to), Exactly(row.shown)), 0);
        EXPECT_EQ(CountPixels(image, Cells(row.from, row.to), Exactly(row.absent)), 0);
    }
}

// One style under test for the keyword "word". shown must appear in its cells; fillsCells requires
// it over more than half of their area; an invalid absent colour skips the absence check.
struct LookRow {
    const char* name;
    std::uint8_t style;
    TColor background;
    TColor foreground;
    QColor shown;    // present in the word's cells
    bool fillsCells; // in at least half of them
    QColor absent;   // invalid: no check
};

// The palette's text, highlight and highlighted-text colours differ from every colour the rows
// expect, so the colour found tells which rule applied. The rows show that a TColor value 0xFFFF00
// paints as cyan and 0x00FF00 as green, so the low byte is taken as red.
TEST_F(ReriRiziViewTest, StyleBitsAndColourValuesShowAsTheEditorDefinesThem)
{
    QPalette palette = FView.palette();
    palette.setColor(QPalette::Text, QColor(128, 0, 128));
    palette.setColor(QPalette::Highlight, QColor(10, 20, 200));
    palette.setColor(QPalette::HighlightedText, QColor(250, 250, 0));
    FView.setPalette(palette);
    const QColor text(128, 0, 128);
    const QColor black(0, 0, 0);
    const QColor green(0, 255, 0);
    const QColor cyan(0, 255, 255);
    // The highlight row gives both colours, but the cells show the palette's Highlight colour.
    // "Both colours 0" shows the default text colour with no black, while a foreground of 0 beside
    // clDefault shows black.
    const LookRow rows[] = {
        {"foreground", 0, clNone, 0x00FF00, green, false, text},
        {"background", 0, 0xFFFF00, clNone, cyan, true, {}},
        {"highlight bit uses the system colours", Highlight, 0xFFFF00, 0x00FF00, QColor(10, 20, 200), true, cyan},
        {"both colours 0 mean none", 0, 0, 0, text, false, black},
        {"foreground 0 alone is black", 0, clDefault, 0, black, false, text},
        {"-1 and 0x1FFFFFFF mean none", 0, clDefault, clNone, text, false, black},
    };
    for (const LookRow& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row clears the keyword list and adds only "word". The start-stop keys are cleared
        // too, so that no section colours the line around it.
        TExtKeywordList& keywords = FChain.ExtHighlighter1.Keywords();
        keywords.Clear();
        (void)keywords.AddExtKeyword("word", 0, row.style, 1, 0, 0, 0, row.background, row.foreground);
        FChain.ExtHighlighter1.StartStopKeys().Clear();
        Load("x word x");
        const QImage image = Render(FView);
        const QRect cells = Cells(2, 6);
        const int shown = CountPixels(image, cells, Exactly(row.shown));
        // The threshold is more than half the cells' area for a background fill. For a foreground,
        // any single pixel is enough.
        EXPECT_GT(shown, row.fillsCells ? cells.width() * cells.height() / 2 : 0);
        if (row.absent.isValid()) {
            EXPECT_EQ(CountPixels(image, cells, Exactly(row.absent)), 0);
        }
    }

    // The alternate font is proportional and smaller: the word no longer spans four monospace cells.
    const int plainWidth = Cells(2, 6).width();
    // AltFont with no colours, and an 11-pixel proportional font, change the width of positions 2
    // to 6 from their monospace width. A click at position 5's centre must still hit 5, so
    // hit-testing uses the same widths as painting.
    FChain.ExtHighlighter1.Keywords().Clear();
    (void)FChain.ExtHighlighter1.Keywords().AddExtKeyword("word", 0, AltFont, 1, 0, 0, 0, clNone, clNone);
    QFont alt(QStringLiteral("DejaVu Sans"));
    alt.setPixelSize(11);
    FView.SetAltFont(alt);
    Load("x word x");
    (void)Render(FView);
    EXPECT_NE(Cells(2, 6).width(), plainWidth);
    QTest::mouseClick(FView.viewport(), Qt::LeftButton, {}, FView.PositionRect(5).center());
    EXPECT_EQ(FView.CaretPos(), 5) << "clicks follow the alternate font's widths";
}

// The model's OnRunsChanged hook is set only while a view holds that model. SetModel clears it on
// the old model before setting it on the new one, the destructor clears it, and SetModel(nullptr)
// clears it and leaves nothing visible.
TEST(ReriRiziViewModel, GivesTheModelHookBackWhenDetachedReplacedOrDestroyed)
{
    MainChain first;
    MainChain second;
    {
        TReriRiziView view;
        view.SetModel(&first.ReriRizi1);
        EXPECT_TRUE(first.ReriRizi1.OnRunsChanged);
        view.SetModel(&second.ReriRizi1);
        EXPECT_FALSE(first.ReriRizi1.OnRunsChanged);
        EXPECT_TRUE(second.ReriRizi1.OnRunsChanged);
    }
    // The view's scope has ended, so the second model's hook must already be empty.
    EXPECT_FALSE(second.ReriRizi1.OnRunsChanged);
    second.ReriRizi1.SetText("(a)\n(b)"); // would reach the destroyed view

    TReriRiziView view;
    view.SetModel(&first.ReriRizi1);
    // With no model, VisibleParCount is 0.
    view.SetModel(nullptr);
    EXPECT_FALSE(first.ReriRizi1.OnRunsChanged);
    EXPECT_EQ(view.VisibleParCount(), 0);
}

// Edits made through the model, not through the view, must still emit ViewChanged and update the
// scroll range. The caret must also stay inside the text when the text shrinks.
TEST_F(ReriRiziViewTest, FollowsChangesMadeToTheModelElsewhere)
{
    Load("(a)\n(b)|");
    const QSignalSpy changed(&FView, &TReriRiziView::ViewChanged);
    // Fifty "\n(c)" pieces make 52 paragraphs. The vertical maximum is again the paragraph count
    // less the full lines.
    Model().InsertText(Model().TextLength(), Repeat("\n(c)", 50));
    EXPECT_GT(changed.count(), 0) << "the gutter hears of it";
    EXPECT_EQ(FView.verticalScrollBar()->maximum(),
              Model().ParCount() - FView.viewport()->height() / FView.LineHeight());

    // The caret was at 7, the end of "(a)\n(b)". SetText("x") leaves a text of length 1, so the
    // caret is clamped to 1 and the single paragraph needs no scroll range.
    Model().SetText("x");
    EXPECT_EQ(FView.CaretPos(), 1) << "the caret stays inside the text";
    EXPECT_EQ(FView.verticalScrollBar()->maximum(), 0);
}

// Raises on a paragraph holding '!'.
class FailingHighlighter : public TPlusHighlighter {
public:
    // Looks only at the paragraph where startNav stands. It throws if that paragraph holds '!' and
    // otherwise records no keywords.
    void ScanKeywords(TPlusNavigator& startNav, TPlusNavigator& /*stopNav*/, int /*keywordBase*/) override
    {
        if (startNav.Paragraph()->Text().find('!') != std::string::npos)
            throw Exception("scan failed");
    }
};

// In "a\nb!\nc", paragraph 1 throws when scanned. The first paint reports the error once, and a
// second paint must not report it again. Typing '!' at position 1 turns paragraph 0 into "a!",
// whose rescan during the key handling brings a second report.
TEST(ReriRiziViewErrors, ScanErrorsAreShownOnceAndTheViewGoesOn)
{
    CannedDialogs dialogs;
    // While scope lives, the messages land in dialogs, where the test reads them.
    DialogServicesScope scope(dialogs);
    FailingHighlighter highlighter;
    TReriRizi model;
    model.SetHighlighter(&highlighter);
    model.SetText("a\nb!\nc");
    TReriRiziView view;
    view.resize(300, 200);
    view.SetModel(&model);
    view.show();

    (void)Render(view);
    // Events that the paint queued are run before the messages are counted.
    QCoreApplication::processEvents();
    EXPECT_EQ(dialogs.Messages, QStringList{QStringLiteral("scan failed")});
    (void)Render(view);
    QCoreApplication::processEvents();
    EXPECT_EQ(dialogs.Messages.size(), 1) << "paints do not raise it again";

    // An edit that runs into it again reports it from the key handler.
    view.SetCaretPos(1);
    // keyClicks sends the text as key events, so the scan runs inside the view's key handler.
    QTest::keyClicks(&view, QStringLiteral("!"));
    EXPECT_EQ(dialogs.Messages.size(), 2);
}

} // namespace
} // namespace Lexigraf
