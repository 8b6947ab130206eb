// CliEditTest.cpp - "lexigraf-cli convert" and "lexigraf-cli edit": lists written through the keyword
// editor's commands, and scripts of those commands.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "keywords/DefaultLists.h"
#include "keywords/KeywordList.h"
#include "keywords/ListFiles.h"
#include "keywords/StartStopKeyList.h"
#include "platform/Stream.h"
#include "tests/cli/CliRun.h"
#include "tests/support/TempDir.h"

namespace Lexigraf {
namespace {

using nlohmann::ordered_json;
using TestSupport::CliRun;
using TestSupport::ReadBytes;
using TestSupport::RunCommand;
using TestSupport::TempDir;
using TestSupport::WriteBytes;

// The default lists as binary list files in dir: "keywords.kbn" and "startstop.kbn".
void WriteDefaultLists(const TempDir& dir)
{
    // The default lists are built in memory, then written with the same writers the binary list
    // form uses.
    TExtKeywordList keywords;
    LoadDefaultKeywords(keywords);
    TMemoryStream k;
    WriteKeywordListFile(k, keywords);
    // The stream's bytes go to disk as they are, so tests can compare later files with them byte
    // for byte.
    WriteBytes(dir.File("keywords.kbn"), k.Bytes());
    TExtStartStopList keys;
    LoadDefaultStartStopKeys(keys);
    TMemoryStream s;
    WriteStartStopListFile(s, keys);
    WriteBytes(dir.File("startstop.kbn"), s.Bytes());
}

std::string Data(const std::string& name)
{
    return TestSupport::CliData(name);
}

ordered_json Dump(const std::vector<std::string>& args)
{
    std::vector<std::string> full{"dump"};
    full.insert(full.end(), args.begin(), args.end());
    const CliRun run = RunCommand(full);
    // Dump expects a successful run; the exit code and stderr appear in the failure message.
    EXPECT_EQ(run.Exit, 0) << run.Err;
    // An empty output parses as {} instead of throwing, so a failed run shows up as missing
    // members.
    return ordered_json::parse(run.Out.empty() ? "{}" : run.Out);
}

TEST(CliConvert, DefaultListsRoundTripThroughIniAndBinary)
{
    TempDir dir;
    WriteDefaultLists(dir);
    const std::string ini = dir.File("lists.ini");
    // The INI already holds a section of its own, which both converts must keep at the front of
    // the file.
    WriteBytes(ini, "[Mine]\r\nkeep=this\r\n");
    const CliRun keywordRun = RunCommand({"convert", dir.File("keywords.kbn"), ini});
    EXPECT_EQ(keywordRun.Exit, 0);
    EXPECT_EQ(keywordRun.Err, "");
    // The comment key ";" is the one default entry an INI line cannot hold: it would read as a comment.
    const CliRun keyRun = RunCommand({"convert", dir.File("startstop.kbn"), ini});
    EXPECT_EQ(keyRun.Exit, 0);
    // Entries are numbered from 1 in warnings, so entry 1 is the first start-stop key.
    EXPECT_NE(keyRun.Err.find("warning: - entry 1 \";|\" will not read back"), std::string::npos) << keyRun.Err;

    const std::string saved = ReadBytes(ini);
    // The first convert adds a blank line and then [Keywords] after what was already there.
    EXPECT_EQ(saved.rfind("[Mine]\r\nkeep=this\r\n\r\n[Keywords]\r\n", 0), 0u) << saved.substr(0, 60);
    EXPECT_NE(saved.find("\r\n[Sections]\r\n"), std::string::npos);

    const ordered_json keywords = Dump({dir.File("keywords.kbn")});
    const ordered_json keys = Dump({dir.File("startstop.kbn")});
    const ordered_json both = Dump({ini});
    EXPECT_EQ(both["keywords"], keywords["keywords"]);
    const ordered_json& savedKeys = both["startstop"]["Entries"];
    // The INI keeps one start-stop entry fewer; saved entry i matches original entry i + 1, so
    // only the first entry is lost.
    ASSERT_EQ(savedKeys.size() + 1, keys["startstop"]["Entries"].size());
    for (std::size_t i = 0; i < savedKeys.size(); ++i)
        EXPECT_EQ(savedKeys[i], keys["startstop"]["Entries"][i + 1]);

    // Back to binary: exactly the bytes of the stream form.
    ASSERT_EQ(RunCommand({"convert", "--kind", "keywords", ini, dir.File("k2.kbn")}).Exit, 0);
    EXPECT_EQ(ReadBytes(dir.File("k2.kbn")), ReadBytes(dir.File("keywords.kbn")));
    ASSERT_EQ(RunCommand({"convert", "--kind=startstop", ini, dir.File("s2.kbn")}).Exit, 0);
    // Start-stop keys are compared as JSON here, since the INI lost the first entry and the bytes
    // cannot match the original.
    EXPECT_EQ(Dump({dir.File("s2.kbn")})["startstop"], both["startstop"]);
    ASSERT_EQ(RunCommand({"convert", dir.File("startstop.kbn"), dir.File("s3.kbn")}).Exit, 0);
    // Binary to binary copies the start-stop file byte for byte.
    EXPECT_EQ(ReadBytes(dir.File("s3.kbn")), ReadBytes(dir.File("startstop.kbn")));

    // INI to INI carries both lists at once.
    ASSERT_EQ(RunCommand({"convert", ini, dir.File("copy.ini")}).Exit, 0);
    EXPECT_EQ(Dump({dir.File("copy.ini")}), both);

    // And the plain text form keeps the texts.
    ASSERT_EQ(RunCommand({"convert", dir.File("startstop.kbn"), dir.File("keys.txt")}).Exit, 0);
    const ordered_json plain = Dump({"--kind", "startstop", dir.File("keys.txt")});
    // The plain text form keeps the same number of entries and the first start key, which is the
    // entry the INI form dropped.
    ASSERT_EQ(plain["startstop"]["Count"], keys["startstop"]["Count"]);
    EXPECT_EQ(plain["startstop"]["Entries"][0]["StartKey"], keys["startstop"]["Entries"][0]["StartKey"]);
}

TEST(CliConvert, RefusalsLeaveOutAsItWas)
{
    TempDir dir;
    WriteDefaultLists(dir);
    // out.kbn starts as "old", so after each refused row the file must still read exactly "old".
    WriteBytes(dir.File("out.kbn"), "old");
    // The third line holds 'x' where an integer is expected, which the "read error" row relies on.
    WriteBytes(dir.File("bad.ini"), "[Keywords]\r\ngood=0,0,1,0,0,0,0,0,\r\nbad=0,x,1,\r\n");
    struct Row {
        const char* Name;
        std::vector<std::string> Args;
        int Exit;
        const char* Message;
    };
    // Exit 2 is expected for command-line mistakes found before any file is read, 1 for failures
    // while reading.
    const Row rows[] = {
        {"INI to binary without a kind", {dir.File("bad.ini"), dir.File("out.kbn")}, 2, "an INI file holds two lists"},
        {"unknown output form", {dir.File("keywords.kbn"), dir.File("out.json")}, 2, "OUT must end in"},
        {"plain text without a kind", {dir.File("x.txt"), dir.File("out.kbn")}, 2, "needs --kind"},
        {"one operand", {dir.File("keywords.kbn")}, 2, "missing OUT"},
        {"read error", {"--kind", "keywords", dir.File("bad.ini"), dir.File("out.kbn")}, 1, "'x' is not a valid"},
        {"missing input", {dir.File("none.kbn"), dir.File("out.kbn")}, 1, "Cannot open file"},
        {"wrong kind", {"--kind", "startstop", dir.File("keywords.kbn"), dir.File("out.kbn")}, 1,
         "File does not contain valid start-stop list"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        std::vector<std::string> args{"convert"};
        args.insert(args.end(), row.Args.begin(), row.Args.end());
        const CliRun run = RunCommand(args);
        EXPECT_EQ(run.Exit, row.Exit);
        EXPECT_NE(run.Err.find(row.Message), std::string::npos) << run.Err;
        EXPECT_EQ(ReadBytes(dir.File("out.kbn")), "old");
    }
}

// An INI file the reader cannot read whole is refused and kept; one it can read keeps every byte outside
// the saved sections, its preamble among them.
TEST(CliConvert, IniOutKeepsWhatItDoesNotSaveOrIsRefused)
{
    TempDir dir;
    WriteDefaultLists(dir);
    // The literal is cut at 14 bytes and a NUL byte is appended, so the file has text after the
    // NUL.
    const std::string nul = std::string("[Other]\r\nx=1\r\n", 14) + '\0' + "[More]\r\ny=2\r\n";
    // The explicit length of 12 keeps the embedded NUL bytes, which the string literal constructor
    // would otherwise stop at.
    const std::string utf16("\xFF\xFE[\0O\0]\0\r\0\n\0", 12);
    WriteBytes(dir.File("nul.ini"), nul);
    WriteBytes(dir.File("utf16.ini"), utf16);
    for (const auto& [name, bytes] : {std::pair{"nul.ini", nul}, std::pair{"utf16.ini", utf16}}) {
        SCOPED_TRACE(name);
        // Each refused file is tried with a binary list and with an INI list as input.
        for (const std::string& in : {dir.File("keywords.kbn"), Data("lists.ini")}) {
            const CliRun run = RunCommand({"convert", in, dir.File(name)});
            EXPECT_EQ(run.Exit, 1);
            EXPECT_NE(run.Err.find("Cannot create file \"" + dir.File(name) + "\". It "), std::string::npos)
                << run.Err;
            EXPECT_EQ(ReadBytes(dir.File(name)), bytes);
        }
        // This script deletes an entry and ends in ok, so it would write; the edit must still be
        // refused and leave the file unchanged.
        WriteBytes(dir.File("script"), "select 1\ndelete\nok\n");
        const CliRun edit = RunCommand({"edit", "--kind", "keywords", dir.File(name), dir.File("script")});
        EXPECT_EQ(edit.Exit, 1);
        EXPECT_EQ(ReadBytes(dir.File(name)), bytes);
    }

    // A comment, a key before any section, and a spaced value with a trailing comment: all must
    // come back byte for byte.
    const std::string preamble = "; my lists\r\nversion=2\r\n\r\n[Other]\r\nx = 1 ; kept as typed\r\n";
    WriteBytes(dir.File("mine.ini"), preamble);
    ASSERT_EQ(RunCommand({"convert", Data("lists.ini"), dir.File("mine.ini")}).Exit, 0);
    const std::string saved = ReadBytes(dir.File("mine.ini"));
    // The preamble is kept as typed, followed by one blank line and the new [Keywords] section.
    EXPECT_TRUE(saved.starts_with(preamble + "\r\n[Keywords]\r\n")) << saved.substr(0, 100);
    EXPECT_EQ(Dump({dir.File("mine.ini")}), Dump({Data("lists.ini")}));
}

TEST(CliConvert, WarnsAboutEntriesTheIniFormCannotKeep)
{
    TempDir dir;
    // Two keywords differing only in case, and one starting with ';'.
    WriteBytes(dir.File("words.txt"), "While\r\nwhile\r\n;note\r\n");
    const CliRun run = RunCommand({"convert", "--kind", "keywords", dir.File("words.txt"), dir.File("words.ini")});
    EXPECT_EQ(run.Exit, 0);
    EXPECT_NE(run.Err.find("lexigraf-cli: warning: - entry 2 \"while\" shares one line with entry 1 \"While\""),
              std::string::npos)
        << run.Err;
    EXPECT_NE(run.Err.find("entry 3 \";note\" will not read back"), std::string::npos) << run.Err;
    // Of the three entries only one reads back from the INI written.
    EXPECT_EQ(Dump({"--kind", "keywords", dir.File("words.ini")})["keywords"]["Count"], 1);
}

TEST(CliEdit, ScriptChangesTheSelectedEntries)
{
    TempDir dir;
    WriteDefaultLists(dir);
    const std::string list = dir.File("keywords.kbn");
    // The entries before the edit, kept to check the untouched ones afterwards.
    const ordered_json before = Dump({list})["keywords"]["Entries"];
    // The range 2-3 is numbered from 1, so it covers the JSON entries at indexes 1 and 2.
    WriteBytes(dir.File("script"), "# two entries in bold red, scope 2\r\n"
                                   "select 2-3\r\n"
                                   "set bold on\r\n"
                                   "set fg #FF0000\r\n"
                                   "set scope 2\r\n"
                                   "set cursor crHandPoint\r\n"
                                   "ok\r\n");
    const CliRun run = RunCommand({"edit", list, dir.File("script")});
    ASSERT_EQ(run.Exit, 0) << run.Err;
    // The output names the list and the number of entries written, 316 for the default keyword
    // list.
    EXPECT_EQ(run.Out, list + ": 316 entries written\n");

    const ordered_json after = Dump({list})["keywords"]["Entries"];
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < after.size(); ++i) {
        SCOPED_TRACE(i);
        if (i != 1 && i != 2) {
            // Entries outside the selection must be unchanged in every field.
            EXPECT_EQ(after[i], before[i]);
            continue;
        }
        EXPECT_EQ(after[i]["Keyword"], before[i]["Keyword"]);
        // "set bold on" adds 1 to Style and keeps its other bits.
        EXPECT_EQ(after[i]["Style"].get<int>(), before[i]["Style"].get<int>() | 1);
        // #FF0000 is stored as 0x0000FF: the red byte ends up lowest.
        EXPECT_EQ(after[i]["Foreground"], 0x0000FF);
        EXPECT_EQ(after[i]["Scope"], 2);
        // The cursor name crHandPoint is stored as -21.
        EXPECT_EQ(after[i]["Cursor"], -21);
        EXPECT_EQ(after[i]["ContextNum"], before[i]["ContextNum"]);
    }
}

TEST(CliEdit, StartStopInIniKeepsTheOtherSection)
{
    TempDir dir;
    const std::string list = dir.File("lists.ini");
    // [Sections] comes before [Keywords], so the edit must keep a section that follows the one it
    // rewrites.
    WriteBytes(list, "[Sections]\r\n(*|*)=0,0,1,0,-1,-1,0,0,0,\r\n{|}=0,0,1,0,-1,-1,0,0,0,\r\n"
                     "[Keywords]\r\nbegin=0,0,1,0,0,0,0,0,\r\n");
    // Trace: add makes [(*|*), {|}, //]; text changes entry 1's stop key to "*)!"; moving entry 2
    // up gives [{|}, (*|*)!, //]; the last entry is then chosen by its text.
    WriteBytes(dir.File("script"), "add \"//\"\r\n"
                                   "focus 1\r\n"
                                   "text \"(*\" \"*)!\"\r\n"
                                   "select 2\r\n"
                                   "move up\r\n"
                                   "select \"//\"\r\n"
                                   "set crosspar off\r\n"
                                   "ok\r\n");
    const CliRun run = RunCommand({"edit", "--kind", "startstop", list, dir.File("script")});
    ASSERT_EQ(run.Exit, 0) << run.Err;
    const ordered_json dumped = Dump({list});
    // The keyword section survives the start-stop edit with its one entry.
    EXPECT_EQ(dumped["keywords"]["Count"], 1);
    const ordered_json& keys = dumped["startstop"]["Entries"];
    ASSERT_EQ(keys.size(), 3u);
    EXPECT_EQ(keys[0]["StartKey"], "{");
    EXPECT_EQ(keys[1]["StopKey"], "*)!");
    EXPECT_EQ(keys[2]["StartKey"], "//");
    EXPECT_EQ(keys[2]["Flags"], 1);
    EXPECT_EQ(keys[2]["ContextNum"], 1);
}

TEST(CliEdit, BadLinesNameTheirLineAndWriteNothing)
{
    TempDir dir;
    WriteDefaultLists(dir);
    // A relative link in the same directory, so link.kbn names the same file as keywords.kbn.
    std::filesystem::create_symlink("keywords.kbn", dir.File("link.kbn"));
    const std::string longKey(40000, 'k');
    struct Row {
        std::string Script;
        const char* Message;
        // Rows run against keywords.kbn unless they name another list.
        const char* List = "keywords.kbn";
    };
    const Row rows[] = {
        {"select 1\nfrobnicate\nok\n", "script:2: unknown command 'frobnicate'"},
        {"select 999\nok\n", "script:1: no entry 999 (the list has 316)"},
        {"select 1\nset context abc\nok\n", "script:2: 'abc' is not a valid integer value"},
        {"select none\nset bold on\nok\n", "script:2: no entry is selected"},
        {"select 1\nmove sideways\n", "script:2: move takes up or down"},
        {"select 1\nset fg #12345\nok\n", "script:2: a colour is #RRGGBB"},
        {"select 1\ndelete\nload kbn missing.kbn\nok\n", "script:3: Cannot open file"},
        {"insert \"open\nok\n", "script:1: unterminated quoted text"},
        {"select 1\nset bold on\nok\ndelete\n", "script:4: nothing may follow ok"},
        {std::string("select 1\ndelete\n\0ok\n", 20), "script:3: a NUL byte; a script is text"},
        {"select 3-1\ndelete\nok\n", "script:1: the range 3-1 ends before it begins"},
        // LIST is written at ok or not at all, so a save onto it, under any of its names, is refused.
        {"select 1\ndelete\nsave kbn " + dir.File("keywords.kbn") + "\ncancel\n", "script:3: save cannot write LIST"},
        {"select 1\ndelete\nsave kbn " + dir.File("link.kbn") + "\ncancel\n", "script:3: save cannot write LIST"},
        {"insert \"" + longKey + "\" \"x\"\nok\n",
         "script:1: Start key of 40000 characters is too long; a key may have at most 32767", "startstop.kbn"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Script.substr(0, 60));
        const std::string list = dir.File(row.List);
        // The list's bytes before the run; after every failure the file must be byte for byte the
        // same.
        const std::string original = ReadBytes(list);
        WriteBytes(dir.File("script"), row.Script);
        const CliRun run = RunCommand({"edit", list, dir.File("script")});
        // Each bad line fails with exit 1 and a message that names the script line.
        EXPECT_EQ(run.Exit, 1);
        EXPECT_NE(run.Err.find(row.Message), std::string::npos) << run.Err;
        EXPECT_EQ(ReadBytes(list), original);
    }
}

TEST(CliEdit, NoOkOrNoChangeWritesNothing)
{
    TempDir dir;
    WriteDefaultLists(dir);
    const std::string list = dir.File("keywords.kbn");
    WriteBytes(dir.File("plain"), "select 3\nmove down\n");
    // Without ok the script's changes are dropped and the output says why.
    EXPECT_EQ(RunCommand({"edit", list, dir.File("plain")}).Out, list + ": not written (the script ends without ok)\n");
    WriteBytes(dir.File("nochange"), "select 3\nok\n");
    // ok with nothing changed writes nothing and says so.
    EXPECT_EQ(RunCommand({"edit", list, dir.File("nochange")}).Out, list + ": no change\n");
    WriteBytes(dir.File("cancel"), "select 1\ndelete\ncancel\n");
    // cancel drops the delete before it.
    EXPECT_EQ(RunCommand({"edit", list, dir.File("cancel")}).Out, list + ": not written (cancel)\n");
    TMemoryStream expected;
    TExtKeywordList keywords;
    LoadDefaultKeywords(keywords);
    WriteKeywordListFile(expected, keywords);
    // After all three runs the file still equals a freshly written default list.
    EXPECT_EQ(ReadBytes(list), expected.Bytes());
}

} // namespace
} // namespace Lexigraf
