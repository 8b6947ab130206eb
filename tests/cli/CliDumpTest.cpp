// CliDumpTest.cpp - "lexigraf-cli dump" run in-process: output, partial lists, messages and exit codes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include <sys/stat.h>

#include "cli/Cli.h"
#include "cli/ListJson.h"
#include "keywords/KeywordList.h"
#include "keywords/ListFiles.h"
#include "keywords/StartStopKeyList.h"
#include "platform/Stream.h"
#include "tests/cli/CliRun.h"
#include "tests/support/Golden.h"
#include "tests/support/TempDir.h"

namespace Lexigraf {
namespace {

using nlohmann::ordered_json;

using TestSupport::ReadBytes;
using TestSupport::TempDir;
using TestSupport::WriteBytes;

using TestSupport::CliRun;
using TestSupport::RunCommand;

// Resolves NAME through the shared CLI test data lookup, so each test names its fixture file
// without a directory.
std::string Data(const std::string& name)
{
    return TestSupport::CliData(name);
}

// The one JSON line of a dump; fails the test when there is not exactly one.
ordered_json ParseOutput(const CliRun& run)
{
    // An empty output would slip past the next check: find returns npos and size() - 1 wraps to
    // npos too, so this line is what catches it.
    EXPECT_FALSE(run.Out.empty());
    // The only newline must be the last character, so a dump is exactly one line.
    EXPECT_EQ(run.Out.find('\n'), run.Out.size() - 1) << run.Out;
    // Malformed JSON makes parse throw, which fails the test at this call.
    return ordered_json::parse(run.Out);
}

// Compares with NAME.golden; UPDATE_GOLDEN=1 rewrites it.
void ExpectGolden(const std::string& actual, const std::string& name)
{
    // The golden file sits beside the other CLI data as NAME.golden, e.g. "lists" compares with
    // lists.golden.
    TestSupport::ExpectGoldenBytes(actual, Data(name + ".golden"));
}

// Without --base the INI is read with the extended readers, and the whole JSON line must match the
// golden file byte for byte.
TEST(CliDump, IniGivesBothListsWithEveryField)
{
    const CliRun run = RunCommand({"dump", Data("lists.ini")});
    EXPECT_EQ(run.Exit, ExitOk);
    EXPECT_EQ(run.Err, "");
    ExpectGolden(run.Out, "lists");
}

// Fields the base readers drop or cut differently; the extended values are in lists.golden.
struct BaseFieldRow {
    const char* name;
    const char* pointer;
    int base;
    int extended;
};
// In the first row 4464 is 70000 - 65536, the low 16 bits of 70000, while the base value keeps all
// of 70000.
const BaseFieldRow BaseFieldRows[] = {
    {"context number keeps 32 bits", "/keywords/Entries/0/ContextNum", 70000, 4464},
    {"keyword scope", "/keywords/Entries/0/Scope", 0, 3},
    {"keyword priority", "/keywords/Entries/0/Priority", 0, 7},
    {"flags keep ParEnd only", "/startstop/Entries/0/Flags", 1, 7},
    {"start-stop scope", "/startstop/Entries/0/Scope", 0, 5},
    {"start-stop priority", "/startstop/Entries/0/Priority", 0, 6},
};

// Both runs read the same INI file; only the --base flag differs, so each row isolates one field
// where the two readers disagree.
TEST(CliDump, BaseReadsIniWithBaseClasses)
{
    const ordered_json base = ParseOutput(RunCommand({"dump", "--base", Data("lists.ini")}));
    const ordered_json extended = ParseOutput(RunCommand({"dump", Data("lists.ini")}));
    for (const auto& row : BaseFieldRows) {
        SCOPED_TRACE(row.name);
        // A pointer such as "/startstop/Entries/0/Flags" walks object keys and array indexes, and
        // at() throws when the path is missing, failing the row.
        const ordered_json::json_pointer pointer(row.pointer);
        EXPECT_EQ(base.at(pointer), row.base);
        EXPECT_EQ(extended.at(pointer), row.extended);
    }
}

// Which members a file yields; nullopt means the member is absent.
struct FileRow {
    const char* name;
    std::vector<std::string> options;
    const char* file;
    std::optional<int> keywords;
    std::optional<int> startStop;
    int exit;
    const char* err;
};
// Even rows that end in an error still print a JSON line holding the lists read before the
// failure, as the counts show: e.g. two keywords and no start-stop member.
const FileRow FileRows[] = {
    {"bad keyword stops before it, start-stop never read",
     {},
     "bad-number-line-3.ini",
     2,
     std::nullopt,
     ExitError,
     "lexigraf-cli: {file}: [Keywords] line 4: 'x' is not a valid integer value\n"},
    {"bad start-stop line keeps keywords and earlier keys",
     {},
     "bad-sections-line-2.ini",
     1,
     1,
     ExitError,
     "lexigraf-cli: {file}: [Sections] line 6: '' is not a valid integer value\n"},
    {"missing section gives an empty list", {}, "keywords-only.ini", 1, 0, ExitOk, ""},
    {"kind picks one section", {"--kind", "startstop"}, "lists.ini", std::nullopt, 3, ExitOk, ""},
    {"kind as one argument", {"--kind=keywords"}, "lists.ini", 2, std::nullopt, ExitOk, ""},
    {"plain text keywords", {"--kind", "keywords"}, "list.txt", 4, std::nullopt, ExitOk, ""},
    {"plain text start-stop keys", {"--kind", "startstop"}, "list.txt", std::nullopt, 4, ExitOk, ""},
    {"wrong signature",
     {},
     "wrong-signature.kbn",
     std::nullopt,
     std::nullopt,
     ExitError,
     "lexigraf-cli: File does not contain valid keyword list\n"},
    {"wrong signature for start-stop keys",
     {"--kind", "startstop"},
     "wrong-signature.kbn",
     std::nullopt,
     std::nullopt,
     ExitError,
     "lexigraf-cli: File does not contain valid start-stop list\n"},
    {"byte-order mark in front", {}, "byte-order-mark.ini", 1, 1, ExitOk, ""},
    {"NUL byte ends an INI file with a warning",
     {},
     "nul-line-3.ini",
     2,
     0,
     ExitOk,
     "lexigraf-cli: warning: {file}:3: a NUL byte ends the text here; the rest of the file was not read\n"},
    {"NUL byte ends a plain text list with a warning",
     {"--kind", "keywords"},
     "nul-line-2.txt",
     2,
     std::nullopt,
     ExitOk,
     "lexigraf-cli: warning: {file}:2: a NUL byte ends the text here; the rest of the file was not read\n"},
};

// Each row is built as "dump", then the row's options, then the data path, so options always
// precede the file.
TEST(CliDump, MembersAndErrorsPerFile)
{
    for (const auto& row : FileRows) {
        SCOPED_TRACE(row.name);
        std::vector<std::string> args{"dump"};
        args.insert(args.end(), row.options.begin(), row.options.end());
        args.push_back(Data(row.file));
        const CliRun run = RunCommand(args);
        EXPECT_EQ(run.Exit, row.exit);
        std::string err = row.err;
        // Only the first "{file}" is replaced; 6 is the length of "{file}".
        if (const std::size_t at = err.find("{file}"); at != std::string::npos)
            err.replace(at, 6, Data(row.file));
        EXPECT_EQ(run.Err, err);
        // ParseOutput is called on failing runs too, so every row expects one JSON line even when
        // the exit code is an error.
        const ordered_json json = ParseOutput(run);
        // codePage is the one member every row has, whatever else is read.
        EXPECT_EQ(json.at("codePage"), 1252);
        // Member count is codePage plus each list present, e.g. --kind startstop on lists.ini
        // gives 1 + 0 + 1 = 2.
        EXPECT_EQ(json.size(), 1 + std::size_t{row.keywords.has_value()} + std::size_t{row.startStop.has_value()});
        if (row.keywords) {
            EXPECT_EQ(json.at("keywords").at("Count"), *row.keywords);
        }
        if (row.startStop) {
            EXPECT_EQ(json.at("startstop").at("Count"), *row.startStop);
        }
    }
}

// Plain text lines carry only the key text, so each field checked here comes from the defaults of
// a new entry.
TEST(CliDump, PlainTextLinesGetNewEntryDefaults)
{
    const ordered_json keywords = ParseOutput(RunCommand({"dump", "--kind", "keywords", Data("list.txt")}));
    const ordered_json& word = keywords.at("/keywords/Entries/2"_json_pointer);
    // As a keyword the line stays whole, pipes included, whereas the start-stop reading below
    // splits the same kind of line at its first pipe.
    EXPECT_EQ(word.at("Keyword"), "a|b|c");
    EXPECT_EQ(word.at("ContextNum"), 1);
    EXPECT_EQ(word.at("Background"), clDefault);
    EXPECT_EQ(word.at("Foreground"), clDefault);

    const ordered_json keys = ParseOutput(RunCommand({"dump", "--kind", "startstop", Data("list.txt")}));
    const ordered_json& entries = keys.at("/startstop/Entries"_json_pointer);
    // "a|b|c" splits into start "a" and stop "b|c": only the first pipe separates the keys.
    EXPECT_EQ(entries[2].at("StartKey"), "a");
    EXPECT_EQ(entries[2].at("StopKey"), "b|c");
    // A line with nothing before its pipe gives an empty start key rather than being skipped.
    EXPECT_EQ(entries[3].at("StartKey"), "");
    EXPECT_EQ(entries[3].at("StopKey"), "lead");
    EXPECT_EQ(entries[0].at("ContextNum"), 1);
    EXPECT_EQ(entries[0].at("Flags"), 0);
}

// Builds both lists in memory with every field set to non-default values, and writes each to a
// temp file on demand in the binary list form.
class CliDumpBinary : public ::testing::Test {
protected:
    CliDumpBinary()
    {
        // The first keyword holds non-ASCII text; CharacterWithoutCodePageByteIsCountedAsWarning
        // relies on finding its encoded bytes in the written file.
        FKeywords.AddExtKeyword("\xE9t\xE9", MatchCase, fsBold, 3, 4, 5, 6, clNone, 0x0000FF);
        FKeywords.AddExtKeyword("end", WholeWords, 0, 1, 0, 0x7FFF, 0, clDefault, clDefault);
        // Reserved is set to non-zero values so the JSON comparisons also cover that field
        // surviving a write and a read.
        FKeywords.KeyList()[1]->Reserved = 9;
        FStartStop.AddExtKey("/*", "*/", 0, fsItalic, 2, 7, 8, 0, clNone, 0x808080, ParEnd | Collapsible);
        FStartStop.ItemPtr(0)->Reserved = 3;
    }

    // Returns the path of a fresh binary keyword file; each call rewrites the same name.
    std::string WriteKeywordFile()
    {
        const std::string name = FDir.File("keywords.kbn");
        TFileStream stream(name, TFileStream::fmCreate);
        WriteKeywordListFile(stream, FKeywords);
        return name;
    }

    std::string WriteStartStopFile()
    {
        const std::string name = FDir.File("keys.kbn");
        TFileStream stream(name, TFileStream::fmCreate);
        WriteStartStopListFile(stream, FStartStop);
        return name;
    }

    TempDir FDir;
    TExtKeywordList FKeywords;
    TExtStartStopList FStartStop;
};

// No --kind is given for the keyword file, so the dump chooses the list from the file's signature
// and prints only that member.
TEST_F(CliDumpBinary, SignatureDecidesTheKind)
{
    const CliRun keywordRun = RunCommand({"dump", WriteKeywordFile()});
    EXPECT_EQ(keywordRun.Exit, ExitOk);
    EXPECT_EQ(keywordRun.Err, "");
    const ordered_json keywords = ParseOutput(keywordRun);
    EXPECT_FALSE(keywords.contains("startstop"));
    // Equality with KeywordListToJson of the in-memory list shows the file round-trips every
    // field, Reserved included.
    EXPECT_EQ(keywords.at("keywords"), KeywordListToJson(FKeywords));

    const CliRun keyRun = RunCommand({"dump", "--kind", "startstop", WriteStartStopFile()});
    EXPECT_EQ(keyRun.Exit, ExitOk);
    const ordered_json keys = ParseOutput(keyRun);
    EXPECT_FALSE(keys.contains("keywords"));
    EXPECT_EQ(keys.at("startstop"), StartStopListToJson(FStartStop));
}

// The run fails yet still prints the codePage line with no list member, and the message names the
// asked kind, not the one found.
TEST_F(CliDumpBinary, OtherKindIsRefusedWithTheAskedKindsMessage)
{
    const CliRun run = RunCommand({"dump", "--kind", "startstop", WriteKeywordFile()});
    EXPECT_EQ(run.Exit, ExitError);
    EXPECT_EQ(run.Out, "{\"codePage\":1252}\n");
    EXPECT_EQ(run.Err, "lexigraf-cli: File does not contain valid start-stop list\n");
}

TEST_F(CliDumpBinary, CutFileKeepsTheEntriesReadWhole)
{
    // Two bytes short: the second entry's last integer lacks its payload, and the list end is gone.
    const std::string name = WriteKeywordFile();
    const std::string bytes = ReadBytes(name);
    // Drops the last two bytes of the written file in place.
    WriteBytes(name, bytes.substr(0, bytes.size() - 2));

    const CliRun run = RunCommand({"dump", name});
    EXPECT_EQ(run.Exit, ExitError);
    EXPECT_EQ(run.Err, "lexigraf-cli: Stream read error\n");
    const ordered_json json = ParseOutput(run);
    // Only the first entry, read whole, reaches the output; the partly read second one is left
    // out.
    EXPECT_EQ(json.at("/keywords/Count"_json_pointer), 1);
    EXPECT_EQ(json.at("/keywords/Entries/0"_json_pointer), KeywordEntryToJson(*FKeywords.KeyList()[0]));
}

TEST_F(CliDumpBinary, CharacterWithoutCodePageByteIsCountedAsWarning)
{
    // The writer stores "\xE9t\xE9" as UTF-8; U+0101 in place of both e-acute has no Windows-1252 byte.
    const std::string name = WriteKeywordFile();
    std::string bytes = ReadBytes(name);
    const std::string written = "\xC3\xA9t\xC3\xA9";
    // Locates the UTF-8 form of the first keyword in the written bytes; the test stops here if the
    // writer stored it differently.
    const std::size_t at = bytes.find(written);
    ASSERT_NE(at, std::string::npos);
    // The replacement is also five bytes, so the file keeps its length and only the characters
    // change.
    bytes.replace(at, written.size(), "\xC4\x81t\xC4\x81");
    WriteBytes(name, bytes);

    const CliRun run = RunCommand({"dump", name});
    EXPECT_EQ(run.Exit, ExitOk);
    // Each of the two replaced characters counts once, and the run still exits OK with only a
    // warning.
    EXPECT_EQ(run.Err, "lexigraf-cli: warning: 2 characters had no code-page byte and were read as '?'\n");
    EXPECT_EQ(ParseOutput(run).at("/keywords/Entries/0/Keyword"_json_pointer), "?t?");
}

// message is the first stderr line without the "lexigraf-cli: " prefix and newline.
struct UsageRow {
    const char* name;
    std::vector<std::string> args;
    const char* message;
};
const UsageRow UsageRows[] = {
    {"no command", {}, "missing command"},
    {"unknown command", {"show", "x.ini"}, "unknown command 'show'"},
    {"unknown option", {"dump", "--verbose", "x.ini"}, "unknown option '--verbose'"},
    {"flag with a value", {"dump", "--base=1", "x.ini"}, "unknown option '--base=1'"},
    {"missing file", {"dump", "--base"}, "missing FILE"},
    {"bad kind", {"dump", "--kind", "words", "x.ini"}, "--kind takes keywords or startstop, not 'words'"},
    {"kind without value", {"dump", "x.ini", "--kind"}, "option '--kind' needs a value"},
    {"extra argument", {"dump", "x.ini", "y.ini"}, "unexpected argument 'y.ini'"},
    {"text list without kind", {"dump", "x.txt"}, "a .txt list needs --kind keywords or --kind startstop"},
};

// Every bad command line must exit with the usage code, print nothing to stdout, and put the usage
// text after the message.
TEST(CliUsage, BadCommandLinesExitWithUsage)
{
    for (const auto& row : UsageRows) {
        SCOPED_TRACE(row.name);
        const CliRun run = RunCommand(row.args);
        EXPECT_EQ(run.Exit, ExitUsage);
        EXPECT_EQ(run.Out, "");
        const std::string firstLine = "lexigraf-cli: " + std::string(row.message) + "\n";
        // A prefix test: the message must be the first line of stderr.
        EXPECT_EQ(run.Err.substr(0, firstLine.size()), firstLine);
        // The usage line is searched for only after the message, so it must follow it.
        EXPECT_NE(run.Err.find("usage: lexigraf-cli dump [--base]", firstLine.size()), std::string::npos) << run.Err;
    }
}

TEST(CliUsage, HelpGoesToStandardOutput)
{
    const CliRun run = RunCommand({"--help"});
    EXPECT_EQ(run.Exit, ExitOk);
    EXPECT_EQ(run.Err, "");
    // rfind with start 0 is a starts-with test: stdout must begin with the usage line.
    EXPECT_EQ(run.Out.rfind("usage: lexigraf-cli dump ", 0), 0u) << run.Out;
}

TEST(CliUsage, OptionsEndAtDoubleDash)
{
    // After "--" the word "--base" is taken as the file operand, so the run fails opening a file
    // of that name instead of reading a flag.
    const CliRun run = RunCommand({"dump", "--", "--base"});
    EXPECT_EQ(run.Exit, ExitError);
    EXPECT_EQ(run.Err.rfind("lexigraf-cli: Cannot open file \"--base\"", 0), 0u) << run.Err;
}

TEST(CliDump, FileThatCannotBeOpenedPrintsNoJson)
{
    // Each form opens its file its own way; the INI component alone would take a missing file for an empty one.
    for (const char* name : {"missing.ini", "missing.txt", "missing.kbn"}) {
        SCOPED_TRACE(name);
        // --kind keywords is passed for every form, so the .txt name does not stop at the usage
        // error for a text list without a kind.
        const CliRun run = RunCommand({"dump", "--kind", "keywords", Data(name)});
        EXPECT_EQ(run.Exit, ExitError);
        EXPECT_EQ(run.Out, "");
        EXPECT_EQ(run.Err.rfind("lexigraf-cli: Cannot open file", 0), 0u) << run.Err;
        // The error is exactly one line: its only newline is the last character.
        EXPECT_EQ(run.Err.find('\n'), run.Err.size() - 1) << run.Err;
    }
}

TEST(CliDump, ListFilesThatCannotBeReadWhole)
{
    const TempDir dir;
    const std::string longKey = dir.File("long-key.ini");
    WriteBytes(longKey,
               "[Sections]\r\n(|)=0,0,1,0,-1,255,0,\r\n" + std::string(40000, 'k') + "|=0,0,1,0,-1,255,0,\r\n");
    // out names the JSON member expected when the run still prints one; an empty out means no
    // output at all.
    const struct {
        std::vector<std::string> args;
        std::string out, err;
    } rows[] = {
        {{"dump", "/dev/zero"}, "", "Cannot open file \"/dev/zero\". Not a regular file"},
        {{"dump", "--kind", "keywords", "/dev/zero"}, "", "Cannot open file \"/dev/zero\". Not a regular file"},
        {{"highlight", "--lists", "/dev/zero", Data("highlight-default.in")},
         "",
         "Cannot open file \"/dev/zero\". Not a regular file"},
        {{"dump", "--kind", "startstop", longKey},
         "startstop",
         longKey + ": [Sections] line 3: Start key of 40000 characters is too long; a key may have at most 32767"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.args.back());
        const CliRun run = RunCommand(row.args);
        EXPECT_EQ(run.Exit, ExitError);
        EXPECT_EQ(run.Err, "lexigraf-cli: " + row.err + "\n");
        if (row.out.empty())
            EXPECT_EQ(run.Out, "");
        else
            EXPECT_EQ(ParseOutput(run).at(row.out).at("Count"), 1) << "the entries before the long key";
    }
}

// A binary list is read as the text forms are: a pipe is refused at once instead of waiting for a writer,
// and a file larger than the limit of a list file is refused before it is read.
TEST(CliDump, BinaryListsThatArePipesOrTooLargeAreRefused)
{
    const TempDir dir;
    const std::string fifo = dir.File("fifo.kbn");
    // Creates a named pipe; a read from it with no writer would block, so the rows check that it
    // is refused without being read.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    const std::string large = dir.File("large.kbn");
    WriteBytes(large, "");
    // 64 << 20 is 67108864 bytes, so the file is one byte over 64 MB; resize_file fills it with
    // zero bytes.
    std::filesystem::resize_file(large, (64 << 20) + 1);
    WriteBytes(dir.File("load-fifo"), "load kbn " + fifo + "\nok\n");
    WriteBytes(dir.File("list.txt"), "word\n");
    const std::string fifoRefused = "Cannot open file \"" + fifo + "\". Not a regular file";
    const struct {
        std::vector<std::string> args;
        std::string err;
    } rows[] = {
        {{"dump", fifo}, fifoRefused},
        {{"lint", fifo}, fifoRefused},
        {{"convert", fifo, dir.File("out.ini")}, fifoRefused},
        {{"edit", fifo, dir.File("load-fifo")}, fifoRefused},
        {{"edit", "--kind", "keywords", dir.File("list.txt"), dir.File("load-fifo")},
         dir.File("load-fifo") + ":1: " + fifoRefused},
        {{"dump", large},
         "Cannot open file \"" + large + "\". The file is larger than 64 MB, the limit for a list file"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.args.front() + " " + row.args.back());
        const CliRun run = RunCommand(row.args);
        EXPECT_EQ(run.Exit, ExitError);
        EXPECT_EQ(run.Err, "lexigraf-cli: " + row.err + "\n");
    }
    // The refused convert leaves no output file behind.
    EXPECT_FALSE(std::filesystem::exists(dir.File("out.ini")));
}

// A standard output on a full disk: every write is refused.
class RefusingBuffer : public std::streambuf {
protected:
    int_type overflow(int_type) override { return traits_type::eof(); }
    std::streamsize xsputn(const char*, std::streamsize) override { return 0; }
};

TEST(CliOutput, WriteThatFailsEndsEveryCommandWithAnError)
{
    const std::string input = Data("highlight-edits.in");
    const std::vector<std::vector<std::string>> commands = {
        {"--help"},
        {"dump", Data("lists.ini")},
        {"highlight", input},
        {"highlight", "--format", "html", input},
        {"bench", "--edits", "2", input},
    };
    for (const auto& args : commands) {
        SCOPED_TRACE(args[0] + " " + args.back());
        RefusingBuffer refusing;
        std::ostream out(&refusing);
        std::ostringstream err;
        // Runs the CLI in-process with stdout on the refusing stream and stderr captured.
        EXPECT_EQ(RunCli(args, out, err), ExitError);
        // Even --help, which only prints, must report the failed write as its one error line.
        EXPECT_EQ(err.str(), "lexigraf-cli: Stream write error\n");
    }
}

} // namespace
} // namespace Lexigraf
