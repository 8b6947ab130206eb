// CliLintTest.cpp - "lexigraf-cli lint" run in-process: finding lines with INI lines or entry numbers, JSON,
// lines that do not read, exit codes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli/Cli.h"
#include "keywords/KeywordList.h"
#include "keywords/ListFiles.h"
#include "platform/Stream.h"
#include "tests/cli/CliRun.h"
#include "tests/support/TempDir.h"

namespace Lexigraf {
namespace {

using TestSupport::CliRun;
using TestSupport::RunCommand;
using TestSupport::TempDir;
using TestSupport::WriteBytes;

// A comment, another section and a blank line ahead of the lists, so INI lines differ from entry numbers.
constexpr const char* FindingsIni = "; lists for the lint test\n"
                                    "[Other]\n"
                                    "x=1\n"
                                    "\n"
                                    "[Keywords]\n"
                                    "abc=0,0,0,0,-1,255,0,0,\n"
                                    "setq=0,0,1,0,-1,255,0,0,\n"
                                    "SETQ=0,0,1,0,-1,255,0,0,\n"
                                    "[Sections]\n"
                                    "{|=0,0,1,0,-1,255,0,0,0,\n";

TEST(CliLint, TextLinesNameFileLineSeverityAndEntry)
{
    const TempDir dir;
    const std::string file = dir.File("lists.ini");
    WriteBytes(file, FindingsIni);
    const CliRun run = RunCommand({"lint", file});
    EXPECT_EQ(run.Exit, ExitError);
    EXPECT_EQ(run.Err, "");
    EXPECT_EQ(run.Out,
              file + ":6: error: never searched: ContextNum is 0, and the highlighter skips such keywords [entry 1 \"abc\"]\n" +
                  file + ":8: error: shadowed: never applied, because \"setq\" at line 7 matches the same text first "
                         "and is admitted wherever this one is [entry 3 \"SETQ\"]\n" +
                  file + ":8: error: will not read back: its name equals that of line 7 without regard to case, and an "
                         "INI save keeps one line for both, with that entry's values [entry 3 \"SETQ\"]\n" +
                  file + ":10: warning: never ends: no stop key, and neither ParEnd nor EndAtDelimiter, so its stretch "
                         "runs to the end of the text [entry 1 \"{|\"]\n");
}

TEST(CliLint, JsonHoldsTheSameFindings)
{
    const TempDir dir;
    const std::string file = dir.File("lists.ini");
    WriteBytes(file, FindingsIni);
    const CliRun run = RunCommand({"lint", "--format", "json", file});
    EXPECT_EQ(run.Exit, ExitError);
    const nlohmann::json json = nlohmann::json::parse(run.Out);
    EXPECT_EQ(json["file"], file);
    ASSERT_EQ(json["findings"].size(), 4u);
    const nlohmann::json& last = json["findings"][3];
    EXPECT_EQ(last["line"], 10);
    EXPECT_EQ(last["severity"], "warning");
    EXPECT_EQ(last["check"], "never-ends");
    EXPECT_EQ(last["list"], "startstop");
    EXPECT_EQ(last["entry"], 1);
    EXPECT_EQ(last["text"], "{|");
}

// One case of the exit-code table, run under its name as a scoped trace.
struct ExitRow {
    const char* name;
    const char* ini;
    int exit;
    // An empty string means stdout must be empty as a whole; otherwise this is only a prefix of
    // the first line.
    const char* out; // after "FILE:"
};

const ExitRow ExitRows[] = {
    {"no findings", "[Keywords]\nsetq=2,0,1,0,-1,255,0,0,\n", ExitOk, ""},
    {"warnings alone", "[Sections]\n{|=0,0,1,0,-1,255,0,0,0,\n", ExitOk, "2: warning: never ends"},
    {"a line that does not read", "[Keywords]\nok=0,0,1,0,-1,255,0,0,\n\nbad=0,x,1,0,-1,255,0,0,\n", ExitError,
     "4: error: does not read: 'x' is not a valid integer value\n"},
};

TEST(CliLint, ExitCodes)
{
    const TempDir dir;
    const std::string file = dir.File("lists.ini");
    for (const ExitRow& row : ExitRows) {
        SCOPED_TRACE(row.name);
        WriteBytes(file, row.ini);
        const CliRun run = RunCommand({"lint", file});
        EXPECT_EQ(run.Exit, row.exit);
        // rfind with position 0 returns 0 only when stdout starts with "FILE:" plus the expected
        // text.
        if (*row.out == '\0')
            EXPECT_EQ(run.Out, "");
        else
            EXPECT_EQ(run.Out.rfind(file + ':' + row.out, 0), 0u) << run.Out;
    }
    // A NUL byte ends the reading as for the other commands: the lines after it are not linted.
    WriteBytes(file, std::string("[Keywords]\nab=0,0,1,0,-1,255,0,0,\nc\0d\nzero=0,0,0,0,-1,255,0,0,\n", 63));
    const CliRun nul = RunCommand({"lint", file});
    EXPECT_EQ(nul.Exit, ExitOk);
    EXPECT_EQ(nul.Out, "");
    EXPECT_NE(nul.Err.find(file + ":3: a NUL byte ends the text here"), std::string::npos) << nul.Err;
    // A missing file is an error, but a missing file argument and the rejected options below exit
    // with ExitUsage.
    EXPECT_EQ(RunCommand({"lint", dir.File("missing.ini")}).Exit, ExitError);
    EXPECT_EQ(RunCommand({"lint"}).Exit, ExitUsage);
    EXPECT_EQ(RunCommand({"lint", "--regex-startstop", file}).Exit, ExitUsage);
    EXPECT_EQ(RunCommand({"lint", "--format", "xml", file}).Exit, ExitUsage);
}

// Outside INI files LINE is the entry's number.
TEST(CliLint, BinaryAndPlainTextListsNumberTheirEntries)
{
    const TempDir dir;
    const std::string binary = dir.File("keys.kbn");
    {
        TExtKeywordList list;
        // The two entries differ only in their third number, 1 against 0, so only "zero" can draw
        // the never-searched error.
        list.AddExtKeyword("ok", 0, 0, 1, 0, 0, 0, clDefault, 255);
        list.AddExtKeyword("zero", 0, 0, 0, 0, 0, 0, clDefault, 255);
        TFileStream stream(binary, TFileStream::fmCreate);
        WriteKeywordListFile(stream, list);
    }
    const CliRun bin = RunCommand({"lint", binary});
    EXPECT_EQ(bin.Exit, ExitError);
    EXPECT_EQ(bin.Out.rfind(binary + ":2: error: never searched", 0), 0u) << bin.Out;

    const std::string text = dir.File("keys.txt");
    WriteBytes(text, "a|b\nx|\n");
    // The same plain text is refused with ExitUsage until --kind names the list it holds.
    EXPECT_EQ(RunCommand({"lint", text}).Exit, ExitUsage);
    const CliRun plain = RunCommand({"lint", "--kind", "startstop", text});
    EXPECT_EQ(plain.Exit, ExitOk);
    EXPECT_EQ(plain.Out.rfind(text + ":2: warning: never ends", 0), 0u) << plain.Out;
}

TEST(CliLint, RegexListsAreCompiled)
{
    const TempDir dir;
    const std::string file = dir.File("regex.ini");
    WriteBytes(file, "[Keywords]\n(ab=0,0,1,0,-1,255,0,0,\n");
    EXPECT_EQ(RunCommand({"lint", file}).Exit, ExitOk);
    const CliRun run = RunCommand({"lint", "--regex", file});
    EXPECT_EQ(run.Exit, ExitError);
    EXPECT_NE(run.Out.find(":2: error: expression does not compile: Regular expression \"(ab\": "), std::string::npos)
        << run.Out;
}

} // namespace
} // namespace Lexigraf
