// CliImportTest.cpp - lexigraf-cli import and export: the looks an import gives, its report and exit codes,
// and export followed by import keeping the looks.
#include <gtest/gtest.h>

#include "CliRun.h"
#include "tests/support/TempDir.h"

namespace Lexigraf {
namespace {

using TestSupport::ReadBytes;
using TestSupport::RunCommand;
using TestSupport::TempDir;

// Builds the path of a fixture under the interchange folder of LEXIGRAF_TEST_DATA. For example,
// Data("mini.lang") gives that folder followed by "/interchange/mini.lang".
std::string Data(const std::string& name)
{
    return std::string(LEXIGRAF_TEST_DATA) + "/interchange/" + name;
}

// The ANSI text of a fixture's sample coloured by the lists of an INI file.
std::string Coloured(const std::string& ini, const std::string& text)
{
    // A failed run records a failure but still returns its output, so the caller's search then
    // fails with the whole output printed.
    const auto run = RunCommand({"highlight", "--lists", ini, "--format", "ansi", text});
    EXPECT_EQ(run.Exit, 0) << run.Err;
    return run.Out;
}

// Builds one coloured stretch as the ANSI output writes it: ESC [, the codes, m, the text, then
// the reset ESC [0m. For example, Ansi("1;38;2;0;0;255", "if") is bold with foreground 0,0,255
// around "if". Tests search for these bytes exactly, so the codes must follow the order the
// highlighter emits.
std::string Ansi(const char* codes, const char* text)
{
    return std::string("\x1b[") + codes + "m" + text + "\x1b[0m";
}

// Joins plain text on either side of a stretch, so a row can demand that a look starts right after
// a tab or blank and not in the middle of a word.
std::string Around(const char* before, const std::string& middle, const char* after)
{
    std::string text(before);
    text += middle;
    text += after;
    return text;
}

// One row of the look table; present is true when shown must appear in the output and false when
// it must not.
struct LookRow {
    const char* name;
    const char* fixture;
    const char* sample;
    std::string shown; // a stretch of the ANSI output the import must give
    bool present;
};

TEST(CliImport, UdlRulesGiveTheirLooks)
{
    // A false row shows that a rule did not fire, such as a prefix keyword inside a word or
    // operator2 touching text. The line-comment-after-text row is plain text with no escape, so
    // that stretch must come out uncoloured.
    const LookRow rows[] = {
        {"whole-word keyword, bold", "udl-keywords.xml", "udl-keywords.txt", Ansi("1;38;2;0;0;255", "if"), true},
        {"keyword after a tab", "udl-keywords.xml", "udl-keywords.txt", Around("\t", Ansi("3;38;2;255;0;0", "prefix"), ""), true},
        {"prefix keyword inside a word", "udl-keywords.xml", "udl-keywords.txt", Ansi("3;38;2;255;0;0", "xpre"), false},
        {"single-quoted phrase over blanks", "udl-keywords.xml", "udl-keywords.txt",
         Ansi("4;38;2;0;128;0;48;2;255;255;0", "end   loop"), true},
        {"operator touching a word", "udl-keywords.xml", "udl-keywords.txt", Ansi("38;2;128;0;0", "+"), true},
        {"operator2 between blanks", "udl-keywords.xml", "udl-keywords.txt", Around(" ", Ansi("38;2;128;0;0", "--"), " "), true},
        {"operator2 touching text", "udl-keywords.xml", "udl-keywords.txt", Ansi("38;2;128;0;0", "--") + "c", false},
        {"caseless keyword", "udl-containers.xml", "udl-containers.txt", Ansi("1;38;2;0;0;255", "TODO") + " ", true},
        {"line comment after blanks", "udl-containers.xml", "udl-containers.txt",
         Ansi("38;2;0;192;0", "; todo in a line comment"), true},
        {"line comment after text", "udl-containers.xml", "udl-containers.txt", "x ; not at the start", true},
        {"keyword nested in a block comment", "udl-containers.xml", "udl-containers.txt",
         Ansi("1;38;2;0;0;255", "TODO"), true},
        {"delimiter to the line end", "udl-containers.xml", "udl-containers.txt",
         Ansi("38;2;128;0;128", "<rest of line"), true},
        {"hex number", "udl-containers.xml", "udl-containers.txt", Ansi("38;2;255;128;0", "0x1F"), true},
    };
    TempDir dir;
    for (const LookRow& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string ini = dir.File(std::string(row.fixture) + ".ini");
        // ASSERT returns from the whole test, so one failed import ends every remaining row and
        // not just this one.
        ASSERT_EQ(RunCommand({"import", Data(row.fixture), ini}).Exit, 0);
        const std::string out = Coloured(ini, Data(row.sample));
        // Comparing the search result with present covers both kinds of row in one check.
        EXPECT_EQ(out.find(row.shown) != std::string::npos, row.present) << out;
    }
}

TEST(CliImport, ReportNamesEachRuleNotImportedExactly)
{
    // Each line is a stretch of the import report in the form "file:line: kind: rule: reason". The
    // Folders row has no file prefix, so it matches without one.
    struct Row {
        const char* fixture;
        const char* line;
    };
    const Row rows[] = {
        {"udl-keywords.xml", "udl-keywords.xml:13: approx: Keywords3: a phrase in double quotes"},
        {"udl-approx.xml", "udl-approx.xml:5: approx: line comment: the continue character '\\' also keeps"},
        {"udl-approx.xml", "udl-approx.xml:5: approx: block comment: closes } end: only '}' ends it"},
        {"udl-approx.xml", "approx: Folders in code1: coloured as keywords"},
        {"udl-approx.xml", "udl-approx.xml:13: approx: numbers: the number highlighter marks decimal and 0x/$ "
                           "hexadecimal words only, not L"},
        {"udl-approx.xml", "udl-approx.xml:14: approx: FOLDER IN CODE1: the font 'Courier ' becomes"},
        {"mini.lang", "mini.lang:28: dropped: context 'heredoc': it refers back to its start match"},
        {"mini.lang", "mini.lang:40: dropped: context 'nowhere:thing': its language cannot be found"},
    };
    TempDir dir;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.line);
        // Every row imports with the same scheme into the same out.ini; only the printed report is
        // checked, not the file.
        const auto run = RunCommand({"import", "--scheme", Data("distinct-scheme.xml"), Data(row.fixture),
                                     dir.File("out.ini")});
        EXPECT_EQ(run.Exit, 0) << run.Err;
        EXPECT_NE(run.Out.find(row.line), std::string::npos) << run.Out;
        // Each report, whatever the fixture, must also carry the "rules: " summary.
        EXPECT_NE(run.Out.find("rules: "), std::string::npos);
    }
}

TEST(CliImport, LangContextsTakeTheSchemeStyles)
{
    TempDir dir;
    const std::string ini = dir.File("mini.ini");
    // The distinct scheme gives each style its own colour, so the ANSI codes in the output tell
    // which scheme style a context took.
    ASSERT_EQ(RunCommand({"import", "--scheme", Data("distinct-scheme.xml"), Data("mini.lang"), ini}).Exit, 0);
    const std::string out = Coloured(ini, Data("mini.txt"));
    // def:keyword, def:comment, def:string, def:special-char and def:type each have their own colour.
    EXPECT_NE(out.find(Ansi("38;2;0;0;3", "while") + " x " + Ansi("38;2;0;0;3", "do")), std::string::npos) << out;
    EXPECT_NE(out.find(Ansi("38;2;0;0;1", "# comment while")), std::string::npos) << out;
    // def:escape becomes the string entry's escape character (its tenth INI field, 92 = backslash).
    EXPECT_NE(ReadBytes(ini).find("\"|\"=1,0,1001,0,"), std::string::npos);
    // The string entry must end in 92 followed by CR LF, so the INI written by import uses CR LF
    // line ends.
    EXPECT_NE(ReadBytes(ini).find(",92,\r\n"), std::string::npos) << ReadBytes(ini);
    EXPECT_NE(out.find(Ansi("38;2;0;0;5", "uint32")), std::string::npos) << out;
    EXPECT_NE(out.find(Ansi("38;2;0;0;6", "42")), std::string::npos) << out;
}

// Forms the installed languages use, each in one line of the fixture's text.
TEST(CliImport, LangExpressionsAndContainersLookAsGtkSourceViewShowsThem)
{
    // Stretches joined with no gap between them require the two runs to sit side by side in the
    // output.
    const struct {
        const char* name;
        std::string shown;
    } rows[] = {
        {"an inlined expression keeps its own options", Ansi("38;2;0;0;7", "#define A \\")},
        {"a container continued by a backslash ends at the next line's end", "\nint\n"},
        {"a comment after a word edge", Ansi("38;2;0;0;5", "abc:")},
        {"a code point beyond a byte matches nothing", Ansi("38;2;0;0;3", "aa!")},
        {"an end referring back to the start's quote",
         Ansi("38;2;0;0;2", "'it\"s'") + " " + Ansi("38;2;0;0;2", "\"x\"")},
        {"whole keys take their sub-pattern's style, not their contents' error",
         Ansi("38;2;0;0;19", "<") + Ansi("38;2;0;0;36", "a")},
        {"a reference's style-ref", Ansi("38;2;0;0;3", "'q'") + Ansi("38;2;0;0;19", ">")},
        {"a container that ends at once: its start, and what follows right after it",
         Ansi("38;2;0;0;20", "::after") + " " + Ansi("38;2;0;0;5", "after") + "\n"},
        {"a container that starts on nothing", Ansi("38;2;0;0;6", "7")},
        {"a match that begins with a backslash escapes the container's end",
         Ansi("38;2;0;0;3", "\\\"") + Ansi("38;2;0;0;2", "b\"")},
        {"an escaped character starts no container", Ansi("38;2;0;0;4", "\\\"") + "c\n"},
    };
    TempDir dir;
    const std::string ini = dir.File("probe.ini");
    const auto run =
        RunCommand({"import", "--scheme", Data("distinct-scheme.xml"), Data("lang-expressions.lang"), ini});
    ASSERT_EQ(run.Exit, 0) << run.Err;
    // The summary must match exactly; adding or changing a form in lang-expressions.lang changes
    // these counts.
    EXPECT_NE(run.Out.find("rules: 12 exact, 2 approx, 0 dropped"), std::string::npos) << run.Out;
    const std::string out = Coloured(ini, Data("lang-expressions.txt"));
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_NE(out.find(row.shown), std::string::npos) << out;
    }
}

TEST(CliImport, JsonReportHoldsTheSameLines)
{
    TempDir dir;
    // The same fixture is imported once with the text report and once with the JSON report, into
    // different files.
    const auto text = RunCommand({"import", Data("udl-approx.xml"), dir.File("a.ini")});
    const auto json = RunCommand({"import", "--format", "json", Data("udl-approx.xml"), dir.File("b.ini")});
    ASSERT_EQ(json.Exit, 0);
    EXPECT_NE(json.Out.find("\"kind\":\"approx\""), std::string::npos);
    EXPECT_NE(json.Out.find("\"summary\":{\"exact\":"), std::string::npos);
    EXPECT_NE(json.Out.find("only '}' ends it"), std::string::npos);
    // Byte-identical INI files show that --format changes only the report and never what is
    // written.
    EXPECT_EQ(ReadBytes(dir.File("a.ini")), ReadBytes(dir.File("b.ini")));
}

TEST(CliImport, ExitCodes)
{
    TempDir dir;
    // A malformed file exits 1 and names the file with line and column in the error output.
    const auto malformed = RunCommand({"import", Data("malformed.xml"), dir.File("m.ini")});
    EXPECT_EQ(malformed.Exit, 1);
    EXPECT_NE(malformed.Err.find("malformed.xml:5:1:"), std::string::npos) << malformed.Err;
    // A missing input also exits 1, like other failures of input.
    EXPECT_EQ(RunCommand({"import", dir.File("missing.xml"), dir.File("m.ini")}).Exit, 1);
    // udl-two.xml holds more than one language, so import must be told which one; the error names
    // the --language option.
    const auto several = RunCommand({"import", Data("udl-two.xml"), dir.File("t.ini")});
    EXPECT_EQ(several.Exit, 1);
    EXPECT_NE(several.Err.find("--language"), std::string::npos);
    EXPECT_EQ(RunCommand({"import", "--language", "Two", Data("udl-two.xml"), dir.File("t.ini")}).Exit, 0);
    // A --language name not found in the file fails with exit 1.
    EXPECT_EQ(RunCommand({"import", "--language", "Three", Data("udl-two.xml"), dir.File("t.ini")}).Exit, 1);
    // Exit 2 marks wrong usage: import with no output file, export with no --format, or an unknown
    // format such as csv.
    EXPECT_EQ(RunCommand({"import", Data("udl-two.xml")}).Exit, 2);
    EXPECT_EQ(RunCommand({"export", dir.File("t.ini"), dir.File("t.xml")}).Exit, 2);
    EXPECT_EQ(RunCommand({"export", "--format", "csv", dir.File("t.ini"), dir.File("t.xml")}).Exit, 2);
}

TEST(CliExport, ImportOfTheExportKeepsTheLooks)
{
    // Each pair is a UDL fixture and a sample text coloured by it.
    const std::pair<const char*, const char*> fixtures[] = {{"udl-keywords.xml", "udl-keywords.txt"},
                                                            {"udl-containers.xml", "udl-containers.txt"}};
    TempDir dir;
    for (const auto& [fixture, sample] : fixtures) {
        SCOPED_TRACE(fixture);
        // The same three files are reused and overwritten for each fixture.
        const std::string first = dir.File("first.ini"), udl = dir.File("back.xml"), second = dir.File("second.ini");
        ASSERT_EQ(RunCommand({"import", Data(fixture), first}).Exit, 0);
        // Export writes the first INI back as a user language named Back, which is then imported
        // again into the second INI.
        const auto exported = RunCommand({"export", "--format", "udl", "--name", "Back", first, udl});
        ASSERT_EQ(exported.Exit, 0) << exported.Err;
        ASSERT_EQ(RunCommand({"import", udl, second}).Exit, 0);
        EXPECT_EQ(Coloured(first, Data(sample)), Coloured(second, Data(sample)));
        // Colouring the fixture file itself gives a second text, so the round trip is checked on
        // more than the sample.
        EXPECT_EQ(Coloured(first, Data(fixture)), Coloured(second, Data(fixture)));
    }
}

TEST(CliExport, ReportsWhatAUserLanguageCannotHold)
{
    TempDir dir;
    const std::string ini = dir.File("mini.ini");
    ASSERT_EQ(RunCommand({"import", Data("mini.lang"), ini}).Exit, 0);
    // Export still exits 0 when a rule cannot be held in a user language; it only reports it.
    const auto run = RunCommand({"export", "--format", "udl", ini, dir.File("mini.xml")});
    ASSERT_EQ(run.Exit, 0);
    EXPECT_NE(run.Out.find("mini.ini:"), std::string::npos);
    // The report names the INI file and marks the expression rule as dropped.
    EXPECT_NE(run.Out.find(": dropped: expression"), std::string::npos) << run.Out;
}

} // namespace
} // namespace Lexigraf
