// MainWindowTest.cpp - the main window's design values, the coloured sample text and the INI load command.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTemporaryDir>
#include <algorithm>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "app/MainWindow.h"
#include "app/PlusGutter.h"
#include "app/ReriRiziView.h"
#include "app/SampleText.h"
#include "editor/ReriRizi.h"
#include "editor/RunCompare.h"
#include "keywords/DefaultLists.h"
#include "keywords/ListFiles.h"
#include "platform/Exceptions.h"
#include "tests/app/CannedDialogs.h"

namespace Lexigraf {
namespace {

// Joins the keywords in list order with single spaces, such as "setq define". An empty list gives
// an empty string.
std::string KeywordNames(const TKeywordList& list)
{
    std::string names;
    for (int i = 0; i < list.GetCount(); ++i)
        names += (i ? " " : "") + list.Item(i).Keyword;
    return names;
}

// Writes each pair as StartKey|StopKey, joined by spaces; an empty stop key leaves a bare bar, as
// in "PEMLA|".
std::string KeyNames(const TStartStopKeyList& list)
{
    std::string names;
    for (int i = 0; i < list.Count(); ++i)
        names += (i ? " " : "") + list.ItemPtr(i)->StartKey + '|' + list.ItemPtr(i)->StopKey;
    return names;
}

// Paragraph and offset of the first paragraph that holds needle, plus shift.
struct Place {
    // Index of the paragraph in the editor.
    int Par;
    // Position in the paragraph's text where the needle starts, plus the caller's shift.
    int Offset;
};

// The shift moves into the needle: on "(setq QUVR_Host", shift 1 lands on the "s" of setq. With no
// match it records a non-fatal failure and returns paragraph 0, offset 0, so the caller goes on.
Place Find(const TReriRizi& editor, const std::string& needle, int shift = 0)
{
    for (int i = 0; i < editor.ParCount(); ++i) {
        const std::size_t at = editor.ItemPtr(i)->Text().find(needle);
        if (at != std::string::npos)
            return {i, static_cast<int>(at) + shift};
    }
    ADD_FAILURE() << "the text holds no " << needle;
    return {0, 0};
}

// The run in effect at place; scans up to its paragraph.
DynInfo RunAt(TReriRizi& editor, Place place)
{
    // Runs exist only for scanned paragraphs, so the paragraph is scanned before they are read.
    editor.EnsureScanned(place.Par);
    const TParagraph& par = *editor.ItemPtr(place.Par);
    const int next = par.GetRuns().UpperBound(place.Offset);
    // When next is 0, no run comes before the offset and the paragraph's StartState is in effect;
    // otherwise run next - 1 is taken.
    return next > 0 ? par.GetRuns().Get(next - 1) : par.StartState();
}

class MainWindowTest : public testing::Test {
protected:
    // Writes text (nullptr: nothing, the file stays missing) and returns the file's path.
    QString IniFile(const char* utf8Name, const char* text)
    {
        // The file sits in the fixture's temporary directory. A nullptr text only yields the path,
        // for a missing file or one the test writes itself.
        const QString path = QDir(FDir.path()).filePath(QString::fromUtf8(utf8Name));
        if (text) {
            QFile file(path);
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(text);
        }
        return path;
    }

    TReriRizi& Editor() { return FForm.Chain().ReriRizi1; }

    QTemporaryDir FDir;
    CannedDialogs FDialogs;
    DialogServicesScope FScope{FDialogs};
    TForm1 FForm;
};

TEST_F(MainWindowTest, WindowHasItsDesignedCaptionPlaceAndFixedSize)
{
    EXPECT_EQ(FForm.windowTitle(), QStringLiteral("Lexigraf"));
    EXPECT_EQ(FForm.pos(), QPoint(78, 136));
    EXPECT_EQ(FForm.size(), QSize(743, 471));
    // A minimum size equal to the maximum size is what keeps the window from being resized.
    EXPECT_EQ(FForm.minimumSize(), FForm.maximumSize());
}

TEST_F(MainWindowTest, ComponentsHaveTheirDesignedNamesPlacesAndCaptions)
{
    struct ComponentRow {
        const char* name;
        QWidget* widget;
        const char* caption;
        QRect bounds;
    };
    // Bounds are geometry relative to the parent, and each name must find the very widget the form
    // exposes under it.
    const ComponentRow rows[] = {
        {"ReriRizi1", FForm.ReriRizi1, nullptr, QRect(40, 2, 697, 419)},
        {"PlusGutter1", FForm.PlusGutter1, nullptr, QRect(0, 2, 33, 417)},
        {"Button1", FForm.Button1, "Load zynReriRizi INI", QRect(16, 430, 145, 31)},
        {"Button2", FForm.Button2, "KeyWordListEdit", QRect(176, 430, 105, 31)},
        {"Button3", FForm.Button3, "StartStopKeysEdit", QRect(288, 430, 105, 31)},
    };
    for (const ComponentRow& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(FForm.findChild<QWidget*>(QString::fromLatin1(row.name)), row.widget);
        EXPECT_EQ(row.widget->geometry(), row.bounds);
        // Only the buttons carry captions; qobject_cast would give nullptr for the other widgets.
        if (row.caption) {
            EXPECT_EQ(qobject_cast<QPushButton*>(row.widget)->text(), QString::fromLatin1(row.caption));
        }
    }
}

TEST_F(MainWindowTest, TabRunsFromEditorThroughTheButtons)
{
    std::vector<QWidget*> order;
    QWidget* widget = FForm.ReriRizi1;
    // The do-while records the editor before moving on, then follows the focus chain until it
    // comes back to the editor. Only widgets that accept Tab focus are kept.
    do {
        if (widget->focusPolicy() & Qt::TabFocus)
            order.push_back(widget);
        widget = widget->nextInFocusChain();
    } while (widget != FForm.ReriRizi1);
    EXPECT_EQ(order, (std::vector<QWidget*>{FForm.ReriRizi1, FForm.Button1, FForm.Button2, FForm.Button3}));
}

TEST_F(MainWindowTest, EditorShowsTheSampleMonospacedWithItsFontsAndScrollBars)
{
    const TReriRiziView& view = *FForm.ReriRizi1;
    ASSERT_EQ(view.Model(), &Editor());
    EXPECT_EQ(Editor().TextRange(0, Editor().TextLength()), std::string(SampleText()));
    EXPECT_EQ(view.font().pixelSize(), 16);
    // Whatever fonts the machine has: the columns line up in the font shown.
    const QFontMetrics shown(view.font());
    // "i", "." and "W" must share one advance; this holds only in a monospaced font, whichever
    // family the machine supplies.
    EXPECT_EQ(shown.horizontalAdvance(QLatin1Char('i')), shown.horizontalAdvance(QLatin1Char('W')))
        << QFontInfo(view.font()).family().toStdString();
    EXPECT_EQ(shown.horizontalAdvance(QLatin1Char('.')), shown.horizontalAdvance(QLatin1Char('W')));
    EXPECT_EQ(view.AltFont().family(), QStringLiteral("MS Sans Serif"));
    EXPECT_EQ(view.AltFont().pixelSize(), 11);
    EXPECT_EQ(view.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(view.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(view.viewport()->cursor().shape(), Qt::IBeamCursor);
    EXPECT_EQ(Editor().Highlighter(), &FForm.ExtHighlighter1());
    EXPECT_EQ(Editor().Keywords().GetCount(), 0) << "all highlighting comes from the highlighter";
}

struct StartColourRow {
    const char* name;
    const char* needle;
    int shift;
    std::uint8_t style;
    TColor foreground;
};
// Each row finds its needle and moves by shift. On "QUVR_Host \"relay.example\")", shift 25 is the
// closing parenthesis. On "; let the relay settle", 21 is the last letter of "settle", and on
// "default lists", 12 is the last "s".
constexpr StartColourRow StartColourRows[] = {
    {"opening parenthesis", "(setq QUVR_Host", 0, fsBold | StyleContextBits, 255},
    {"closing parenthesis", "QUVR_Host \"relay.example\")", 25, fsBold | StyleContextBits, 255},
    {"keyword", "(setq QUVR_Host", 1, StyleContextBits, 16711680},
    {"comment line start", "; session", 0, StyleContextBits, 8421440},
    {"comment line end", "default lists", 12, StyleContextBits, 8421440},
    {"comment after a form", "; let the relay settle", 21, StyleContextBits, 8421440},
};

TEST_F(MainWindowTest, SampleShowsTheDefaultColoursOnceShown)
{
    // Scanning is driven by painting: show plus grab scans every paragraph, because the whole
    // sample is on screen.
    EXPECT_EQ(Editor().ScannedCount(), 0) << "nothing scans before the first paint";
    FForm.show();
    (void)FForm.grab();
    EXPECT_EQ(Editor().ScannedCount(), Editor().ParCount()) << "the sample fits the editor";
    for (const StartColourRow& row : StartColourRows) {
        SCOPED_TRACE(row.name);
        const DynInfo run = RunAt(Editor(), Find(Editor(), row.needle, row.shift));
        EXPECT_EQ(run.Style, row.style);
        EXPECT_EQ(run.Foreground, row.foreground);
    }
    // Offset 5 on "(setq QUVR_Host" is the space after "setq", where the keyword's run must
    // already have ended.
    const Place after = Find(Editor(), "(setq QUVR_Host", 5);
    EXPECT_EQ(RunAt(Editor(), after).Style & StyleHasAttributes, 0) << "the keyword's run ends with the word";
}

TEST_F(MainWindowTest, GutterNumbersTheParagraphsBesideItAndFollowsScrolling)
{
    FForm.show();
    // The model tells its view of edits only where they change runs of scanned paragraphs.
    Editor().ScanAll();
    const int lineCount = Editor().ParCount();
    std::vector<TPlusGutter::LineMark> lines = FForm.PlusGutter1->VisibleLines();
    ASSERT_EQ(static_cast<int>(lines.size()), lineCount) << "the sample fits the editor";
    // Lines are numbered from 1 and stacked with no gap: each Top is the one before plus its
    // Height.
    for (int i = 0; i < lineCount; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(lines[i].Number, i + 1);
        EXPECT_GT(lines[i].Height, 0);
        if (i > 0) {
            EXPECT_EQ(lines[i].Top, lines[i - 1].Top + lines[i - 1].Height);
        }
    }
    EXPECT_GE(lines.front().Top, 0);
    // The first line starts inside its own height from the top, not further down the gutter.
    EXPECT_LT(lines.front().Top, lines.front().Height);
    const int firstTop = lines.front().Top;

    Editor().InsertText(Editor().TextLength(), "\n");
    lines = FForm.PlusGutter1->VisibleLines();
    ASSERT_FALSE(lines.empty());
    // Appending "\n" adds an empty last paragraph, and the gutter numbers it too.
    EXPECT_EQ(lines.back().Number, lineCount + 1) << "a last empty paragraph counts";

    std::string more;
    for (int i = 0; i < 100; ++i)
        more += "(sleep 1)\n";
    Editor().InsertText(Editor().TextLength(), more);
    // With 100 more lines the text can scroll. A scroll value of 50 must put paragraph 51 first,
    // at the same Top the first line had before scrolling.
    FForm.ReriRizi1->verticalScrollBar()->setValue(50);
    lines = FForm.PlusGutter1->VisibleLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front().Number, 51);
    EXPECT_EQ(lines.front().Top, firstTop) << "scrolling renumbers the places";
    EXPECT_EQ(static_cast<int>(lines.size()), FForm.ReriRizi1->VisibleParCount());
}

struct SampleFeatureRow {
    const char* name;
    const char* linePattern;
    int minLines;
};
// std::regex_match needs the whole line to fit the pattern. "\t\(QUVR:" for example asks for a
// tab-indented form, and minLines is the fewest lines that must match.
constexpr SampleFeatureRow SampleFeatureRows[] = {
    {"comment first", R"(^;.*)", 1},
    {"QUVR: form with comment", R"(^\t\(QUVR:[^;]*\) *;.*)", 1},
    {"PEMLA: form with comment", R"(^\t\(PEMLA:[^;]*\) *;.*)", 1},
    {"setq of QUVR_ names", R"(^\(setq QUVR_\w+ "[^"]*"\))", 2},
    {"setq of _QUVR_ names", R"(^\(setq _QUVR_\w+ "[^"]*"\))", 1},
    {"decimal argument with comment", R"(^\([\w-]+ [0-9]+\) *;.*)", 2},
    {"Test1 opens a stretch", R"(.*\bTest1\b.*)", 1},
};

TEST_F(MainWindowTest, GutterKeepsSevenDigitNumbersReadable)
{
    // IniFile with nullptr only yields the path; the block then writes 1234567 newlines, which
    // makes 1234568 paragraphs counting the empty last one.
    const QString file = IniFile("lines.txt", nullptr);
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(QByteArray(1234567, '\n'));
    }
    FForm.OpenTextFile(QFile::encodeName(file).toStdString());
    FForm.show();
    QTest::keyClick(FForm.ReriRizi1, Qt::Key_End, Qt::ControlModifier);
    (void)FForm.grab();
    ASSERT_EQ(FForm.PlusGutter1->VisibleLines().back().Number, 1234568);
    const QFont font = FForm.PlusGutter1->NumberFont();
    EXPECT_GE(QFontInfo(font).pixelSize(), 9);
    // Four pixels of the gutter's width are left over; the seven-digit number must fit in the
    // rest.
    EXPECT_LE(QFontMetrics(font).horizontalAdvance(QStringLiteral("1234568")), FForm.PlusGutter1->width() - 4)
        << "every digit shows";
    EXPECT_GE(FForm.ReriRizi1->x(), FForm.PlusGutter1->geometry().right()) << "the gutter does not cover the text";
    // QRect::right() is left + width - 1, so the designed 40 + 697 - 1 gives 736.
    EXPECT_EQ(FForm.ReriRizi1->geometry().right(), 736) << "the editor keeps its right edge";
}

TEST(SampleText, ShowsEveryKindOfDefaultListEntry)
{
    std::vector<std::string> lines;
    std::istringstream text{std::string(SampleText())};
    for (std::string line; std::getline(text, line);)
        lines.push_back(line);
    ASSERT_FALSE(lines.empty());
    // The sample must open with a comment line.
    EXPECT_EQ(lines.front().front(), ';');

    for (const SampleFeatureRow& row : SampleFeatureRows) {
        SCOPED_TRACE(row.name);
        const std::regex pattern(row.linePattern);
        int matching = 0;
        for (const std::string& line : lines)
            matching += std::regex_match(line, pattern) ? 1 : 0;
        EXPECT_GE(matching, row.minLines);
    }

    const auto has = [](const char* word) {
        return [word](const std::string& line) { return line.find(word) != std::string::npos; };
    };
    const auto opens = std::find_if(lines.begin(), lines.end(), has("Test1"));
    ASSERT_NE(opens, lines.end());
    // "Test1" and "Test2" must fall on different lines, so the stretch they mark crosses a
    // paragraph end.
    EXPECT_FALSE(has("Test2")(*opens)) << "the stretch must cross a paragraph end";
    EXPECT_TRUE(std::any_of(opens + 1, lines.end(), has("Test2")));
}

TEST_F(MainWindowTest, CancelledChooserKeepsTheDefaultListsAndDoesNotReapply)
{
    Editor().ScanAll();
    // A nullopt answer stands for the user cancelling the file chooser.
    FDialogs.FileNames = {std::nullopt};
    FForm.Button1Click();

    ASSERT_EQ(FDialogs.Requests.size(), 1U);
    EXPECT_FALSE(FDialogs.Requests[0].Save);
    EXPECT_TRUE(FDialogs.Requests[0].Filter.startsWith(QStringLiteral("All File(*.*)|*.*|"))) << "all files first";
    EXPECT_FALSE(FDialogs.Requests[0].MustExist) << "a name that names no file empties the lists";
    // After a cancel the defaults stay: 316 keywords and 6 start-stop keys.
    EXPECT_EQ(FForm.Keywords().GetCount(), 316);
    EXPECT_EQ(FForm.StartStopKeys().Count(), 6);
    EXPECT_EQ(Editor().ScannedCount(), Editor().ParCount()) << "the runs were not dropped";
}

// The default start-stop keys in the form KeyNames writes: six pairs, most with an empty stop key.
constexpr const char* DefaultStartKeys = ";| PEMLA| _QUVR_| QUVR_| QUVR:| Test1|Test2";

struct IniLoadRow {
    const char* name;
    const char* fileName;
    const char* ini; // nullptr: the file does not exist
    bool raises;
    const char* keywords; // nullptr: the default keywords, kept by a failed load
    const char* startStopKeys;
};
// A row that raises keeps both default lists, even when its bad line comes before a section that
// parses. A missing file raises nothing and leaves both lists empty.
constexpr IniLoadRow IniLoadRows[] = {
    {"keywords only", "Keywords.ini", "[Keywords]\nsetq=2,0,1,0,-1,16711680,0,0,\ndefine=2,1,1,0,-1,255,3,4,\n", false,
     "setq define", ""},
    {"both sections", "Both.ini",
     "[Sections]\nTest1|Test2=0,0,1,0,-1,8388863,0,0,0,\nPEMLA|=1,0,1,0,-1,33023,3,0,0,\n"
     "[Keywords]\nsetq=2,0,1,0,-1,16711680,0,0,\n",
     false, "setq", "Test1|Test2 PEMLA|"},
    {"missing file", "Missing.ini", nullptr, false, "", ""},
    {"file name outside ASCII", "Schl\xC3\xBCssel.ini", "[Keywords]\nsetq=2,0,1,0,-1,16711680,0,0,\n", false, "setq",
     ""},
    {"bad keyword line", "BadKeyword.ini",
     "[Keywords]\nsetq=2,0,1,0,-1,16711680,0,0,\ndefine=2,x,1,0,-1,255,0,0,\nlambda=2,0,1,0,-1,255,0,0,\n"
     "[Sections]\nPEMLA|=1,0,1,0,-1,33023,3,0,0,\n",
     true, nullptr, DefaultStartKeys},
    {"bad start-stop line", "BadSection.ini",
     "[Keywords]\nsetq=2,0,1,0,-1,16711680,0,0,\ndefine=2,1,1,0,-1,255,3,4,\n"
     "[Sections]\nPEMLA|=1,0,1,0,-1,33023,3,0,0,\nQUVR_|=1,0,1,0,-1,blue,3,0,0,\n"
     "Test1|Test2=0,0,1,0,-1,8388863,0,0,0,\n",
     true, nullptr, DefaultStartKeys},
};

TEST_F(MainWindowTest, Button1ClickLoadsBothListsFromTheChosenIni)
{
    const std::string defaultKeywords = KeywordNames(FForm.Keywords());
    for (const IniLoadRow& row : IniLoadRows) {
        SCOPED_TRACE(row.name);
        // Scanning everything first lets ScannedCount tell a reapply, which drops every run, from
        // a load that changed nothing.
        Editor().ScanAll();
        FDialogs.FileNames = {IniFile(row.fileName, row.ini)};
        if (row.raises) {
            EXPECT_THROW(FForm.Button1Click(), EConvertError);
        } else {
            EXPECT_NO_THROW(FForm.Button1Click());
        }
        EXPECT_EQ(KeywordNames(FForm.Keywords()), row.keywords != nullptr ? row.keywords : defaultKeywords);
        EXPECT_EQ(KeyNames(FForm.StartStopKeys()), row.startStopKeys);
        // ReapplyLists drops every run, so nothing counts as scanned until the next paint.
        EXPECT_EQ(Editor().ScannedCount() == 0, !row.raises) << "re-applied";

        // Defaults are restored and reapplied after each row, so every row starts from the same
        // lists and runs.
        LoadDefaultKeywords(FForm.Keywords());
        LoadDefaultStartStopKeys(FForm.StartStopKeys());
        Editor().ReapplyLists();
    }
}

TEST_F(MainWindowTest, LoadedListsColourTheSampleAtTheNextPaint)
{
    FForm.show();
    (void)FForm.grab();
    FDialogs.FileNames = {IniFile("Keywords.ini", "[Keywords]\nsetq=2,0,1,0,-1,65280,0,0,\n")};
    FForm.Button1Click();
    (void)FForm.grab();
    EXPECT_EQ(Editor().ScannedCount(), Editor().ParCount());

    const DynInfo keyword = RunAt(Editor(), Find(Editor(), "(setq QUVR_Host", 1));
    // The loaded file has keywords only. "setq" takes its loaded colour, and the parenthesis and
    // comment lose their colouring.
    EXPECT_EQ(keyword.Style, StyleContextBits);
    EXPECT_EQ(keyword.Foreground, 65280);
    EXPECT_EQ(RunAt(Editor(), Find(Editor(), "(setq QUVR_Host")).Style, 0) << "no parenthesis entry any more";
    EXPECT_EQ(RunAt(Editor(), Find(Editor(), "; session")).Style, 0) << "no start-stop keys any more";
}

TEST_F(MainWindowTest, LoadErrorIsShownAndTheWindowGoesOn)
{
    const QString bad = IniFile("Bad.ini", "[Keywords]\nsetq=2,0,1,0,-1,16711680,0,0\nlet=2,0,1,0,-1,1e3,0,0,\n");
    const QString good = IniFile("Good.ini", "[Keywords]\nlet=2,0,1,0,-1,16711680,0,0,\n");
    std::string message;
    try {
        TExtKeywordList keywords;
        TExtStartStopList keys;
        // Calling the loader directly gives the exact message that the window is then expected to
        // show.
        LoadListsFromIni(bad.toStdString(), keywords, keys);
    } catch (const EConvertError& error) {
        message = error.what();
    }
    ASSERT_FALSE(message.empty());

    // The two answers are used one per click: the first click gets Bad.ini and the second
    // Good.ini.
    FDialogs.FileNames = {bad, good};
    const std::string defaults = KeywordNames(FForm.Keywords());
    FForm.Button1->click();
    EXPECT_EQ(FDialogs.Messages, QStringList{QString::fromStdString(message)});
    EXPECT_EQ(message, bad.toStdString() + ": [Keywords] line 3: '1e3' is not a valid integer value");
    EXPECT_EQ(KeywordNames(FForm.Keywords()), defaults) << "a failed load keeps the lists";

    FForm.Button1->click();
    // The good load adds no message and replaces the keywords with its single entry.
    EXPECT_EQ(FDialogs.Messages.size(), 1);
    EXPECT_EQ(KeywordNames(FForm.Keywords()), "let");
}

TEST_F(MainWindowTest, UndoAfterLoadingListsColoursWithTheLoadedLists)
{
    const char* ini = "[Keywords]\nsetq=2,0,1,0,-1,65280,0,0,\n[Sections]\nTest1|Test2=0,0,1,0,-1,8388863,0,0,0,\n";
    FForm.show();
    (void)FForm.grab();
    // Typing "Test1 " at the start of the setq paragraph opens a start-stop stretch under the
    // lists loaded next, so undo must re-colour with those lists.
    FForm.ReriRizi1->SetCaretPos(Editor().ParStartPos(Find(Editor(), "(setq QUVR_Host").Par));
    QTest::keyClicks(FForm.ReriRizi1, QStringLiteral("Test1 "));
    FDialogs.FileNames = {IniFile("Loaded.ini", ini)};
    FForm.Button1Click();
    (void)FForm.grab();

    MainChain loaded;
    // A separate chain loaded from the same file is the reference. After undo, the editor's text
    // and every run must equal the sample coloured by those lists.
    loaded.LoadLists(IniFile("Loaded.ini", ini).toStdString());
    QTest::keyClick(FForm.ReriRizi1, Qt::Key_Z, Qt::ControlModifier);
    (void)FForm.grab();
    loaded.ReriRizi1.SetText(SampleText());
    EXPECT_EQ(Editor().Text(), loaded.ReriRizi1.Text());
    Editor().ScanAll();
    std::optional<std::string> difference = FirstRunDifference(Editor(), loaded.ReriRizi1);
    EXPECT_FALSE(difference) << difference.value_or("");
    EXPECT_EQ(RunAt(Editor(), Find(Editor(), "(setq QUVR_Host", 1)).Foreground, 65280);

    QTest::keyClick(FForm.ReriRizi1, Qt::Key_Y, Qt::ControlModifier);
    // After redo the reference takes the editor's current text, and the runs must still match it.
    loaded.ReriRizi1.SetText(Editor().Text());
    difference = FirstRunDifference(Editor(), loaded.ReriRizi1);
    EXPECT_FALSE(difference) << difference.value_or("");
}

} // namespace
} // namespace Lexigraf
