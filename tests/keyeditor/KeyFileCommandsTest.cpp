// KeyFileCommandsTest.cpp - the editor's File menu: loads append, saves write whole files or nothing.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/resource.h>

#include "keyeditor/KeysEditor.h"
#include "keywords/DefaultLists.h"
#include "keywords/KeywordList.h"
#include "keywords/ListFiles.h"
#include "keywords/StartStopKeyList.h"
#include "platform/Exceptions.h"
#include "platform/Stream.h"
#include "tests/keyeditor/ScriptedPrompts.h"
#include "tests/keywords/EntryCompare.h"
#include "tests/support/TempDir.h"

using namespace Lexigraf;
using TestSupport::ReadBytes;
using TestSupport::ScriptedPrompts;
using TestSupport::TempDir;
using TestSupport::WriteBytes;

namespace {

// Drives the keys editor's File menu on a TKeysEditorModel whose dialogs and warnings come from
// ScriptedPrompts, then checks the bytes on disk or what reads back. Each command takes its file
// name from prompts.FileNames, so a name is queued before every call, and a queued nullopt counts
// as a cancelled dialog. Text and Binary name the flag SaveListDef and LoadListDef take: false
// picks the ini form, true the .kbn form. Loads append to the session only when the whole file
// reads. FileSizeLimit lowers the process's file size limit so that saves fail part way, and the
// tests then check that the old file is still whole.
constexpr bool Text = false;
constexpr bool Binary = true;

// Start-stop models show report style, so each caption is built as "start|stop" and both keys are
// compared; keyword models give the item's Caption alone.
std::vector<std::string> Captions(const TKeysEditorModel& model)
{
    std::vector<std::string> captions;
    for (const TListItem& item : model.Items())
        captions.push_back(model.ReportStyle() ? item.Start + "|" + item.Stop : item.Caption);
    return captions;
}

// Saves the session's entries through the menu command into fileName.
void Save(TKeysEditorModel& model, ScriptedPrompts& prompts, const std::string& fileName, bool binary)
{
    // The name must be queued before the command runs, because the command asks prompts for it
    // during the call.
    prompts.FileNames.push_back(fileName);
    model.SaveListDef(binary);
}

// Like Save: the binary flag picks the .kbn reader or the ini reader.
void Load(TKeysEditorModel& model, ScriptedPrompts& prompts, const std::string& fileName, bool binary)
{
    prompts.FileNames.push_back(fileName);
    model.LoadListDef(binary);
}

// Each load of the four-line file appends after the existing "first". CRLF, a lone LF and a lone
// CR all end a line, and the blank line becomes an empty entry, so two loads give 1 + 4 + 4 = 9
// captions.
TEST(KeyFileCommands, PlainTextLoadsAppend)
{
    TempDir dir;
    const std::string file = dir.File("words.txt");
    WriteBytes(file, "alpha\r\n\nbeta\rgamma");
    ScriptedPrompts prompts;
    TExtKeywordList list;
    list.AddExtKeyword("first", 0, 0, 5, 0, 0, 0, 0, 0);
    TKeysEditorModel model(list, true, true, prompts);
    for (int i = 0; i < 2; ++i) {
        prompts.FileNames.push_back(file);
        model.LoadListText();
    }
    EXPECT_EQ(Captions(model),
              (std::vector<std::string>{"first", "alpha", "", "beta", "gamma", "alpha", "", "beta", "gamma"}));
    // An appended entry gets the default record NewKeyEditInfo, not the attributes of any entry
    // already in the list.
    EXPECT_EQ(model.Entries()[1], NewKeyEditInfo());
    EXPECT_TRUE(model.Modified());
    // Filters records the filter string each dialog was given; index 0 belongs to the first load.
    EXPECT_EQ(prompts.Filters[0], "Ini files (*.ini)|*.ini|Text files (*.txt)|*.txt|All files|*.*");

    // An empty file and a cancelled dialog both leave the single entry in place and the session
    // unmodified.
    WriteBytes(dir.File("empty.txt"), "");
    TKeysEditorModel untouched(list, true, true, prompts);
    prompts.FileNames.push_back(dir.File("empty.txt"));
    untouched.LoadListText();
    prompts.FileNames.push_back(std::nullopt);
    untouched.LoadListText();
    EXPECT_EQ(untouched.Count(), 1);
    EXPECT_FALSE(untouched.Modified());
}

// EditExtKeywordList calls the lambda as the dialog. Only mrOk writes the loaded entry back, which
// gives a count of 2 instead of 1, and the return value says whether the list changed.
TEST(KeyFileCommands, LoadedEntriesReachTheListOnlyOnOk)
{
    TempDir dir;
    WriteBytes(dir.File("more.txt"), "extra\r\n");
    for (const TModalResult result : {TModalResult::mrCancel, TModalResult::mrOk}) {
        ScriptedPrompts prompts;
        TExtKeywordList list;
        list.AddExtKeyword("kept", 0, 0, 1, 0, 0, 0, -1, -1);
        const bool changed = EditExtKeywordList(list, true, true, prompts, [&](TKeysEditorModel& model) {
            prompts.FileNames.push_back(dir.File("more.txt"));
            model.LoadListText();
            return result;
        });
        EXPECT_EQ(changed, result == TModalResult::mrOk);
        EXPECT_EQ(list.GetCount(), result == TModalResult::mrOk ? 2 : 1);
    }
}

// Each line splits at its first bar only, so "a|b|c" gives start "a" and stop "b|c". A line with
// no bar becomes a start key with an empty stop and is captioned "no bar|".
TEST(KeyFileCommands, PlainTextStartStopLinesSplitAtTheFirstBar)
{
    TempDir dir;
    const std::string file = dir.File("keys.txt");
    WriteBytes(file, "(*|*)\r\na|b|c\r\n|stop only\r\nno bar\r\n");
    ScriptedPrompts prompts;
    TExtStartStopList list;
    TKeysEditorModel model(list, true, prompts);
    prompts.FileNames.push_back(file);
    model.LoadListText();
    EXPECT_EQ(Captions(model), (std::vector<std::string>{"(*|*)", "a|b|c", "|stop only", "no bar|"}));
    EXPECT_EQ(model.Items()[1].Stop, "b|c");

    // The text save writes every item; the attribute save leaves out the empty start key.
    prompts.FileNames.push_back(dir.File("out.txt"));
    model.SaveListText();
    // Every item is written again as start|stop, so "no bar" gains a trailing bar.
    EXPECT_EQ(ReadBytes(dir.File("out.txt")), "(*|*)\r\na|b|c\r\n|stop only\r\nno bar|\r\n");
    Save(model, prompts, dir.File("out.kbn"), Binary);
    TExtStartStopList saved;
    TFileStream stream(dir.File("out.kbn"), TFileStream::fmOpenRead);
    ReadStartStopListFile(stream, saved);
    // Only three of the four read back: the "|stop only" item, whose start key is empty, is not
    // written to the .kbn file.
    EXPECT_EQ(saved.Count(), 3);
}

// The file's [Keywords] section is removed from where it stood. The other sections come first,
// unchanged, and the new [Keywords] section follows after one blank line.
TEST(KeyFileCommands, IniSaveKeepsOtherSectionsAndMovesItsOwnLast)
{
    TempDir dir;
    const std::string file = dir.File("lists.ini");
    WriteBytes(file, "[Keywords]\r\nold=0,0,1,0,0,0,0,0,\r\n[Other]\r\nx = 1\r\n; note\r\n[More]\r\ny=2\r\n");
    ScriptedPrompts prompts;
    TExtKeywordList list;
    LoadDefaultKeywords(list);
    TKeysEditorModel model(list, true, true, prompts);
    Save(model, prompts, file, Text);
    EXPECT_TRUE(prompts.Warnings.empty()) << prompts.Warnings.front();
    EXPECT_FALSE(model.Modified()) << "saving changes nothing";

    // The other sections stay byte for byte, their blanks and comments with them.
    const std::string saved = ReadBytes(file);
    EXPECT_TRUE(saved.starts_with("[Other]\r\nx = 1\r\n; note\r\n[More]\r\ny=2\r\n\r\n[Keywords]\r\n")) << saved;
    EXPECT_EQ(saved.find("old="), std::string::npos) << "the section is replaced as a whole";

    // What was saved loads back entry for entry, "<" and "<=" both included.
    TExtKeywordList empty;
    TKeysEditorModel reader(empty, true, true, prompts);
    Load(reader, prompts, file, Text);
    TExtKeywordList reloaded;
    // The reader's session is written into a fresh list and compared with the defaults, field by
    // field, as far as the text form carries fields.
    ASSERT_TRUE(reader.WriteBack(reloaded));
    TestSupport::ExpectSameEntries(list, reloaded, TestSupport::Carried::TextForm);
}

// Entries that differ only in case share one ini line, an entry starting with ";" and one starting
// with a space do not read back as written, and all of this comes in a single warning that numbers
// entries from 1.
TEST(KeyFileCommands, IniSaveReportsEntriesTheFormCannotKeep)
{
    TempDir dir;
    const std::string file = dir.File("lists.ini");
    ScriptedPrompts prompts;
    TExtKeywordList list;
    list.AddExtKeyword("begin", 0, fsBold, 1, 0, 0, 0, -1, -1);
    list.AddExtKeyword("BEGIN", 0, fsItalic, 2, 0, 0, 0, -1, -1);
    list.AddExtKeyword(";comment", 0, 0, 3, 0, 0, 0, -1, -1);
    list.AddExtKeyword(" padded", 0, 0, 4, 0, 0, 0, -1, -1);
    list.AddExtKeyword("fine", 0, 0, 5, 0, 0, 0, -1, -1);
    TKeysEditorModel model(list, true, true, prompts);
    Save(model, prompts, file, Text);

    ASSERT_EQ(prompts.Warnings.size(), 1u);
    const std::string& report = prompts.Warnings[0];
    EXPECT_NE(report.find("entry 2 \"BEGIN\" shares one line with entry 1 \"begin\""), std::string::npos) << report;
    EXPECT_NE(report.find("entry 3 \";comment\" will not read back"), std::string::npos) << report;
    EXPECT_NE(report.find("entry 4 \" padded\" will not read back"), std::string::npos) << report;
    EXPECT_EQ(report.find("fine"), std::string::npos) << report;

    // One line for the pair: the later one's text, the earlier one's attributes.
    TExtKeywordList empty;
    TKeysEditorModel reader(empty, true, true, prompts);
    Load(reader, prompts, file, Text);
    // Read back, ";comment" is gone and " padded" returns as "padded". The shared line holds the
    // later text "BEGIN" with fsBold, the style of the earlier "begin".
    ASSERT_EQ(Captions(reader), (std::vector<std::string>{"BEGIN", "padded", "fine"}));
    EXPECT_EQ(reader.Entries()[0].Style, fsBold);

    // The binary form keeps them all, silently.
    prompts.Warnings.clear();
    Save(model, prompts, dir.File("all.kbn"), Binary);
    EXPECT_TRUE(prompts.Warnings.empty());
    TKeysEditorModel binaryReader(empty, true, true, prompts);
    Load(binaryReader, prompts, dir.File("all.kbn"), Binary);
    EXPECT_EQ(Captions(binaryReader), Captions(model));
}

// A .kbn file starts with a two-byte prefix, then the list kind's name, then the stream form. A
// file of the other kind, a truncated file or one with no string first is refused.
TEST(KeyFileCommands, BinarySignaturesAndRefusals)
{
    TempDir dir;
    ScriptedPrompts prompts;
    TExtKeywordList keywords;
    LoadDefaultKeywords(keywords);
    TExtStartStopList keys;
    LoadDefaultStartStopKeys(keys);
    TKeysEditorModel keywordModel(keywords, true, true, prompts);
    TKeysEditorModel keyModel(keys, true, prompts);
    Save(keywordModel, prompts, dir.File("k.kbn"), Binary);
    Save(keyModel, prompts, dir.File("s.kbn"), Binary);
    // The last filter recorded belongs to the last dialog, the binary save of the start-stop keys.
    EXPECT_EQ(prompts.Filters.back(), "Binary files (*.kbn)|*.kbn|All files|*.*");
    // The kind name comes right after the two prefix bytes, and it differs between keyword files
    // and start-stop files.
    EXPECT_EQ(ReadBytes(dir.File("k.kbn")).substr(0, 19), std::string("\x06\x11") + "Extended keywords");
    EXPECT_EQ(ReadBytes(dir.File("s.kbn")).substr(0, 26), std::string("\x06\x18") + "Extended start-stop keys");

    // The file holds exactly the signature and the stream form.
    TMemoryStream expected;
    WriteKeywordListFile(expected, keywords);
    EXPECT_EQ(ReadBytes(dir.File("k.kbn")), expected.Bytes());

    struct Row {
        const char* Name;
        TKeysEditorModel* Model;
        std::string File;
        const char* Message;
    };
    // cut.kbn keeps only the first 60 bytes of a good file, so reading runs out part way through
    // the entries.
    WriteBytes(dir.File("cut.kbn"), ReadBytes(dir.File("k.kbn")).substr(0, 60));
    WriteBytes(dir.File("nostring.kbn"), std::string("\x02\x05", 2));
    const Row rows[] = {
        {"start-stop file while editing keywords", &keywordModel, dir.File("s.kbn"),
         "File does not contain valid keyword list"},
        {"keyword file while editing start-stop keys", &keyModel, dir.File("k.kbn"),
         "File does not contain valid start-stop list"},
        {"file cut short", &keywordModel, dir.File("cut.kbn"), "Stream read error"},
        {"no string value first", &keywordModel, dir.File("nostring.kbn"), "Invalid property value"},
    };
    // Each bad file throws Exception with the row's message. The model's count and Modified flag
    // are checked afterwards, so entries read before the failure must not be added.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        const int count = row.Model->Count();
        try {
            Load(*row.Model, prompts, row.File, Binary);
            ADD_FAILURE() << "no error";
        } catch (const Exception& e) {
            EXPECT_EQ(std::string(e.what()), row.Message);
        }
        EXPECT_EQ(row.Model->Count(), count) << "no entry is added";
        EXPECT_FALSE(row.Model->Modified());
    }
}

// "good" comes before the bad line yet is not added. A missing file throws EFileError, and an ini
// with no [Keywords] section loads nothing without an error.
TEST(KeyFileCommands, IniLoadErrorsAddNothing)
{
    TempDir dir;
    WriteBytes(dir.File("bad.ini"), "[Keywords]\r\ngood=0,0,1,0,0,0,0,0,\r\nbad=0,x,1,\r\n");
    WriteBytes(dir.File("other.ini"), "[Other]\r\na=1\r\n");
    ScriptedPrompts prompts;
    TExtKeywordList list;
    TKeysEditorModel model(list, true, true, prompts);
    EXPECT_THROW(Load(model, prompts, dir.File("bad.ini"), Text), EConvertError);
    EXPECT_THROW(Load(model, prompts, dir.File("missing.ini"), Text), EFileError);
    Load(model, prompts, dir.File("other.ini"), Text);
    EXPECT_EQ(model.Count(), 0);
    EXPECT_FALSE(model.Modified());
}

// Saving an empty start-stop list removes the [Sections] section entirely and leaves just [Keep];
// the binary form is the signature followed by two more bytes.
TEST(KeyFileCommands, SavingNoEntries)
{
    TempDir dir;
    const std::string file = dir.File("lists.ini");
    WriteBytes(file, "[Sections]\r\n<|>=0,0,1,0,0,0,0,0,0,\r\n[Keep]\r\nk=v\r\n");
    ScriptedPrompts prompts;
    TExtStartStopList list;
    TKeysEditorModel model(list, true, prompts);
    Save(model, prompts, file, Text);
    EXPECT_EQ(ReadBytes(file), "[Keep]\r\nk=v\r\n");
    Save(model, prompts, dir.File("empty.kbn"), Binary);
    EXPECT_EQ(ReadBytes(dir.File("empty.kbn")), std::string("\x06\x18") + "Extended start-stop keys" +
                                                    std::string("\x01\x00", 2));
}

// Stands in for a full disk: writes beyond limit bytes fail with EFBIG while the scope lives.
class FileSizeLimit {
public:
    // Saves the old limit and SIGXFSZ handler first so the destructor can restore them. SIGXFSZ is
    // ignored so that a write past the limit fails with EFBIG instead of ending the process, and
    // only the soft limit is lowered.
    explicit FileSizeLimit(rlim_t limit)
    {
        getrlimit(RLIMIT_FSIZE, &FOld);
        FOldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lowered = FOld;
        lowered.rlim_cur = limit;
        setrlimit(RLIMIT_FSIZE, &lowered);
    }
    // Puts back both the limit and the handler, so later tests can write files of any size.
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &FOld);
        std::signal(SIGXFSZ, FOldHandler);
    }
    // Not copyable, so only one object restores the saved state, and it does so once.
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit FOld{};
    void (*FOldHandler)(int) = nullptr;
};

// Under a 200-byte limit, the binary, ini and plain text saves each throw EFileError, and each
// target still holds its old contents byte for byte.
TEST(KeyFileCommands, FailedSavesLeaveTheOldFileWhole)
{
    TempDir dir;
    ScriptedPrompts prompts;
    TExtKeywordList list;
    LoadDefaultKeywords(list);
    TKeysEditorModel model(list, true, true, prompts);
    const std::string old = "[Keywords]\r\nold=0,0,1,0,0,0,0,0,\r\n";
    struct Row {
        const char* Name;
        bool Binary;
        bool PlainText;
    };
    for (const Row& row : {Row{"binary", true, false}, Row{"ini", false, false}, Row{"plain text", false, true}}) {
        SCOPED_TRACE(row.Name);
        const std::string file = dir.File(std::string(row.Name) + ".out");
        WriteBytes(file, old);
        {
            // The limit lives only in this block, so the ReadBytes check after it runs under the
            // old limit.
            const FileSizeLimit full(200);
            prompts.FileNames.push_back(file);
            if (row.PlainText)
                EXPECT_THROW(model.SaveListText(), EFileError);
            else
                EXPECT_THROW(model.SaveListDef(row.Binary), EFileError);
        }
        EXPECT_EQ(ReadBytes(file), old);
    }
    // Nothing but the old files is left in the folder: no temporary file stays behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 3);

    // A folder in the way, and a folder that does not exist.
    std::filesystem::create_directory(dir.File("folder.kbn"));
    // A directory at the target name makes the save throw and is left in place; a target whose
    // parent folder does not exist throws too.
    EXPECT_THROW(Save(model, prompts, dir.File("folder.kbn"), Binary), EFileError);
    EXPECT_TRUE(std::filesystem::is_directory(dir.File("folder.kbn")));
    EXPECT_THROW(Save(model, prompts, dir.File("nowhere/x.kbn"), Binary), EFileError);
}

// Saving through link.kbn keeps the link a symlink, writes the new contents into real.kbn, and
// keeps real.kbn's owner-only permissions.
TEST(KeyFileCommands, SaveThroughALinkReplacesItsTargetAndKeepsItsMode)
{
    TempDir dir;
    const std::string target = dir.File("real.kbn");
    WriteBytes(target, "old");
    std::filesystem::permissions(target, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    std::filesystem::create_symlink("real.kbn", dir.File("link.kbn"));
    ScriptedPrompts prompts;
    TExtKeywordList list;
    list.AddExtKeyword("x", 0, 0, 1, 0, 0, 0, -1, -1);
    TKeysEditorModel model(list, true, true, prompts);
    Save(model, prompts, dir.File("link.kbn"), Binary);
    EXPECT_TRUE(std::filesystem::is_symlink(dir.File("link.kbn")));
    // Offset 2 skips the prefix bytes, so the 17 characters read are the kind name.
    EXPECT_EQ(ReadBytes(target).substr(2, 17), "Extended keywords");
    EXPECT_EQ(std::filesystem::status(target).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

} // namespace
