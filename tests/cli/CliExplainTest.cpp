// CliExplainTest.cpp - "lexigraf-cli explain" on the window's sample text: keyword matches, comments, a
// stretch over two lines, a keyword refused inside a comment, JSON, and the position's errors.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/SampleText.h"
#include "cli/Cli.h"
#include "keywords/DefaultLists.h"
#include "keywords/KeywordList.h"
#include "tests/cli/CliRun.h"
#include "tests/support/TempDir.h"

namespace Lexigraf {
namespace {

using TestSupport::CliRun;
using TestSupport::RunCommand;
using TestSupport::TempDir;
using TestSupport::WriteBytes;

// The sample text's lines, from 1 (index 0 is empty).
std::vector<std::string> SampleLines()
{
    // Index 0 holds an empty string so that lines[n] is line n, as explain numbers its positions
    // from 1.
    std::vector<std::string> lines{""};
    const std::string text(SampleText());
    std::size_t at = 0;
    // Each newline ends a line and at moves just past it, so a text with k newlines gives k + 1
    // lines after the placeholder.
    for (std::size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', at)) {
        lines.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    // The piece after the last newline is always kept; when the text ends in a newline it is an
    // empty last line.
    lines.push_back(text.substr(at));
    return lines;
}

// The line that holds what, and the column (from 1) where it begins.
std::pair<int, int> Find(const std::string& what, const std::string& after = "")
{
    const std::vector<std::string> lines = SampleLines();
    for (int n = 1; n < static_cast<int>(lines.size()); ++n) {
        // With after given, the search on each line starts where after first occurs, and lines
        // without it are skipped; Find("open", ";") therefore takes an open at or past a
        // semicolon.
        const std::size_t from = after.empty() ? 0 : lines[n].find(after);
        if (from == std::string::npos)
            continue;
        const std::size_t at = lines[n].find(what, from);
        // find gives a byte offset from 0, and + 1 turns it into a column from 1: a match at
        // offset 1 is column 2.
        if (at != std::string::npos)
            return {n, static_cast<int>(at) + 1};
    }
    // Returning 1:1 lets the calling test go on, and its later expectations then fail on their
    // own.
    ADD_FAILURE() << what << " is not in the sample text";
    return {1, 1};
}

// The default keyword's number, from 1.
int KeywordNumber(const std::string& keyword)
{
    // Entry numbers are positions in the default list, counted from 1, so the list's order decides
    // the number the output must name.
    TKeywordList list;
    LoadDefaultKeywords(list);
    for (int i = 0; i < list.GetCount(); ++i)
        if (list.Get(i) == keyword)
            return i + 1;
    ADD_FAILURE() << keyword << " is not a default keyword";
    return 0;
}

// line:column, the form explain takes positions in and prints ranges in.
std::string Point(int line, int column)
{
    return std::to_string(line) + ':' + std::to_string(column);
}

// Each test gets its own temporary directory with sample.lsp holding the sample text; a test may
// overwrite FFile before calling Explain.
class CliExplain : public ::testing::Test {
protected:
    CliExplain() { WriteBytes(FFile, std::string(SampleText())); }

    // Options go between the command and the file, and the position is always the last argument.
    CliRun Explain(int line, int column, const std::vector<std::string>& options = {})
    {
        std::vector<std::string> args{"explain"};
        args.insert(args.end(), options.begin(), options.end());
        args.push_back(FFile);
        args.push_back(Point(line, column));
        return RunCommand(args);
    }

    // Declared before FFile, so it is built first; FFile's initializer calls FDir.File.
    TempDir FDir;
    std::string FFile = FDir.File("sample.lsp");
};

TEST_F(CliExplain, SetqNamesItsKeywordEntry)
{
    const auto [line, column] = Find("setq");
    // column + 1 points inside setq, yet the match reported spans column to column + 3, the four
    // letters.
    const CliRun run = Explain(line, column + 1);
    EXPECT_EQ(run.Exit, ExitOk) << run.Err;
    EXPECT_NE(run.Out.find("level 0: ExtHighlighter1 keyword entry " + std::to_string(KeywordNumber("setq")) +
                           " \"setq\", match " + Point(line, column) + '-' + Point(line, column + 3) + '\n'),
              std::string::npos)
        << run.Out;
    // 16711680 is 0xFF0000, printed as #0000ff: the number keeps blue in its high byte while the
    // hex form is red, green, blue.
    EXPECT_NE(run.Out.find("run in effect: style none, foreground #0000ff (16711680)"), std::string::npos) << run.Out;
}

TEST_F(CliExplain, CommentNamesStartStopEntryOneAndWhereItStarts)
{
    // The semicolon taken is the first at or after a closing quote and parenthesis; three
    // characters past it lies inside the comment, whose stretch is reported from the semicolon
    // itself.
    const auto [line, column] = Find(";", "\")");
    const CliRun run = Explain(line, column + 3);
    EXPECT_EQ(run.Exit, ExitOk) << run.Err;
    EXPECT_NE(run.Out.find("level 0: ExtHighlighter1 start-stop entry 1 \";\" (no stop key), stretch from " +
                           Point(line, column) + '\n'),
              std::string::npos)
        << run.Out;
}

TEST_F(CliExplain, StretchOverTwoLinesNamesTheLineWhereItOpened)
{
    const auto [openLine, openColumn] = Find("Test1");
    const auto [line, column] = Find("ends");
    // ends lies on a later line than Test1, so the stretch's start is on another line than the
    // position asked about.
    const CliRun run = Explain(line, column);
    EXPECT_EQ(run.Exit, ExitOk) << run.Err;
    EXPECT_GT(line, openLine);
    EXPECT_NE(run.Out.find("level 0: ExtHighlighter1 start-stop entry 6 \"Test1\" to \"Test2\", stretch from " +
                           Point(openLine, openColumn) + '\n'),
              std::string::npos)
        << run.Out;
}

TEST_F(CliExplain, StretchKeptOpenByAnEscapeNamesTheEscape)
{
    WriteBytes(FDir.File("escape.ini"), "[Sections]\n\"|\"=0,0,1,0,-1,255,0,0,0,92,\n");
    WriteBytes(FFile, R"(x "a \" b" y)");
    const std::vector<std::string> lists{"--lists", FDir.File("escape.ini")};
    // In x "a \" b" y the opening quote is column 3, the backslash 6, the quote after it 7 and b
    // 9, so column 9 lies past a quote that did not end the stretch.
    const CliRun text = Explain(1, 9, lists);
    EXPECT_EQ(text.Exit, ExitOk) << text.Err;
    EXPECT_NE(text.Out.find("stretch from 1:3, kept open by the escape at 1:6\n"), std::string::npos) << text.Out;

    std::vector<std::string> json = lists;
    json.insert(json.end(), {"--format", "json"});
    const CliRun run = Explain(1, 9, json);
    ASSERT_EQ(run.Exit, ExitOk) << run.Err;
    const auto parsed = nlohmann::ordered_json::parse(run.Out);
    EXPECT_EQ(parsed["nesting"][0]["escapes"], nlohmann::ordered_json::parse(R"([{"line":1,"column":6}])"));
    // Where no escape kept it open there is no such member.
    const auto before = nlohmann::ordered_json::parse(Explain(1, 4, json).Out);
    EXPECT_FALSE(before["nesting"][0].contains("escapes"));
}

TEST_F(CliExplain, KeywordInsideACommentSaysWhyItWasRefused)
{
    const auto [line, column] = Find("open", ";");
    // This open lies after the semicolon, inside the comment, so explain lists it as refused,
    // naming its entry and the scope and priority test that turned it down.
    const CliRun run = Explain(line, column);
    EXPECT_EQ(run.Exit, ExitOk) << run.Err;
    EXPECT_NE(run.Out.find("refused here:\n  ExtHighlighter1 keyword entry " + std::to_string(KeywordNumber("open")) +
                           " \"open\" at " + Point(line, column) + '-' + Point(line, column + 3) +
                           ": scope or priority: scope 0 and priority 0 do not admit it where context number 1 and "
                           "enclosing priority 0 are in effect, inside ExtHighlighter1 start-stop entry 1 \";\"\n"),
              std::string::npos)
        << run.Out;
}

TEST_F(CliExplain, PlainTextAndJson)
{
    const auto [line, column] = Find("QUVR_Host");
    // column - 1 is the space before QUVR_Host, and these two lines are the whole of what explain
    // prints for plain text.
    const CliRun plain = Explain(line, column - 1);
    EXPECT_EQ(plain.Out, Point(line, column - 1) + " \" \"\nplain text\n");

    const CliRun run = Explain(line, column, {"--format", "json"});
    EXPECT_EQ(run.Exit, ExitOk) << run.Err;
    // Column column is Q itself, inside start-stop entry 4 whose start key is QUVR_, with nothing
    // refused there.
    const nlohmann::json json = nlohmann::json::parse(run.Out);
    EXPECT_EQ(json["line"], line);
    EXPECT_EQ(json["character"], "Q");
    EXPECT_EQ(json["plain"], false);
    ASSERT_EQ(json["nesting"].size(), 1u);
    EXPECT_EQ(json["nesting"][0]["kind"], "startstop");
    EXPECT_EQ(json["nesting"][0]["entry"], 4);
    EXPECT_EQ(json["nesting"][0]["start"], "QUVR_");
    EXPECT_EQ(json["nesting"][0]["begin"]["column"], column);
    EXPECT_TRUE(json["refused"].empty());
}

TEST_F(CliExplain, PositionErrors)
{
    const std::vector<std::string> lines = SampleLines();
    // The placeholder at index 0 makes the last index the last line number.
    const int last = static_cast<int>(lines.size()) - 1;
    EXPECT_EQ(Explain(last + 1, 1).Exit, ExitError);
    EXPECT_EQ(Explain(1, static_cast<int>(lines[1].size()) + 2).Exit, ExitError);
    // A comment that ends at its paragraph's end is closed there: the end position is outside it.
    const int end = static_cast<int>(lines[1].size()) + 1;
    EXPECT_EQ(Explain(1, end).Out, Point(1, end) + " end of line\nplain text\n");
    EXPECT_NE(Explain(1, end - 1).Out.find("run in effect: style none, foreground #408080 (8421440), background none, "
                                           "context number 1, pointer 0\n"),
              std::string::npos);
    EXPECT_EQ(RunCommand({"explain", FFile, "0:1"}).Exit, ExitUsage);
    EXPECT_EQ(RunCommand({"explain", FFile, "2"}).Exit, ExitUsage);
    EXPECT_EQ(RunCommand({"explain", FFile}).Exit, ExitUsage);
}

} // namespace
} // namespace Lexigraf
