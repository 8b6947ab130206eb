// StringsTest.cpp - generic string-list operations, the plain list, text splitting and files.
#include "platform/Strings.h"
#include "platform/ListText.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <sys/stat.h>

#include "platform/Exceptions.h"
#include "tests/support/TempDir.h"

namespace Lexigraf {
namespace {

// Declared here: inside a test body 'Test' names the test's base class.
using TestSupport::ReadBytes;
using TestSupport::TempDir;
using TestSupport::WriteBytes;
using namespace std::string_view_literals;
using Lines = std::vector<std::string>;

// Implements only the primitives and records each call, so the log shows what the generic operations
// are built from. FailAtInsert makes the n-th Insert (counting from 1) throw.
class RecordingStrings : public TStrings {
public:
    int GetCount() const override { return static_cast<int>(FLines.size()); }
    std::string Get(int index) const override
    {
        // Bounds are checked here so a bad index fails through IndexError without touching FLines.
        if (index < 0 || index >= GetCount())
            IndexError(index);
        return FLines[static_cast<std::size_t>(index)];
    }
    void Insert(int index, const std::string& s) override
    {
        // Every attempt is counted, the failing one included; with FailAtInsert at 0 nothing
        // fails, since the count starts at 1.
        if (++FInserts == FailAtInsert)
            throw std::runtime_error("insert refused");
        // A refused insert logs nothing, so the log shows only inserts that happened.
        Log.push_back("Insert " + std::to_string(index) + " " + s);
        FLines.insert(FLines.begin() + index, s);
    }
    void Delete(int index) override
    {
        Log.push_back("Delete " + std::to_string(index));
        FLines.erase(FLines.begin() + index);
    }
    void Clear() override
    {
        Log.push_back("Clear");
        FLines.clear();
    }
    void SetUpdateState(bool updating) override { Log.push_back(updating ? "Updating" : "Updated"); }

    const Lines& Contents() const { return FLines; }
    void Fill(const Lines& lines)
    {
        FLines = lines;
        // Clearing the log leaves only the calls made by the operation under test.
        Log.clear();
    }

    Lines Log;
    int FailAtInsert = 0;

private:
    Lines FLines;
    int FInserts = 0;
};

struct GenericOpRow {
    const char* name;
    void (*op)(TStrings&);
    Lines log;
    Lines contents;
};
// Put is Delete then Insert at the same index; Move and Exchange run inside one update bracket,
// and Move to its own index does nothing, not even the bracket. Exchange(0, 2) first puts "c" at
// 0, then "a" at 2. Add inserts at the count and returns that index.
const GenericOpRow GenericOpRows[] = {
    {"Put", [](TStrings& s) { s.Put(1, "X"); }, {"Delete 1", "Insert 1 X"}, {"a", "X", "c"}},
    {"Move forward",
     [](TStrings& s) { s.Move(0, 2); },
     {"Updating", "Delete 0", "Insert 2 a", "Updated"},
     {"b", "c", "a"}},
    {"Move back",
     [](TStrings& s) { s.Move(2, 0); },
     {"Updating", "Delete 2", "Insert 0 c", "Updated"},
     {"c", "a", "b"}},
    {"Move to itself", [](TStrings& s) { s.Move(1, 1); }, {}, {"a", "b", "c"}},
    {"Exchange",
     [](TStrings& s) { s.Exchange(0, 2); },
     {"Updating", "Delete 0", "Insert 0 c", "Delete 2", "Insert 2 a", "Updated"},
     {"c", "b", "a"}},
    {"Add", [](TStrings& s) { EXPECT_EQ(s.Add("d"), 3); }, {"Insert 3 d"}, {"a", "b", "c", "d"}},
};

TEST(TStrings, GenericOpsGoThroughDeleteAndInsert)
{
    for (const GenericOpRow& row : GenericOpRows) {
        SCOPED_TRACE(row.name);
        RecordingStrings list;
        list.Fill({"a", "b", "c"});
        row.op(list);
        EXPECT_EQ(list.Log, row.log);
        EXPECT_EQ(list.Contents(), row.contents);
    }
}

TEST(TStrings, AssignOpensOneBracket)
{
    TStringList source;
    source.SetText("x\ny");
    RecordingStrings list;
    list.Fill({"old"});
    // A single bracket wraps the Clear and every Insert, so observers see one change.
    list.Assign(source);
    EXPECT_EQ(list.Log, (Lines{"Updating", "Clear", "Insert 0 x", "Insert 1 y", "Updated"}));
    EXPECT_FALSE(list.InUpdate());
}

TEST(TStrings, AssignClosesBracketWhenAddingThrows)
{
    TStringList source;
    source.SetText("x\ny\nz");
    RecordingStrings list;
    // The second insert fails: "x" is already in and stays, since Assign does not roll back, yet
    // the bracket is still closed.
    list.FailAtInsert = 2;
    EXPECT_THROW(list.Assign(source), std::runtime_error);
    EXPECT_FALSE(list.InUpdate());
    EXPECT_EQ(list.Log, (Lines{"Updating", "Clear", "Insert 0 x", "Updated"}));
    EXPECT_EQ(list.Contents(), Lines{"x"});
}

// Only the step from depth 0 to 1 and back changes the update state; nested calls are only
// counted.
TEST(TStrings, UpdateStateChangesOnlyAtOutermostBracket)
{
    RecordingStrings list;
    list.BeginUpdate();
    list.BeginUpdate();
    list.EndUpdate();
    EXPECT_TRUE(list.InUpdate());
    list.EndUpdate();
    EXPECT_FALSE(list.InUpdate());
    list.EndUpdate(); // unbalanced: ignored
    EXPECT_EQ(list.Log, (Lines{"Updating", "Updated"}));
}

TEST(TStrings, AddStringsOfItselfDoublesTheList)
{
    TStringList list;
    list.SetText("a\nb");
    // Adding a list to itself appends its two lines once rather than chasing lines it just
    // appended; assigning it to itself changes nothing.
    list.AddStrings(list);
    EXPECT_EQ(list.Lines(), (Lines{"a", "b", "a", "b"}));
    list.Assign(list);
    EXPECT_EQ(list.Lines(), (Lines{"a", "b", "a", "b"}));
}

struct IndexRow {
    const char* name;
    void (*op)(TStrings&);
    const char* message;
};
// Insert may take the count (appending) but not beyond it; every message carries the rejected
// index.
const IndexRow IndexRows[] = {
    {"Get -1", [](TStrings& s) { static_cast<void>(s.Get(-1)); }, "List index out of bounds (-1)"},
    {"Get count", [](TStrings& s) { static_cast<void>(s.Get(2)); }, "List index out of bounds (2)"},
    {"Put count", [](TStrings& s) { s.Put(2, "x"); }, "List index out of bounds (2)"},
    {"Delete count", [](TStrings& s) { s.Delete(2); }, "List index out of bounds (2)"},
    {"Insert beyond count", [](TStrings& s) { s.Insert(3, "x"); }, "List index out of bounds (3)"},
    {"Insert -1", [](TStrings& s) { s.Insert(-1, "x"); }, "List index out of bounds (-1)"},
    {"Move from count", [](TStrings& s) { s.Move(2, 0); }, "List index out of bounds (2)"},
    {"Exchange with -1", [](TStrings& s) { s.Exchange(0, -1); }, "List index out of bounds (-1)"},
    {"Names of count", [](TStrings& s) { static_cast<void>(s.Names(2)); }, "List index out of bounds (2)"},
};

TEST(TStringList, IndexErrorsLeaveTheListAlone)
{
    for (const IndexRow& row : IndexRows) {
        SCOPED_TRACE(row.name);
        TStringList list;
        list.SetText("a\nb");
        try {
            row.op(list);
            ADD_FAILURE() << "no error";
        } catch (const EListError& e) {
            EXPECT_STREQ(e.what(), row.message);
        }
        // Each failure leaves the lines as they were and no bracket open.
        EXPECT_EQ(list.Lines(), (Lines{"a", "b"}));
        EXPECT_FALSE(list.InUpdate());
    }
}

TEST(TStringList, InsertAtCountAppends)
{
    TStringList list;
    list.Insert(0, "b");
    list.Insert(1, "c");
    list.Insert(0, "a");
    EXPECT_EQ(list.Lines(), (Lines{"a", "b", "c"}));
}

struct SetTextRow {
    const char* name;
    std::string_view text;
    Lines lines;
};
// CR LF is one ending; a lone CR or LF is one each, so LF CR makes two and CR CR LF is CR then CR
// LF. A final ending adds no empty line, and the first NUL ends the text.
const SetTextRow SetTextRows[] = {
    {"CR LF", "a\r\nb\r\n", {"a", "b"}},
    {"lone CR", "a\rb\r", {"a", "b"}},
    {"lone LF", "a\nb\n", {"a", "b"}},
    {"last line without ending", "a\r\nb", {"a", "b"}},
    {"mixed endings", "a\r\n\rb\nc", {"a", "", "b", "c"}},
    {"LF CR is two endings", "a\n\rb", {"a", "", "b"}},
    {"CR CR LF", "a\r\r\nb", {"a", "", "b"}},
    {"empty lines kept", "\r\n\r\n", {"", ""}},
    {"empty text", "", {}},
    {"NUL stops reading", "a\r\nb\0c\r\nd"sv, {"a", "b"}},
    {"NUL first", "\0a"sv, {}},
    {"bytes kept", " \t\xE9\xFF ", {" \t\xE9\xFF "}},
};

TEST(TStrings, SetTextSplitsLines)
{
    for (const SetTextRow& row : SetTextRows) {
        SCOPED_TRACE(row.name);
        TStringList list;
        // SetText must replace this line, not append after it.
        list.Add("earlier");
        list.SetText(row.text);
        EXPECT_EQ(list.Lines(), row.lines);
    }
}

TEST(TStrings, TextEndsEveryLineWithCrLf)
{
    TStringList list;
    EXPECT_EQ(list.Text(), "");
    list.SetText("a\n\nb");
    // Every line, the last included, ends with CR LF; an empty list gives empty text.
    EXPECT_EQ(list.Text(), "a\r\n\r\nb\r\n");
}

TEST(TStrings, NamesAndValues)
{
    TStringList list;
    // A name is the text before the first '='; Values returns what follows that '=' on the first
    // line whose name matches in any ASCII case.
    list.SetText("Key=v1\nkey=v2\nNoEquals\na=b=c\nk2=");
    EXPECT_EQ(list.Names(0), "Key");
    EXPECT_EQ(list.Names(2), "");
    EXPECT_EQ(list.Names(3), "a");
    EXPECT_EQ(list.Values("KEY"), "v1") << "first match, any ASCII case";
    EXPECT_EQ(list.Values("a"), "b=c");
    EXPECT_EQ(list.Values("k2"), "");
    EXPECT_EQ(list.Values("NoEquals"), "") << "a line without '=' has no name";
    EXPECT_EQ(list.Values("missing"), "");
    EXPECT_EQ(list.IndexOf("key=v2"), 1);
    EXPECT_EQ(list.IndexOf("KEY=v2"), -1) << "IndexOf compares exactly";
}

TEST(TStrings, FilesAreBytesWithCrLf)
{
    const TempDir dir;
    const std::string file = dir.File("list.txt");
    // Loading accepts any ending and keeps the byte 0xE9 as it is; saving writes CR LF after every
    // line.
    WriteBytes(file, "one\ntwo\r\n\xE9\rlast");
    TStringList list;
    list.LoadFromFile(file);
    EXPECT_EQ(list.Lines(), (Lines{"one", "two", "\xE9", "last"}));
    list.SaveToFile(file);
    EXPECT_EQ(ReadBytes(file), "one\r\ntwo\r\n\xE9\r\nlast\r\n");
}

TEST(TStrings, FileErrorsNameTheFileAndReason)
{
    const TempDir dir;
    TStringList list;
    list.Add("kept");
    const std::string missing = dir.File("missing.txt");
    try {
        list.LoadFromFile(missing);
        ADD_FAILURE() << "no error";
    } catch (const EFileError& e) {
        EXPECT_EQ(e.what(), "Cannot open file \"" + missing + "\". " + std::strerror(ENOENT));
    }
    // A failed load leaves the list as it was.
    EXPECT_THROW(list.LoadFromFile(dir.Path()), EFileError) << "a directory";
    EXPECT_EQ(list.Lines(), Lines{"kept"});

    const std::string noFolder = dir.File("no/such/dir.txt");
    try {
        list.SaveToFile(noFolder);
        ADD_FAILURE() << "no error";
    } catch (const EFileError& e) {
        EXPECT_EQ(e.what(), "Cannot create file \"" + noFolder + "\". " + std::strerror(ENOENT));
    }
}

TEST(ReadTextFile, RefusesWhatIsNotARegularFileOfListSize)
{
    const TempDir dir;
    const std::string pipe = dir.File("pipe");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    const std::string huge = dir.File("huge.ini");
    WriteBytes(huge, "[Keywords]\r\n");
    // Sparse: the size is there without the bytes.
    std::filesystem::resize_file(huge, MaxTextFileBytes + 1);
    // /dev/zero and the FIFO are refused by their type before any read, so neither blocks nor
    // yields endless bytes.
    const struct {
        std::string file, reason;
    } rows[] = {
        {"/dev/zero", "Not a regular file"},
        {pipe, "Not a regular file"},
        {huge, "The file is larger than 64 MB, the limit for a list file"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.file);
        try {
            (void)ReadTextFile(row.file);
            ADD_FAILURE() << "no error";
        } catch (const EFileError& e) {
            EXPECT_EQ(e.what(), "Cannot open file \"" + row.file + "\". " + row.reason);
        }
    }
}

// A byte-order mark says UTF-8: it goes, and a second one inside is a character the code page lacks.
TEST(ReadListText, ByteOrderMarkInFrontDecidesUtf8)
{
    const TempDir dir;
    const std::string file = dir.File("list.txt");
    WriteBytes(file, "\xEF\xBB\xBFone\r\n\xEF\xBB\xBFtw\xC3\xB6");
    const ListText text = ReadListText(file);
    EXPECT_EQ(text.Bytes, "one\r\n?tw\xF6");
    EXPECT_EQ(text.Encoding.Form, TextForm::Utf8);
    EXPECT_TRUE(text.Encoding.Bom);
    ASSERT_EQ(text.Lost.size(), 1u);
    EXPECT_EQ(text.Lost[0].Line, 2);
    EXPECT_EQ(text.Lost[0].Char, 0xFEFFu);
    EXPECT_EQ(text.Lost[0].LineText, "\xEF\xBB\xBFtw\xC3\xB6");
    TStringList list;
    list.LoadFromFile(file);
    EXPECT_EQ(list.Lines(), (Lines{"one", "?tw\xF6"}));
}

TEST(ReadListText, CodePageBytesStayAndANamedEncodingDecides)
{
    const TempDir dir;
    const std::string file = dir.File("list.ini");
    WriteBytes(file, "k\xF6=1\r\n\xC3\xB6=2");
    EXPECT_EQ(ReadListText(file).Bytes, "k\xF6=1\r\n\xC3\xB6=2") << "not valid UTF-8: the code page's bytes";
    // The encoding is global, so it goes back to the default right after the read, before any
    // expectation can stop the test.
    SetListEncoding(TextEncoding{TextForm::CodePageBytes, 1251});
    const ListText cyrillic = ReadListText(file);
    SetListEncoding(TextEncoding{});
    // In code page 1251, 0xF6 and 0xC3 are Cyrillic letters the list's page lacks, so each becomes
    // '?'; 0xB6 exists in both and stays.
    EXPECT_EQ(cyrillic.Bytes, "k?=1\r\n?\xB6=2") << "the pilcrow is in both pages";
    ASSERT_EQ(cyrillic.Lost.size(), 2u);
    EXPECT_EQ(cyrillic.Lost[0].Char, U'ц');
    EXPECT_EQ(cyrillic.Lost[1].Line, 2);
    EXPECT_EQ(cyrillic.Lost[1].LineText, "\xD0\x93\xC2\xB6=2") << "as written, in UTF-8";
    EXPECT_EQ(EncodeListText("k\xF6=1", TextEncoding{TextForm::Utf8}), "k\xC3\xB6=1");
}

TEST(NulLine, CountsLinesAsSetTextSplitsThem)
{
    using namespace std::string_view_literals;
    const struct {
        std::string_view text;
        int line;
    } rows[] = {
        {"abc"sv, 0},       {"\0"sv, 1},       {"a\0b"sv, 1},     {"a\r\nb\0"sv, 2},
        {"a\rb\nc\0"sv, 3}, {"a\r\0\nb"sv, 2}, {"\n\n\0\n"sv, 3},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::PrintToString(std::string(row.text)));
        EXPECT_EQ(NulLine(row.text), row.line);
    }
}

} // namespace
} // namespace Lexigraf
