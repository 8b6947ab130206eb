// IniFileTest.cpp - INI reading rules, writing keys and sections, and the exact file bytes.
#include "platform/IniFile.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/Exceptions.h"
#include "tests/support/TempDir.h"

namespace Lexigraf {
namespace {

// Declared here: inside a test body 'Test' names the test's base class.
using TestSupport::ReadBytes;
using TestSupport::TempDir;
using TestSupport::WriteBytes;
using Lines = std::vector<std::string>;

Lines SectionLines(const TMemIniFile& ini, std::string_view section)
{
    // The list is seeded with "earlier", and no expected result contains it, so ReadSectionValues
    // must clear the target list before filling it.
    TStringList lines;
    lines.Add("earlier");
    ini.ReadSectionValues(section, lines);
    return lines.Lines();
}

Lines SectionNames(const TMemIniFile& ini)
{
    TStringList names;
    // Names come once each, in order of first appearance, trimmed and spelled as in their first
    // header.
    ini.ReadSections(names);
    return names.Lines();
}

// Mixed line endings, comments, blanks (spaces, tabs), a line before any section and a repeated header.
constexpr std::string_view ReadingFixture = "orphan=before any section\r\n"
                                            "[ Keywords ]\r\n"
                                            "  key1 =  value one  \n"
                                            "\tKEY2\t=\tv=2\t\r"
                                            "; comment=x\n"
                                            "   ; indented comment\n"
                                            "\n"
                                            "  plain line  \n"
                                            "<==0,1,1,0,-1,255,0,0,\n"
                                            "[Sections]\n"
                                            "a|b=1,\n"
                                            "[KEYWORDS]\n"
                                            "key3 = 3\n";

TEST(TMemIniFile, ReadingRules)
{
    TMemIniFile ini("");
    ini.SetText(ReadingFixture);
    // The repeated "[KEYWORDS]" header adds its lines to the first "Keywords" block and keeps that
    // first spelling. Lines may end in CRLF, LF or a lone CR.
    EXPECT_EQ(SectionNames(ini), (Lines{"Keywords", "Sections"}));
    // Section lookup ignores case. Blanks around the key and the value are trimmed, but later '='
    // signs stay in the value. Comments (';' after leading blanks) and blank lines are dropped,
    // while lines without a key are kept, trimmed.
    EXPECT_EQ(SectionLines(ini, "keywords"),
              (Lines{"key1=value one", "KEY2=v=2", "plain line", "<==0,1,1,0,-1,255,0,0,", "key3=3"}));
    EXPECT_EQ(SectionLines(ini, "SECTIONS"), Lines{"a|b=1,"});
    EXPECT_EQ(SectionLines(ini, "missing"), Lines{});
}

TEST(TMemIniFile, ReadStringMatchesKeysWithoutCase)
{
    TMemIniFile ini("");
    ini.SetText(ReadingFixture);
    EXPECT_EQ(ini.ReadString("KEYWORDS", "Key2", "d"), "v=2") << "first '=' splits";
    EXPECT_EQ(ini.ReadString("keywords", "KEY1", "d"), "value one");
    EXPECT_EQ(ini.ReadString("keywords", "plain line", "d"), "d") << "a line without '=' has no key";
    EXPECT_EQ(ini.ReadString("keywords", "orphan", "d"), "d") << "lines before the first section are dropped";
    EXPECT_EQ(ini.ReadString("missing", "key1", "dflt"), "dflt");
}

TEST(TMemIniFile, DuplicateKeysReadTheFirst)
{
    TMemIniFile ini("");
    // Keys differing only in case are both kept. Reads and WriteString act on the first, and
    // WriteString stores the key in the spelling it was given.
    ini.SetText("[S]\nk=first\nK=second\n");
    EXPECT_EQ(ini.ReadString("s", "k", ""), "first");
    TStringList lines;
    ini.ReadSectionValues("S", lines);
    EXPECT_EQ(lines.Values("k"), "first");
    ini.WriteString("S", "K", "new");
    EXPECT_EQ(SectionLines(ini, "S"), (Lines{"K=new", "K=second"})) << "only the first is replaced";
}

TEST(TMemIniFile, WriteStringReplacesOrAppends)
{
    TMemIniFile ini("");
    ini.SetText("[A]\nx=1\ny=2\nplain\n[B]\nz=3\n");
    // Replacing keeps the line's position but takes the new key spelling (y becomes Y).
    ini.WriteString("a", "Y", "20");
    // "plain" has no '=', so it is no key and a new line is appended.
    ini.WriteString("A", "plain", "p");
    // A missing section is created after the others; an empty value still writes "w=".
    ini.WriteString("C", "k", "v");
    ini.WriteString("b", "w", "");
    EXPECT_EQ(SectionLines(ini, "A"), (Lines{"x=1", "Y=20", "plain", "plain=p"}));
    EXPECT_EQ(SectionLines(ini, "B"), (Lines{"z=3", "w="}));
    EXPECT_EQ(SectionNames(ini), (Lines{"A", "B", "C"}));
}

// Comments, blank lines, other sections and a repeated header: the lines the component keeps.
TEST(TMemIniFile, SectionLineNumbersFollowTheReaderRules)
{
    TStringList lines;
    lines.SetText("top=1\n[Keywords]\n; a comment\n\n  a=1\n[Other]\nb=2\n[ keywords ]\nc=3\nno equals\n");
    TMemIniFile ini;
    ini.SetText(lines.Text());
    // Numbers are 1-based lines of the original text, across repeated headers. For Keywords they
    // are 5 ("  a=1"), 9 ("c=3") and 10 ("no equals"). Comments, blanks and other sections get
    // none.
    EXPECT_EQ(ini.SectionLineNumbers("Keywords"), (std::vector<int>{5, 9, 10}));
    EXPECT_EQ(ini.SectionLineNumbers("Other"), (std::vector<int>{7}));
    EXPECT_TRUE(ini.SectionLineNumbers("Sections").empty());

    // Each numbered line, as the component keeps it, is the line the component gives in that place.
    TStringList kept;
    ini.ReadSectionValues("Keywords", kept);
    const std::vector<int> numbers = ini.SectionLineNumbers("Keywords");
    ASSERT_EQ(static_cast<int>(numbers.size()), kept.GetCount());
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        TMemIniFile one;
        // The list is 0-based, hence numbers[i] - 1.
        one.SetText("[Keywords]\n" + lines.Get(numbers[i] - 1));
        TStringList alone;
        one.ReadSectionValues("Keywords", alone);
        ASSERT_EQ(alone.GetCount(), 1);
        EXPECT_EQ(alone.Get(0), kept.Get(static_cast<int>(i)));
    }

    // Lines written since come from no line of the text.
    ini.WriteString("Other", "b", "3");
    ini.AppendLine("Other", "d=4");
    // Both the replaced "b" line and the appended one report 0, so the replaced line loses its
    // number 7.
    EXPECT_EQ(ini.SectionLineNumbers("Other"), (std::vector<int>{0, 0}));
}

TEST(TMemIniFile, ErasedSectionComesBackLast)
{
    TMemIniFile ini("");
    ini.SetText("[Keywords]\nk=1\n[Other]\no=1\n");
    // Erasing ignores case, and erasing a section that does not exist does nothing.
    ini.EraseSection("KEYWORDS");
    ini.EraseSection("never there");
    EXPECT_EQ(SectionNames(ini), Lines{"Other"});
    ini.WriteString("Keywords", "k", "2");
    // A section written after erasure goes after the remaining ones, not back to its old place.
    EXPECT_EQ(SectionNames(ini), (Lines{"Other", "Keywords"}));
    EXPECT_EQ(SectionLines(ini, "Keywords"), Lines{"k=2"});
}

TEST(TMemIniFile, ToTextBytes)
{
    TMemIniFile ini("");
    EXPECT_EQ(ini.ToText(), "");
    ini.SetText("; head\n[A]\n x = 1 \n[B]\n");
    ini.WriteString("C", "k", "v");
    // Each section is written as its header, trimmed key=value lines and one blank line, all
    // ending in CRLF. The comment before the first section is not kept, and an empty ini gives
    // empty text.
    EXPECT_EQ(ini.ToText(), "[A]\r\nx=1\r\n\r\n[B]\r\n\r\n[C]\r\nk=v\r\n\r\n");
}

TEST(TMemIniFile, MissingFileIsEmpty)
{
    const TempDir dir;
    // A missing file loads as empty instead of throwing. A path that exists but cannot be read
    // throws EFileError at construction.
    const TMemIniFile ini(dir.File("none.ini"));
    EXPECT_EQ(ini.ToText(), "");
    EXPECT_EQ(SectionNames(ini), Lines{});
    EXPECT_THROW(TMemIniFile{dir.Path()}, EFileError) << "a directory exists but cannot be read";
}

TEST(TMemIniFile, ByteOrderMarkDoesNotHideTheFirstHeader)
{
    const TempDir dir;
    const std::string file = dir.File("lists.ini");
    // The UTF-8 byte-order mark before the first header is skipped, so "[Keywords]" is still a
    // header.
    WriteBytes(file, "\xEF\xBB\xBF[Keywords]\r\nk=1\r\n");
    const TMemIniFile ini(file);
    EXPECT_EQ(SectionLines(ini, "Keywords"), Lines{"k=1"});
}

TEST(TMemIniFile, NulByteEndsTheReadingAndTellsWhere)
{
    const TempDir dir;
    const std::string file = dir.File("lists.ini");
    WriteBytes(file, std::string_view("[Keywords]\r\nk=1\r\nl=2\0m=3\r\n[Sections]\r\ns=4\r\n", 43));
    const TMemIniFile ini(file);
    EXPECT_EQ(ini.NulLine(), 3);
    EXPECT_EQ(SectionLines(ini, "Keywords"), (Lines{"k=1", "l=2"}));
    EXPECT_EQ(SectionNames(ini), Lines{"Keywords"});

    WriteBytes(file, "[Keywords]\r\nk=1\r\n");
    // NulLine is 0 when the file holds no NUL.
    EXPECT_EQ(TMemIniFile(file).NulLine(), 0);
}

TEST(TMemIniFile, UpdateFileRoundTrip)
{
    const TempDir dir;
    const std::string file = dir.File("lists.ini");
    WriteBytes(file, "; written by hand\n[Other]\nkeep = me\n\n[Keywords]\nold=0,\n");
    {
        TMemIniFile ini(file);
        EXPECT_EQ(ini.FileName(), file);
        ini.EraseSection("Keywords");
        ini.WriteString("Keywords", "if", "0,1,");
        // UpdateFile writes ToText's bytes. The hand comment is lost, blanks around '=' vanish and
        // every line ends in CRLF.
        ini.UpdateFile();
    }
    EXPECT_EQ(ReadBytes(file), "[Other]\r\nkeep=me\r\n\r\n[Keywords]\r\nif=0,1,\r\n\r\n");
    const TMemIniFile again(file);
    EXPECT_EQ(again.ReadString("keywords", "IF", ""), "0,1,");
    EXPECT_EQ(again.ReadString("other", "keep", ""), "me");

    const TMemIniFile nowhere(dir.File("no/such/dir.ini"));
    // A directory that does not exist makes UpdateFile throw EFileError; it can be called on a
    // const object.
    EXPECT_THROW(nowhere.UpdateFile(), EFileError);
}

struct SameTextRow {
    const char* name;
    std::string_view a;
    std::string_view b;
    bool same;
};
// Only ASCII letters fold. '[' and '{', like '@' and '`', differ by the same 0x20 bit as a
// letter's case yet stay distinct, and bytes above 0x7F compare exactly.
constexpr SameTextRow SameTextRows[] = {
    {"equal", "Keywords", "Keywords", true},
    {"case differs", "KeyWords", "kEYwORDS", true},
    {"empty", "", "", true},
    {"prefix", "Key", "Keys", false},
    {"bracket and brace differ like a case bit", "[", "{", false},
    {"at and backquote", "@", "`", false},
    {"only ASCII folds", "\xE0", "\xC0", false},
};

TEST(SameTextAscii, Rows)
{
    for (const SameTextRow& row : SameTextRows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(SameTextAscii(row.a, row.b), row.same);
    }
}

} // namespace
} // namespace Lexigraf
