// ListFilesTest.cpp - lists in INI files, binary list files and plain text lists.
#include <gtest/gtest.h>

#include "keywords/DefaultLists.h"
#include "keywords/KeywordList.h"
#include "keywords/ListFiles.h"
#include "keywords/StartStopKeyList.h"
#include "platform/Exceptions.h"
#include "platform/Stream.h"
#include "platform/Strings.h"
#include "tests/support/Golden.h"
#include "tests/support/TempDir.h"

using namespace Lexigraf;

namespace {

using TestSupport::TempDir;
using TestSupport::WriteBytes;

// Writes contents into a file of the directory and returns its name.
std::string Write(const TempDir& dir, const std::string& name, const std::string& contents)
{
    const std::string fileName = dir.File(name);
    WriteBytes(fileName, contents);
    return fileName;
}

TEST(KeywordListFile, StartsWithSignatureAndRoundTrips)
{
    TExtKeywordList list;
    LoadDefaultKeywords(list);
    TMemoryStream stream;
    WriteKeywordListFile(stream, list);
    // The signature is a short string value: type byte 0x06, then length 0x11 (17, the length of
    // "Extended keywords"), then the text, so it fills the first 2 + 17 = 19 bytes.
    EXPECT_EQ(stream.Bytes().substr(0, 19), "\x06\x11"
                                            "Extended keywords");
    // Right after the signature comes 0x01, the byte that also opens the list WriteStrings writes
    // on its own, so the file is the signature followed by the list value.
    EXPECT_EQ(stream.Bytes()[19], '\x01');
    // The zero byte that closes the list is the last byte, so nothing is written after the list.
    EXPECT_EQ(stream.Bytes().back(), '\0');

    // Rewind, because the reader must start at the signature that the writer has just passed.
    stream.Seek(0);
    TExtKeywordList copy;
    ReadKeywordListFile(stream, copy);
    // All 316 default keywords come back in order, so the last one, at index 315, is still "<=".
    ASSERT_EQ(copy.GetCount(), 316);
    EXPECT_EQ(copy.Get(315), "<=");
}

TEST(StartStopListFile, StartsWithSignatureAndRoundTrips)
{
    TExtStartStopList list;
    LoadDefaultStartStopKeys(list);
    TMemoryStream stream;
    WriteStartStopListFile(stream, list);
    // Here the length byte is 0x18 (24, the length of "Extended start-stop keys"), so the
    // signature fills 2 + 24 = 26 bytes.
    EXPECT_EQ(stream.Bytes().substr(0, 26), "\x06\x18"
                                            "Extended start-stop keys");
    stream.Seek(0);
    TExtStartStopList copy;
    ReadStartStopListFile(stream, copy);
    ASSERT_EQ(copy.Count(), 6);
    // Entry 4 keeps both of its flag bits after the round trip, so the file carries the whole
    // flags value and not just ParEnd.
    EXPECT_EQ(copy.ItemPtr(4)->Flags, ParEnd | EndAtDelimiter);
}

// The start-stop list's ".kbn" file, then its INI lines, as the writers produce them.
std::string StartStopForms(const TStartStopKeyList& list)
{
    // Both forms go into one string so that a single golden covers the binary file and the INI
    // lines together.
    TMemoryStream stream;
    WriteStartStopListFile(stream, list);
    TStringList lines;
    list.WriteToStrings(&lines);
    // The binary bytes come first; each INI line then follows a '\n', so the string ends without a
    // trailing newline.
    std::string forms = stream.Bytes();
    for (int i = 0; i < lines.GetCount(); ++i) {
        forms += '\n';
        forms += lines.Get(i);
    }
    return forms;
}

// Lists without escapes: the goldens hold the bytes the writers gave before entries could carry an escape,
// and reading either form back gives the same bytes again.
TEST(StartStopListForms, ListsWithoutEscapesKeepTheirBytes)
{
    // The empty name stands for the built-in default start-stop keys; every other name is an INI
    // file under the test data's cli directory.
    for (const char* name : {"", "lists", "highlight-lists", "highlight-regex", "highlight-styles"}) {
        SCOPED_TRACE(*name ? name : "default lists");
        TExtKeywordList keywords;
        TExtStartStopList list;
        if (*name)
            LoadListsFromIni(std::string(LEXIGRAF_TEST_DATA) + "/cli/" + name + ".ini", keywords, list);
        else
            LoadDefaultStartStopKeys(list);
        // Without entries the golden would compare next to nothing, so each source must give a
        // non-empty list.
        ASSERT_GT(list.Count(), 0);
        const std::string forms = StartStopForms(list);
        // The golden name follows the source, for example "forms-lists.golden", or
        // "forms-default.golden" for the built-in keys.
        std::string golden = LEXIGRAF_TEST_DATA "/keywords/forms-";
        golden += *name ? name : "default";
        golden += ".golden";
        TestSupport::ExpectGoldenBytes(forms, golden);

        // Reading the binary file back and writing it again must give the same forms, byte for
        // byte.
        TMemoryStream stream;
        WriteStartStopListFile(stream, list);
        stream.Seek(0);
        TExtStartStopList fromFile;
        ReadStartStopListFile(stream, fromFile);
        EXPECT_EQ(StartStopForms(fromFile), forms);
        // The INI lines must round-trip the same way: ReadFromStrings on WriteToStrings output
        // gives an identical list.
        TStringList lines;
        list.WriteToStrings(&lines);
        TExtStartStopList fromLines;
        fromLines.ReadFromStrings(&lines);
        EXPECT_EQ(StartStopForms(fromLines), forms);
    }
}

// A file of one kind given to the other kind's reader throws a message that names the kind being
// read, not the kind the file holds.
TEST(ListFile, WrongKindIsRefusedWithTheEditedKindsMessage)
{
    TExtKeywordList keywords;
    LoadDefaultKeywords(keywords);
    TExtStartStopList keys;
    LoadDefaultStartStopKeys(keys);
    TMemoryStream keywordFile, keyFile;
    WriteKeywordListFile(keywordFile, keywords);
    WriteStartStopListFile(keyFile, keys);

    keywordFile.Seek(0);
    try {
        ReadStartStopListFile(keywordFile, keys);
        FAIL() << "no error";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "File does not contain valid start-stop list");
    }
    // The refused read leaves the target list as it was: keys still holds its six defaults.
    EXPECT_EQ(keys.Count(), 6);

    keyFile.Seek(0);
    try {
        ReadKeywordListFile(keyFile, keywords);
        FAIL() << "no error";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "File does not contain valid keyword list");
    }
    // Likewise the keyword list keeps its 316 defaults after the start-stop file is refused.
    EXPECT_EQ(keywords.GetCount(), 316);
}

TEST(ListFile, SignatureInAnyStringFormAndTrailingDataIgnored)
{
    TMemoryStream stream;
    TWriter writer(stream);
    // The signature is written as a UTF-8 string value, with a 4-byte length, and not as the short
    // string the writer would use, to show the reader accepts any string form.
    writer.WriteValue(TValueType::vaUTF8String);
    const std::string signature = "Extended keywords";
    const std::uint32_t len = static_cast<std::uint32_t>(signature.size());
    // The length goes out as raw bytes in host byte order, which matches the stream's
    // little-endian layout only on such a machine.
    stream.WriteBuffer(&len, 4); // little-endian machine
    stream.WriteBuffer(signature.data(), signature.size());
    writer.WriteListBegin();
    writer.WriteString("k");
    // Options with bit 7 set (0x80), then eight more integers: nine values per entry, the same
    // count as in the default ")" entry of StreamFormsTest.
    for (int value : {0x80, 0, 1, 0, -1, -1, 0, 0, 0})
        writer.WriteInteger(value);
    writer.WriteListEnd();
    // A value after the list's end is not read at all, so it causes no error.
    writer.WriteString("trailing data");
    stream.Seek(0);
    TKeywordList list;
    ReadKeywordListFile(stream, list);
    ASSERT_EQ(list.GetCount(), 1);
    EXPECT_EQ(list.Get(0), "k");
}

TEST(ListFile, KindFromSignature)
{
    // The signature must match exactly: the lower-case spelling and the empty string name no kind,
    // and ReadListFileKind throws for them.
    const std::pair<std::string, std::optional<ListKind>> rows[] = {
        {"Extended keywords", ListKind::Keywords},
        {"Extended start-stop keys", ListKind::StartStop},
        {"extended keywords", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [signature, kind] : rows) {
        SCOPED_TRACE(signature);
        TMemoryStream stream;
        TWriter writer(stream);
        writer.WriteString(signature);
        stream.Seek(0);
        TReader reader(stream);
        if (kind)
            EXPECT_EQ(ReadListFileKind(reader), *kind);
        else
            EXPECT_THROW((void)ReadListFileKind(reader), Exception);
    }
    // The bytes 0x02 0x05 form an integer value and not a string, so reading stops at the value
    // type with EInvalidValue instead of the kind message.
    TMemoryStream notAString(std::string("\x02\x05", 2));
    TKeywordList list;
    EXPECT_THROW(ReadKeywordListFile(notAString, list), EInvalidValue);
}

// Loading replaces both lists with what the file's sections hold; a list whose section is absent,
// or every list when the file is missing, ends up empty instead of keeping its defaults.
TEST(LoadListsFromIni, SectionsReplaceBothLists)
{
    TempDir dir;
    struct Row {
        const char* name;
        const char* contents; // nullptr: no file
        int keywords;
        int keys;
    };
    // The second row finds its keywords under "[keywords]", so section names match without regard
    // to case; the "[Other]" section is ignored.
    const Row rows[] = {
        {"both sections", "[Keywords]\r\nif=2,0,1,0,-1,255,\r\n[Sections]\r\n{|}=0,0,1,0,-1,1,1,\r\n", 1, 1},
        {"keywords only", "[Other]\r\nx=1\r\n[keywords]\r\na=0,0,1,0,-1,255,\r\nb=0,0,1,0,-1,255,\r\n", 2, 0},
        {"missing file", nullptr, 0, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TExtKeywordList keywords;
        TExtStartStopList keys;
        LoadDefaultKeywords(keywords);
        LoadDefaultStartStopKeys(keys);
        // The missing-file row points at a name that is never written.
        const std::string file = row.contents ? Write(dir, "lists.ini", row.contents) : dir.File("none.ini");
        LoadListsFromIni(file, keywords, keys);
        EXPECT_EQ(keywords.GetCount(), row.keywords);
        EXPECT_EQ(keys.Count(), row.keys);
    }
}

TEST(LoadListsFromIni, BadLineKeepsBothListsAndNamesItsLine)
{
    TempDir dir;
    const struct {
        const char* name;
        const char* contents;
        const char* where; // what the message names after the file
    } rows[] = {
        {"bad keyword", "[Keywords]\na=0,0,1,0,-1,255,\nb=0,zz,1,0,-1,255,\n[Sections]\n{|}=0,0,1,0,-1,1,1,\n",
         ": [Keywords] line 3: 'zz' is not a valid integer value"},
        {"bad start-stop line after comments and a repeated header",
         "; lists\n[Keywords]\na=0,0,1,0,-1,255,\n[Sections]\n{|}=0,0,1,0,-1,1,1,\n\n[Keywords]\nb=0,0,1,0,-1,255,\n"
         "[sections]\n; here\nx|=0,0,1,0,-1,1,\n",
         ": [Sections] line 11: '' is not a valid integer value"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TExtKeywordList keywords;
        TExtStartStopList keys;
        LoadDefaultKeywords(keywords);
        LoadDefaultStartStopKeys(keys);
        const std::string file = Write(dir, "lists.ini", row.contents);
        try {
            LoadListsFromIni(file, keywords, keys);
            ADD_FAILURE() << "no error";
        } catch (const EConvertError& e) {
            // The message is the file name followed by the section and line text of the row.
            EXPECT_EQ(e.what(), file + row.where);
        }
        // Neither list changes, not even the keywords whose section was read without error: the
        // first keyword is still ")" and the sixth key is still "Test1".
        EXPECT_EQ(keywords.GetCount(), 316);
        EXPECT_EQ(keywords.Get(0), ")");
        EXPECT_EQ(keys.Count(), 6);
        EXPECT_EQ(keys.ItemPtr(5)->StartKey, "Test1");
    }
}

TEST(PlainTextLines, AppendWithNewEntryDefaults)
{
    TStringList lines;
    // The text splits on "\r\n", "\n" and "\r" alike, giving five lines: "abc", "", "a|b|c", "|x"
    // and "last".
    lines.SetText("abc\r\n\r\na|b|c\n|x\rlast");
    TKeywordList keywords;
    AppendPlainTextLines(lines, keywords);
    AppendPlainTextLines(lines, keywords); // loads append
    // Five lines appended twice make ten entries; the empty line is kept as an empty keyword.
    ASSERT_EQ(keywords.GetCount(), 10);
    EXPECT_EQ(keywords.Get(1), "");
    const TKeyInfoLen& entry = keywords.Item(0);
    EXPECT_EQ(entry.ContextNum, 1);
    EXPECT_EQ(entry.Background, -1);
    EXPECT_EQ(entry.Foreground, -1);
    EXPECT_EQ(entry.Options + entry.Style + entry.Cursor + entry.Scope + entry.Priority, 0);
    // Without MatchCase the match key is the upper-case form of the keyword.
    EXPECT_EQ(entry.MatchKey, "ABC");

    TStartStopKeyList keys;
    AppendPlainTextLines(lines, keys);
    ASSERT_EQ(keys.Count(), 5);
    // Each line splits at its first '|': "a|b|c" gives start "a" and stop "b|c", "|x" gives an
    // empty start, and a line without a bar gives an empty stop.
    const std::pair<const char*, const char*> expected[] = {
        {"abc", ""}, {"", ""}, {"a", "b|c"}, {"", "x"}, {"last", ""}};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(keys.ItemPtr(i)->StartKey, expected[i].first);
        EXPECT_EQ(keys.ItemPtr(i)->StopKey, expected[i].second);
        EXPECT_EQ(keys.ItemPtr(i)->ContextNum, 1);
        EXPECT_EQ(keys.ItemPtr(i)->Flags, 0);
    }
}

} // namespace
