// CliHighlightTest.cpp - "lexigraf-cli highlight" and "bench" run in-process: output formats, edits, errors.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli/Cli.h"
#include "platform/CodePage.h"
#include "tests/cli/CliRun.h"
#include "tests/support/TempDir.h"

namespace Lexigraf {
namespace {

using nlohmann::json;

using TestSupport::ReadBytes;
using TestSupport::TempDir;
using TestSupport::WriteBytes;

using TestSupport::CliRun;
using TestSupport::RunCommand;

std::string Data(const std::string& name)
{
    // Paths of the test data files, as CliData resolves them.
    return TestSupport::CliData(name);
}

std::vector<std::string> SplitLines(const std::string& text)
{
    // getline drops each newline and a final newline adds no empty line, so "a\nb\n" gives two
    // lines.
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);)
        lines.push_back(line);
    return lines;
}

// Compares with NAME.golden; a mismatch writes NAME.actual and names the first differing line.
// UPDATE_GOLDEN=1 rewrites the golden file instead.
void ExpectGolden(const std::string& actual, const std::string& name)
{
    const std::string golden = Data(name + ".golden");
    // With UPDATE_GOLDEN set to any value the output becomes the new golden file and nothing is
    // compared, so the test passes.
    if (std::getenv("UPDATE_GOLDEN") != nullptr) {
        WriteBytes(golden, actual);
        return;
    }
    const std::string expected = ReadBytes(golden);
    if (actual == expected)
        return;
    // The output is left beside the golden file, to compare the two by hand.
    WriteBytes(Data(name + ".actual"), actual);
    const std::vector<std::string> want = SplitLines(expected);
    const std::vector<std::string> got = SplitLines(actual);
    std::size_t line = 0;
    // line stops at the first differing line or where either side runs out; "<end>" then marks the
    // side without a line there, and the line number is printed from 1.
    while (line < want.size() && line < got.size() && want[line] == got[line])
        ++line;
    ADD_FAILURE() << golden << ":" << line + 1
                  << ": first difference\n  golden: " << (line < want.size() ? want[line] : "<end>")
                  << "\n  actual: " << (line < got.size() ? got[line] : "<end>");
}

// The "runs" output, one JSON object per paragraph.
std::vector<json> ParseRuns(const std::string& out)
{
    std::vector<json> paragraphs;
    // Each output line must be one JSON object; json::parse throws on anything else and the test
    // fails.
    for (const std::string& line : SplitLines(out))
        paragraphs.push_back(json::parse(line));
    return paragraphs;
}

// The run in effect at offset: the last run whose Offset is not after it, else the start state.
json RunInEffect(const json& paragraph, int offset)
{
    // Runs are read in list order and each whose Offset is at or before offset replaces the
    // effect: with runs at 0 and 5, offset 4 takes the run at 0 and offset 5 the run at 5.
    json effect = paragraph.at("start");
    for (const json& run : paragraph.at("runs"))
        if (run.at("Offset").get<int>() <= offset)
            effect = run;
    return effect;
}

// The lists, format and edits file of each golden; every input is NAME.in.
struct GoldenRow {
    const char* name;
    // nullptr in lists or edits: that option is not passed.
    const char* lists;
    const char* format;
    const char* edits;
};
// Each row's input is NAME.in and its expected output NAME.golden, both in the data directory.
const GoldenRow GoldenRows[] = {
    {"highlight-default", nullptr, "runs", nullptr},
    {"highlight-lists", "highlight-lists.ini", "runs", nullptr},
    {"highlight-styles-html", "highlight-styles.ini", "html", nullptr},
    {"highlight-styles-ansi", "highlight-styles.ini", "ansi", nullptr},
    {"highlight-edits", nullptr, "runs", "highlight-edits.edits"},
};

TEST(CliHighlight, OutputMatchesGolden)
{
    for (const auto& row : GoldenRows) {
        SCOPED_TRACE(row.name);
        std::vector<std::string> args{"highlight", "--format", row.format};
        if (row.lists != nullptr)
            args.insert(args.end(), {"--lists", Data(row.lists)});
        // Rows with an edits file also pass --verify-incremental; the golden then holds the output
        // after the edits.
        if (row.edits != nullptr)
            args.insert(args.end(), {"--verify-incremental", "--edits", Data(row.edits)});
        args.push_back(Data(std::string(row.name) + ".in"));
        const CliRun run = RunCommand(args);
        EXPECT_EQ(run.Exit, ExitOk);
        EXPECT_EQ(run.Err, "");
        ExpectGolden(run.Out, row.name);
    }
}

// What the default lists must show in the sample: where to look and the run expected there.
struct LookRow {
    const char* name;
    // Index into the runs output's paragraphs, from 0.
    int par;
    const char* needle; // the run in effect at its first character, and at its last
    // 0 is plain text, and for it the foreground is not checked.
    int style;
    int foreground;
};
constexpr int Plain = 0;
// Colours as the runs output gives them: Blue is 0xFF0000, printed by explain as #0000ff, so the
// low byte is red and the high byte blue.
constexpr int Red = 255;
constexpr int Blue = 16711680;
constexpr int Comment = 8421440;
// Each needle is found at its first occurrence in its paragraph, and only that occurrence is
// checked.
constexpr LookRow LookRows[] = {
    {"opening parenthesis bold red", 1, "(", 193, Red},
    {"closing parentheses bold red", 2, "))", 193, Red},
    {"whole keyword blue", 3, "setq", 192, Blue},
    {"keyword in capitals blue", 5, "SETQ", 192, Blue},
    {"keyword with a hyphen", 5, "Append-File", 192, Blue},
    {"keyword inside a longer word stays plain", 5, "setqx", 0, Plain},
    {"comment to the paragraph end", 2, "; the square of x", 192, Comment},
    {"comment paragraph", 0, ";; A newLISP sample for the default lists", 192, Comment},
    {"name prefix", 6, "QUVR_count", 192, 12615680},
    {"Test1 stretch", 8, "Test1 opens here", 192, 8388863},
    {"Test1 stretch goes on in the next paragraph", 9, "and closes here Test2", 192, 8388863},
};

// The whole chain: literal keys in front, expressions behind them, numbers at the end; edits re-scan it
// as a fresh scan would.
TEST(CliHighlight, RegexChainMatchesGoldenAndEditsVerify)
{
    // Regex lists, then start-stop stretches, numbers and hexadecimal numbers.
    const std::vector<std::string> chain = {"--regex-lists", Data("highlight-regex.ini"), "--regex-startstop",
                                            "--numbers", "--hex"};
    std::vector<std::string> args{"highlight"};
    args.insert(args.end(), chain.begin(), chain.end());
    args.push_back(Data("highlight-regex.in"));
    const CliRun run = RunCommand(args);
    EXPECT_EQ(run.Exit, ExitOk);
    EXPECT_EQ(run.Err, "");
    ExpectGolden(run.Out, "highlight-regex");

    // end() - 1 puts the edit options before the input path, which stays last.
    args.insert(args.end() - 1, {"--verify-incremental", "--edits", Data("highlight-regex.edits")});
    const CliRun edited = RunCommand(args);
    EXPECT_EQ(edited.Exit, ExitOk) << edited.Err;
    // The edits give back the original text, so the output must equal the unedited run's;
    // EXPECT_TRUE prints the message rather than both long outputs.
    EXPECT_TRUE(edited.Out == run.Out) << "the edits put the text back as it was";
}

// Each chain option changes what is coloured: the same text with and without it differs where it should.
TEST(CliHighlight, ChainOptionsReachTheHighlighters)
{
    TempDir dir;
    // Two expression keywords, a.*b and x y, and a section <+|>; in the text below axbxb is
    // offsets 0-4, xy 6-7, <<q> 9-12, 12 at 14-15 and 0x1F at 17-20.
    WriteBytes(dir.File("lists.ini"), "[Keywords]\na.*b=0,0,1,0,-1,255,0,0,\nx y=0,0,2,0,-1,255,0,0,\n"
                                      "[Sections]\n<+|>=0,0,3,0,-1,255,0,0,0,\n");
    WriteBytes(dir.File("in.txt"), "axbxb xy <<q> 12 0x1F");
    // Every call uses the same lists and text, adds only the options given and describes paragraph
    // 0's runs; a run whose Level is negative is plain.
    const auto levels = [&](std::vector<std::string> options) {
        std::vector<std::string> args{"highlight", "--regex-lists", dir.File("lists.ini")};
        args.insert(args.end(), options.begin(), options.end());
        args.push_back(dir.File("in.txt"));
        const CliRun run = RunCommand(args);
        EXPECT_EQ(run.Exit, ExitOk) << run.Err;
        // "offset:contextnum" of every run, "offset:-" for plain text.
        std::string described;
        const std::vector<json> paragraphs = ParseRuns(run.Out);
        for (const json& r : paragraphs.at(0).at("runs")) {
            described += std::to_string(r.at("Offset").get<int>()) + ":";
            described += r.at("Level").get<int>() >= 0 ? std::to_string(r.at("ContextNum").get<int>()) : "-";
            described += " ";
        }
        return described;
    };
    // By default only the greedy a.*b colours, 0 to 4, plain from 5; x y with its space finds
    // nothing in xy.
    EXPECT_EQ(levels({}), "0:1 5:- ");
    // Without greedy matching a.*b stops at the first b, axb, so plain text begins at 3.
    EXPECT_EQ(levels({"--regex-option", "GreedyStyle=0"}), "0:1 3:- ");
    // With extended syntax x y matches xy at offset 6, as context 2, and plain text goes on from
    // 8.
    EXPECT_EQ(levels({"--regex-option=ExtendedSyntax=1"}), "0:1 5:- 6:2 8:- ");
    // Only with --regex-startstop does the section colour <<q> from 9, plain again from 13.
    EXPECT_EQ(levels({"--regex-startstop"}), "0:1 5:- 9:3 13:- ");
    // --numbers colours 12 from 14 as context 3000; 0x1F stays in the plain run from 16.
    EXPECT_EQ(levels({"--regex-startstop", "--numbers"}), "0:1 5:- 9:3 13:- 14:3000 16:- ");
    // --hex colours 0x1F from 17 to the text's end, so no plain run follows it.
    EXPECT_EQ(levels({"--regex-startstop", "--numbers", "--hex"}), "0:1 5:- 9:3 13:- 14:3000 16:- 17:3000 ");
}

TEST(CliHighlight, DefaultListsColourTheSample)
{
    const CliRun run = RunCommand({"highlight", Data("highlight-default.in")});
    ASSERT_EQ(run.Exit, ExitOk) << run.Err;
    const std::vector<json> paragraphs = ParseRuns(run.Out);
    // highlight-default.in gives 12 paragraphs, indexed 0 to 11 by LookRows and below.
    ASSERT_EQ(paragraphs.size(), 12u);
    for (const auto& row : LookRows) {
        SCOPED_TRACE(row.name);
        const json& par = paragraphs[row.par];
        const std::string text = par.at("text");
        const std::size_t at = text.find(row.needle);
        ASSERT_NE(at, std::string::npos) << text;
        const int last = static_cast<int>(at + std::string(row.needle).size() - 1);
        // The needle's first and last byte must both lie in the expected run, so a run that starts
        // or stops inside the needle fails.
        for (const int offset : {static_cast<int>(at), last}) {
            const json run = RunInEffect(par, offset);
            EXPECT_EQ(run.at("Style"), row.style) << "offset " << offset;
            if (row.style != 0) {
                EXPECT_EQ(run.at("Foreground"), row.foreground) << "offset " << offset;
            }
        }
    }
    // The paragraph after "Test1 opens here" starts inside the stretch, one context deep.
    EXPECT_EQ(paragraphs[9].at("start").at("Level"), 0);
    // One open context at the start of paragraph 9, the stretch opened in paragraph 8.
    EXPECT_EQ(paragraphs[9].at("start").at("Contexts"), json::array({-32763}));
    // Level -1, plain, at the start of paragraph 10: the stretch closed within paragraph 9.
    EXPECT_EQ(paragraphs[10].at("start").at("Level"), -1);
}

TEST(CliHighlight, TextGoesOutAsUtf8)
{
    const CliRun run = RunCommand({"highlight", Data("highlight-default.in")});
    const std::vector<json> paragraphs = ParseRuns(run.Out);
    ASSERT_EQ(paragraphs.size(), 12u);
    // 0xE9 and 0x80 of the code page: e-acute and the euro sign.
    EXPECT_EQ(paragraphs[10].at("text"), "(setq caf\xC3\xA9 \"\xE2\x82\xAC 5\") ; caf\xC3\xA9");
    // The text holds a backslash and an n, not a newline; JSON escapes the backslash.
    EXPECT_EQ(paragraphs[4].at("text"), "(println \"sum: \" (apply add lst) \"\\n\")");
}

// A text that tries to drive the terminal: clear the screen, colour, set the window title, ring the bell,
// plus NUL and DEL, in plain text and inside a comment and a string (runs of their own look).
TEST(CliHighlight, ControlCharactersOfTheTextAreShownNotObeyed)
{
    const TempDir dir;
    // The ESC, BEL and DEL bytes sit in plain text, in a string and in a comment, so each kind of
    // run must show them.
    std::string hostile = "\x1b[2J\x1b[31mfake prompt$ \x07\n(setq x \"\x1b]0;title\x07\") ; \x1b[0m\x7f\ntab\there ";
    // The NUL is added on its own: appended as part of a string literal, it would end the text
    // there.
    hostile += '\0';
    hostile += "end\n";
    WriteBytes(dir.File("hostile.lsp"), hostile);

    const CliRun ansi = RunCommand({"highlight", "--format", "ansi", dir.File("hostile.lsp")});
    ASSERT_EQ(ansi.Exit, 0) << ansi.Err;
    // Once the writer's own look codes are gone, no control byte is left but tab and the line ends.
    std::string text;
    for (std::size_t i = 0; i < ansi.Out.size(); ++i) {
        // Only ESC followed by [ is taken for the writer's own code; the text's ESC comes out as
        // ^[, two printable characters.
        if (ansi.Out[i] == '\x1b' && i + 1 < ansi.Out.size() && ansi.Out[i + 1] == '[') {
            // Digits and semicolons must end in m, a look code; anything else fails the test.
            const std::size_t m = ansi.Out.find_first_not_of("0123456789;", i + 2);
            ASSERT_NE(m, std::string::npos);
            EXPECT_EQ(ansi.Out[m], 'm') << "only look codes: " << ansi.Out.substr(i, m - i + 1);
            // i moves to the m, and the loop's ++i steps past it.
            i = m;
            continue;
        }
        text += ansi.Out[i];
    }
    for (const char ch : text)
        EXPECT_TRUE((static_cast<unsigned char>(ch) >= 0x20 && ch != '\x7f') || ch == '\n' || ch == '\t')
            << static_cast<int>(ch);
    // Each control byte is shown in caret form: ESC as ^[, BEL as ^G, DEL as ^?, NUL as ^@; the
    // tab is kept as is.
    EXPECT_EQ(text, "^[[2J^[[31mfake prompt$ ^G\n(setq x \"^[]0;title^G\") ; ^[[0m^?\ntab\there ^@end\n\n") << "the text ends with an empty line";
    // Each in reverse video, which is turned off again so the look around it goes on.
    EXPECT_NE(ansi.Out.find("\x1b[7m^[\x1b[27m[2J"), std::string::npos);

    const CliRun html = RunCommand({"highlight", "--format", "html", dir.File("hostile.lsp")});
    ASSERT_EQ(html.Exit, 0) << html.Err;
    // The html output holds no raw control byte either, only tab and newline.
    for (const char ch : html.Out)
        EXPECT_TRUE((static_cast<unsigned char>(ch) >= 0x20 && ch != '\x7f') || ch == '\n' || ch == '\t')
            << static_cast<int>(ch);
    // The control pictures: U+241B for ESC, U+2407 for BEL, U+2421 for DEL, U+2400 for NUL.
    EXPECT_NE(html.Out.find("\xE2\x90\x9B[2J\xE2\x90\x9B[31mfake prompt$ \xE2\x90\x87\n"), std::string::npos);
    EXPECT_NE(html.Out.find("\xE2\x90\xA1"), std::string::npos);
    EXPECT_NE(html.Out.find("\xE2\x90\x80" "end"), std::string::npos);
}

TEST(CliHighlight, EditsLeaveWhatAFreshScanOfTheResultGives)
{
    // The edits are applied to highlight-edits.in, and the runs output after them is what is
    // checked here.
    const CliRun edited = RunCommand(
        {"highlight", "--verify-incremental", "--edits", Data("highlight-edits.edits"), Data("highlight-edits.in")});
    ASSERT_EQ(edited.Exit, ExitOk) << edited.Err;

    // The final text, taken from the output, scanned from scratch.
    std::string text;
    for (const json& par : ParseRuns(edited.Out)) {
        // Paragraphs are joined with newlines and turned back into active code page bytes, so
        // final.lsp holds the edited text in the input's encoding.
        if (par.at("par") != 0)
            text += '\n';
        text += CodePage::Active().FromUtf8(par.at("text").get<std::string>());
    }
    TempDir dir;
    WriteBytes(dir.File("final.lsp"), text);
    const CliRun fresh = RunCommand({"highlight", dir.File("final.lsp")});
    ASSERT_EQ(fresh.Exit, ExitOk) << fresh.Err;
    // The whole output must match, the start state of each paragraph included.
    EXPECT_EQ(edited.Out, fresh.Out);
    // The edits deleted the first Test2 and added one further down, so the stretch crosses two paragraph ends.
    EXPECT_NE(text.find("(define Test2 (f x) x)"), std::string::npos) << text;
    // After the edits paragraph 3 starts inside the stretch, at Level 0.
    EXPECT_EQ(ParseRuns(edited.Out).at(3).at("start").at("Level"), 0);
}

struct LineEndRow {
    const char* name;
    const char* text;
};
// Each row must give 5 paragraphs: the setq line, an empty one, Test1, Test2 and the empty one
// after the last ending; CR LF counts as one ending, in the mixed row too.
constexpr LineEndRow LineEndRows[] = {
    {"LF", "(setq a 1) ; c\n\nTest1\nTest2\n"},
    {"CR LF", "(setq a 1) ; c\r\n\r\nTest1\r\nTest2\r\n"},
    {"CR", "(setq a 1) ; c\r\rTest1\rTest2\r"},
    {"mixed", "(setq a 1) ; c\r\n\rTest1\nTest2\r\n"},
};

TEST(CliHighlight, LineEndsGiveTheSameParagraphs)
{
    TempDir dir;
    std::optional<std::string> first;
    for (const auto& row : LineEndRows) {
        SCOPED_TRACE(row.name);
        WriteBytes(dir.File("input"), row.text);
        const CliRun run = RunCommand({"highlight", dir.File("input")});
        ASSERT_EQ(run.Exit, ExitOk) << run.Err;
        const std::vector<json> paragraphs = ParseRuns(run.Out);
        ASSERT_EQ(paragraphs.size(), 5u);
        EXPECT_EQ(paragraphs[1].at("text"), "");
        EXPECT_EQ(paragraphs[4].at("text"), "");
        if (!first)
            first = run.Out;
        // Every row's output must equal the first row's byte for byte, so no ending leaves a CR
        // behind in any paragraph's text.
        EXPECT_EQ(run.Out, *first);
    }
}

// Files named in options are data files; {edits} in an expected message stands for the edits file's name.
struct ErrorRow {
    const char* name;
    // An option starting with -- is passed as it is; any other is a data file name.
    std::vector<std::string> options;
    const char* edits; // written to a file and passed with --edits; nullptr: none
    const char* input;
    const char* message;
};
constexpr const char* Sample = "highlight-edits.in";
// Each message is how the error line must begin; {lists} is replaced by the lists path, the third
// argument.
const ErrorRow ErrorRows[] = {
    {"missing input", {}, nullptr, "missing.lsp", "Cannot open file \""},
    {"missing lists file", {"--lists", "missing.ini"}, nullptr, Sample, "Cannot open file \""},
    {"bad lists line",
     {"--lists", "bad-number-line-3.ini"},
     nullptr,
     Sample,
     "{lists}: [Keywords] line 4: 'x' is not a valid integer value\n"},
    {"missing edits file", {"--edits", "missing.edits"}, nullptr, Sample, "Cannot open file \""},
    {"unknown edit", {}, "replace 0 1\n", Sample, "{edits}:1: expected 'insert POS \"TEXT\"' or 'delete POS LEN'\n"},
    {"line numbers count comments and blank lines",
     {},
     "# first\r\n\r\n  delete 0\r\n",
     Sample,
     "{edits}:3: delete takes POS and LEN, a length of 0 or more\n"},
    {"bad line after good ones",
     {},
     "insert 0 \"a\"\ndelete x 1\n",
     Sample,
     "{edits}:2: POS must be a position, 0 or more\n"},
    {"negative position", {}, "insert -1 \"a\"", Sample, "{edits}:1: POS must be a position, 0 or more\n"},
    {"text not quoted", {}, "insert 0 abc", Sample, "{edits}:1: insert takes POS and one JSON string\n"},
    {"two strings", {}, "insert 0 \"a\" \"b\"", Sample, "{edits}:1: insert takes POS and one JSON string\n"},
    {"text missing", {}, "insert 0", Sample, "{edits}:1: insert takes POS and one JSON string\n"},
    {"delete with three numbers",
     {},
     "delete 0 1 2",
     Sample,
     "{edits}:1: delete takes POS and LEN, a length of 0 or more\n"},
    {"insert past the text end", {}, "insert 100000 \"a\"", Sample, "List index out of bounds\n"},
    // Every start position stays under the engine's own limit; the searches over the line as a whole do not.
    {"expression searches bounded per line",
     {"--regex-lists", "nested-quantifiers.ini"},
     nullptr,
     "line-of-200-a.txt",
     "Regular expression \"(?:\\w{1,5}){9}[^\\w]\": match limit exceeded (the expression backtracks too much)\n"},
    {"expression that does not compile",
     {"--regex-lists", "regex-bad.ini"},
     nullptr,
     Sample,
     "Regular expression \"(ab\": missing closing parenthesis at position 4\n"},
    {"regex lists file missing", {"--regex-lists", "no-such.ini"}, nullptr, Sample, "Cannot open file"},
    {"delete past the text end", {}, "delete 10 100000", Sample, "List index out of bounds\n"},
    // Position + length would overflow into a small or negative end.
    {"delete at the largest position", {}, "delete 9223372036854775807 1", Sample, "List index out of bounds\n"},
    {"delete of the largest length", {}, "delete 5 9223372036854775803", Sample, "List index out of bounds\n"},
    {"insert at the largest position", {}, "insert 9223372036854775807 \"a\"", Sample, "List index out of bounds\n"},
};

TEST(CliHighlight, ErrorsExitOneWithOneLine)
{
    TempDir dir;
    const std::string editsFile = dir.File("edits.txt");
    for (const auto& row : ErrorRows) {
        SCOPED_TRACE(row.name);
        std::vector<std::string> args{"highlight"};
        for (const std::string& option : row.options)
            args.push_back(option.rfind("--", 0) == 0 ? option : Data(option));
        if (row.edits != nullptr) {
            WriteBytes(editsFile, row.edits);
            args.insert(args.end(), {"--edits", editsFile});
        }
        args.push_back(Data(row.input));

        const CliRun run = RunCommand(args);
        EXPECT_EQ(run.Exit, ExitError);
        EXPECT_EQ(run.Out, "");
        std::string expected = std::string("lexigraf-cli: ") + row.message;
        if (const std::size_t at = expected.find("{edits}"); at != std::string::npos)
            expected.replace(at, 7, editsFile);
        // args[2] is the data path after --lists, as options come right after highlight.
        if (const std::size_t at = expected.find("{lists}"); at != std::string::npos)
            expected.replace(at, 7, args[2]);
        // Only the start of the error output is compared, as messages such as Cannot open file go
        // on with the path.
        EXPECT_EQ(run.Err.substr(0, expected.size()), expected);
        // One newline, as the last character: the error is a single line.
        EXPECT_EQ(run.Err.find('\n'), run.Err.size() - 1) << run.Err;
    }
}

struct UsageRow {
    const char* name;
    std::vector<std::string> args;
    const char* message;
};
// Each message is the first line of the error output; the command's usage text must follow it.
const UsageRow UsageRows[] = {
    {"unknown format", {"highlight", "--format", "xml", "a.lsp"}, "--format takes runs, html or ansi, not 'xml'"},
    {"format without value", {"highlight", "a.lsp", "--format"}, "option '--format' needs a value"},
    {"lists without value", {"highlight", "--lists"}, "option '--lists' needs a value"},
    {"unknown option", {"highlight", "--colour", "a.lsp"}, "unknown option '--colour'"},
    {"flag with a value", {"highlight", "--verify-incremental=1", "a.lsp"}, "unknown option '--verify-incremental=1'"},
    {"two inputs", {"highlight", "a.lsp", "b.lsp"}, "unexpected argument 'b.lsp'"},
    {"bench without input", {"bench", "--edits", "5"}, "missing INPUT"},
    {"bench edit count not a number",
     {"bench", "--edits", "many", "a.lsp"},
     "--edits takes a count of 0 or more, not 'many'"},
    {"bench negative edit count", {"bench", "--edits=-1", "a.lsp"}, "--edits takes a count of 0 or more, not '-1'"},
    {"bench two inputs", {"bench", "a.lsp", "b.lsp"}, "unexpected argument 'b.lsp'"},
    {"unknown regex option",
     {"highlight", "--regex-option", "Greedy=1", "a.lsp"},
     "--regex-option NAME is ExtendedSyntax, GreedyStyle or RussianAlphaChars, not 'Greedy'"},
    {"regex option without a flag",
     {"highlight", "--regex-option", "GreedyStyle", "a.lsp"},
     "--regex-option takes NAME=0 or NAME=1, not 'GreedyStyle'"},
    {"hex without numbers", {"bench", "--hex", "a.lsp"}, "--hex needs --numbers"},
};

TEST(CliHighlight, BadCommandLinesExitWithUsage)
{
    for (const auto& row : UsageRows) {
        SCOPED_TRACE(row.name);
        const CliRun run = RunCommand(row.args);
        EXPECT_EQ(run.Exit, ExitUsage);
        EXPECT_EQ(run.Out, "");
        const std::string firstLine = std::string("lexigraf-cli: ") + row.message + "\n";
        EXPECT_EQ(run.Err.substr(0, firstLine.size()), firstLine);
        // The usage text is that of the command given, args.front().
        const std::string usage = "usage: lexigraf-cli " + row.args.front() + " [--lists FILE]";
        EXPECT_NE(run.Err.find(usage, firstLine.size()), std::string::npos) << run.Err;
    }
}

TEST(CliBench, PrintsEveryFigureInOneObject)
{
    TempDir dir;
    WriteBytes(dir.File("empty.lsp"), "");
    struct BenchRow {
        const char* name;
        std::string input;
        const char* edits;
        int bytes;
        int paragraphs;
    };
    // Byte counts come from the input file itself; the empty file still gives one paragraph.
    const BenchRow rows[] = {
        {"sample", Data("highlight-default.in"), "40", static_cast<int>(ReadBytes(Data("highlight-default.in")).size()),
         12},
        {"no edits", Data("highlight-default.in"), "0",
         static_cast<int>(ReadBytes(Data("highlight-default.in")).size()), 12},
        {"empty text: every edit finds something to do", dir.File("empty.lsp"), "9", 0, 1},
    };
    // Names in the order the object must print them; ordered_json keeps that order when parsed.
    const std::vector<std::string> keys{"bytes",
                                        "paragraphs",
                                        "full_scan_s",
                                        "mb_per_s",
                                        "instructions_per_byte",
                                        "html_s",
                                        "html_mb_per_s",
                                        "html_instructions_per_byte",
                                        "edits",
                                        "edit_median_us",
                                        "edit_p99_us",
                                        "run_bytes_per_text_byte",
                                        "instruction_counter"};
    const std::vector<std::string> counts{"instructions_per_byte", "html_instructions_per_byte"};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const CliRun run = RunCommand({"bench", "--edits", row.edits, row.input});
        ASSERT_EQ(run.Exit, ExitOk) << run.Err;
        // The figures are one line, ending in its only newline.
        ASSERT_EQ(run.Out.find('\n'), run.Out.size() - 1) << run.Out;
        EXPECT_EQ(run.Err, "");
        const nlohmann::ordered_json figures = nlohmann::ordered_json::parse(run.Out);
        // Without a hardware counter the counts are null, and the figures say why.
        const std::string counter = figures.at("instruction_counter").get<std::string>();
        // Any other counter text means there is none, and it must then give the reason after
        // "none, perf_event_open: ".
        const bool noCounter = counter != "perf_event_open";
        if (noCounter) {
            EXPECT_EQ(counter.rfind("none, perf_event_open: ", 0), 0u) << counter;
        }
        for (const std::string& key : counts) {
            // Nothing to count per byte of an empty text.
            EXPECT_EQ(figures.at(key).is_null(), noCounter || row.bytes == 0) << key;
            // Paragraphs and runs cost instructions for every byte.
            if (!noCounter && row.bytes > 0) {
                EXPECT_GT(figures.at(key).get<double>(), 1.0) << key;
            }
        }
        std::vector<std::string> names;
        for (const auto& item : figures.items())
            names.push_back(item.key());
        // Exact names in exact order: no figure missing, added or moved.
        EXPECT_EQ(names, keys);
        EXPECT_EQ(figures.at("bytes"), row.bytes);
        EXPECT_EQ(figures.at("paragraphs"), row.paragraphs);
        // edits reports the count asked for, even on the empty text.
        EXPECT_EQ(figures.at("edits"), std::atoi(row.edits));
        // Null counts are skipped; every figure given as a number must be 0 or more.
        for (const std::string& key : keys)
            if (figures.at(key).is_number()) {
                EXPECT_GE(figures.at(key).get<double>(), 0.0) << key;
            }
        // The median edit time cannot be above the 99th percentile.
        EXPECT_LE(figures.at("edit_median_us").get<double>(), figures.at("edit_p99_us").get<double>());
        if (row.bytes > 0) {
            EXPECT_GT(figures.at("run_bytes_per_text_byte").get<double>(), 0.0);
        }
        if (std::atoi(row.edits) == 0) {
            // With no edits the 99th percentile is 0.
            EXPECT_EQ(figures.at("edit_p99_us").get<double>(), 0.0);
        }
    }
}

} // namespace
} // namespace Lexigraf
