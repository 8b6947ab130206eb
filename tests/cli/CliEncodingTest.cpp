// CliEncodingTest.cpp - texts and lists as users have them: each encoding read, matched in its code page and
// written back as it was read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/CodePage.h"
#include "platform/Utf8.h"
#include "tests/cli/CliRun.h"
#include "tests/support/TempDir.h"

namespace Lexigraf {
namespace {

using TestSupport::CliRun;
using TestSupport::RunCommand;
using TestSupport::ReadBytes;
using TestSupport::TempDir;
using TestSupport::WriteBytes;

enum class Form { Utf8, Utf8Bom, Utf16LE, Utf16BE, CodePage };

// utf8 in the form: UTF-16 with its byte-order mark, or the bytes of code page.
std::string Encode(const std::string& utf8, Form form, int page)
{
    if (form == Form::Utf8)
        return utf8;
    if (form == Form::Utf8Bom)
        return "\xEF\xBB\xBF" + utf8;
    if (form == Form::CodePage) {
        std::size_t replaced = 0;
        const std::string bytes = CodePage::Windows(page).FromUtf8(utf8, &replaced);
        EXPECT_EQ(replaced, 0u);
        return bytes;
    }
    const bool little = form == Form::Utf16LE;
    std::string out;
    const auto unit = [&](char32_t u) {
        const char low = static_cast<char>(u & 0xFF);
        const char high = static_cast<char>(u >> 8);
        out += little ? low : high;
        out += little ? high : low;
    };
    unit(0xFEFF);
    std::size_t at = 0;
    char32_t c = 0;
    while (at < utf8.size()) {
        EXPECT_TRUE(NextUtf8(utf8, at, c));
        if (c < 0x10000) {
            unit(c);
        } else {
            unit(0xD800 + ((c - 0x10000) >> 10));
            unit(0xDC00 + ((c - 0x10000) & 0x3FF));
        }
    }
    return out;
}

struct EncodingRow {
    const char* name;
    Form form;
    int page;            // the code page worked in (--code-page)
    const char* keyword; // caseless, in the UTF-8 list
    const char* upper;   // the keyword as the text has it
    const char* other;   // two characters before it on its line, to count columns by
};

const EncodingRow EncodingRows[] = {
    {"utf-8", Form::Utf8, 1252, "fa\xC3\xA7" "ade", "FA\xC3\x87" "ADE", "\xE6\x97\xA5\xE6\x9C\xAC"},
    {"utf-8 with bom", Form::Utf8Bom, 1252, "fa\xC3\xA7" "ade", "FA\xC3\x87" "ADE", "\xF0\x9F\x98\x80\xC3\xA9"},
    {"utf-16le with bom", Form::Utf16LE, 1251, "\xD0\xBF\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82",
     "\xD0\x9F\xD0\xA0\xD0\x98\xD0\x92\xD0\x95\xD0\xA2", "\xE6\x97\xA5\xF0\x9F\x98\x80"},
    {"utf-16be with bom", Form::Utf16BE, 1250, "\xC5\x82\xC3\xB3" "d\xC5\xBA", "\xC5\x81\xC3\x93" "D\xC5\xB9",
     "\xCE\xA9\xC5\x82"},
    {"windows-1252", Form::CodePage, 1252, "fa\xC3\xA7" "ade", "FA\xC3\x87" "ADE", "\xC3\xA9\xE2\x82\xAC"},
    {"windows-1250", Form::CodePage, 1250, "\xC5\x82\xC3\xB3" "d\xC5\xBA", "\xC5\x81\xC3\x93" "D\xC5\xB9",
     "\xC5\xBE\xC5\xA1"},
    {"windows-1251", Form::CodePage, 1251, "\xD0\xBF\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82",
     "\xD0\x9F\xD0\xA0\xD0\x98\xD0\x92\xD0\x95\xD0\xA2", "\xD1\x91\xD0\x96"},
};

// Read, highlight and written as html, each text's characters come out as they went in, the caseless keyword
// of the code page matches its capitals, and explain counts the columns in characters.
TEST(CliEncoding, EveryEncodingRoundTripsMatchesAndCountsCharacters)
{
    const TempDir dir;
    for (const EncodingRow& row : EncodingRows) {
        SCOPED_TRACE(row.name);
        const std::string lists = dir.File("lists.ini");
        WriteBytes(lists, std::string("[Keywords]\n") + row.keyword + "=2,0,1,0,-1,65280,0,0,\n");
        const std::string line2 = std::string("(") + row.other + " " + row.upper + ")";
        const std::string utf8 = "(println \"" + std::string(row.other) + " <&>\")\r\n" + line2 + "\n";
        const std::string input = dir.File("input.lsp");
        WriteBytes(input, Encode(utf8, row.form, row.page));
        const std::vector<std::string> options{"--code-page", std::to_string(row.page), "--upper-case", "ansi",
                                               "--lists", lists};

        std::vector<std::string> args{"highlight", "--format", "html"};
        args.insert(args.end(), options.begin(), options.end());
        args.push_back(input);
        const CliRun html = RunCommand(args);
        ASSERT_EQ(html.Exit, 0) << html.Err;
        EXPECT_EQ(html.Err, "");
        EXPECT_NE(html.Out.find("&quot;" + std::string(row.other) + " &lt;&amp;&gt;&quot;"), std::string::npos)
            << html.Out;
        EXPECT_NE(html.Out.find("\">" + std::string(row.upper) + "</span>"), std::string::npos)
            << "the caseless keyword in capitals";

        // The keyword's first letter is character 5 of line 2: "(", two characters, " ".
        args = {"explain", "--format", "json"};
        args.insert(args.end(), options.begin(), options.end());
        args.insert(args.end(), {input, "2:5"});
        const CliRun explain = RunCommand(args);
        ASSERT_EQ(explain.Exit, 0) << explain.Err;
        EXPECT_NE(explain.Out.find(row.keyword), std::string::npos) << explain.Out;
    }
}

TEST(CliEncoding, InvalidUtf8NamesLineAndColumn)
{
    const TempDir dir;
    const std::string input = dir.File("bad.lsp");
    WriteBytes(input, "(println 1)\n(\xC3\xA9\xC3\xA9 \xE6\x97)\n");
    const CliRun run = RunCommand({"highlight", "--encoding", "utf-8", input});
    EXPECT_EQ(run.Exit, 1);
    EXPECT_EQ(run.Err, "lexigraf-cli: " + input + ":2:5: not valid UTF-8 (byte 0xE6)\n");
    EXPECT_EQ(run.Out, "");
    EXPECT_EQ(RunCommand({"highlight", input}).Exit, 0) << "auto takes it for code-page bytes";
}

// A line longer than the page's block still shows its characters.
TEST(CliEncoding, LongLineKeepsItsCharacters)
{
    const TempDir dir;
    const std::string input = dir.File("long.lsp");
    WriteBytes(input, "\xE6\x97\xA5" + std::string(300000, 'a') + "\xCE\xA9\n");
    const CliRun run = RunCommand({"highlight", "--format", "html", input});
    ASSERT_EQ(run.Exit, 0) << run.Err;
    EXPECT_NE(run.Out.find("\xE6\x97\xA5" + std::string(300000, 'a') + "\xCE\xA9\n"), std::string::npos);
}

// Edits inserting what the code page lacks keep it, and the page shows it.
TEST(CliEncoding, EditsKeepCharactersTheCodePageLacks)
{
    const TempDir dir;
    const std::string input = dir.File("in.lsp");
    WriteBytes(input, "(a \xE6\x97\xA5)\n");
    const std::string edits = dir.File("edits.txt");
    WriteBytes(edits, "insert 1 \"\\u03a9\\u00e9 \"\ndelete 4 1\n");
    const CliRun run = RunCommand({"highlight", "--format", "ansi", "--edits", edits, input});
    ASSERT_EQ(run.Exit, 0) << run.Err;
    EXPECT_NE(run.Out.find("\xCE\xA9\xC3\xA9  \xE6\x97\xA5"), std::string::npos) << run.Out;
}

// A UTF-8 list: dump and edit warn about what the code page cannot hold; convert writes UTF-8 on request and
// edit writes the list back in UTF-8, as it was read.
TEST(CliEncoding, Utf8ListsWarnConvertAndWriteBack)
{
    const TempDir dir;
    const std::string list = dir.File("list.ini");
    WriteBytes(list, "[Keywords]\nd\xC3\xA9j\xC3\xA0=2,0,1,0,-1,255,0,0,\n\xE6\x97\xA5=2,0,1,0,-1,255,0,0,\n");
    const CliRun dump = RunCommand({"dump", list});
    EXPECT_EQ(dump.Exit, 0);
    EXPECT_NE(dump.Out.find("\"codePage\":1252"), std::string::npos);
    EXPECT_NE(dump.Out.find("d\xC3\xA9j\xC3\xA0"), std::string::npos);
    EXPECT_EQ(dump.Err, "lexigraf-cli: warning: " + list +
                            ":3: \"\xE6\x97\xA5\" holds U+65E5, which code page 1252 has no byte for; it reads as \"?\"\n");

    const std::string text = dir.File("out.txt");
    ASSERT_EQ(RunCommand({"convert", "--kind", "keywords", "--encoding", "utf-8", list, text}).Exit, 0);
    EXPECT_EQ(ReadBytes(text), "d\xC3\xA9j\xC3\xA0\r\n?\r\n");
    EXPECT_EQ(RunCommand({"convert", "--encoding", "utf-8", list, dir.File("out.kbn")}).Exit, 2);

    const std::string script = dir.File("script.txt");
    WriteBytes(script, "select 1\nset bold on\nok\n");
    ASSERT_EQ(RunCommand({"edit", "--kind", "keywords", list, script}).Exit, 0);
    const std::string written = ReadBytes(list);
    EXPECT_NE(written.find("d\xC3\xA9j\xC3\xA0="), std::string::npos) << "UTF-8, as it was read: " << written;
}

} // namespace
} // namespace Lexigraf
