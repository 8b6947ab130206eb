// IniSectionSaveTest.cpp - a section saved into an INI file replaces its own lines and no other byte.
#include "platform/IniSectionSave.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Exceptions.h"
#include "platform/IniFile.h"
#include "tests/support/TempDir.h"

namespace Lexigraf {
namespace {

using TestSupport::ReadBytes;
using TestSupport::TempDir;
using TestSupport::WriteBytes;

// The lines saved into "Keywords" in every case below.
const std::vector<std::string> NewLines{"a=1", "b=2"};
// The block they become, written after the kept text: header, lines and a blank line, all ending
// in CRLF.
constexpr const char* NewBlock = "[Keywords]\r\na=1\r\nb=2\r\n\r\n";

TEST(IniSectionSave, EveryByteOutsideTheSectionStays)
{
    struct Row {
        const char* Name;
        std::string Before;
        std::string After;
    };
    // Every block of the section is removed, matching headers without case and surrounding blanks,
    // along with its inner comments and trailing blanks. A comment or blank before another header
    // stays, as do line ends, spacing and the byte-order mark. The kept text then gets "\r\n" to
    // end an unterminated last line, plus one "\r\n" blank line before the block: "y=2" becomes
    // "y=2\r\n\r\n" and "a=1\r" becomes "a=1\r\r\n".
    const Row rows[] = {
        {"missing file", "", NewBlock},
        {"preamble comments and lines before the first section",
         "; written by hand\r\norphan=1\r\n\r\n[Other]\r\nx = 1\r\n",
         std::string("; written by hand\r\norphan=1\r\n\r\n[Other]\r\nx = 1\r\n\r\n") + NewBlock},
        {"section in the middle, comments after it and blanks kept",
         "[Other]\n  x = 1 \n\n[ keywords ]\nold=1\n; inside\nold2=2\n\n\n; about More\n[More]\ny=2",
         std::string("[Other]\n  x = 1 \n\n; about More\n[More]\ny=2\r\n\r\n") + NewBlock},
        {"repeated header: every block goes", "[Keywords]\r\nk=1\r\n[B]\r\nb\r\n[KEYWORDS]\r\nk=2\r\n",
         std::string("[B]\r\nb\r\n\r\n") + NewBlock},
        {"byte-order mark and lone CR line ends", "\xEF\xBB\xBF[A]\ra=1\r[Keywords]\rold\r",
         std::string("\xEF\xBB\xBF[A]\ra=1\r\r\n") + NewBlock},
        {"a file that is only the section", "[Keywords]\r\nold\r\n", NewBlock},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        const std::string once = ReplaceIniSection(row.Before, "Keywords", NewLines);
        EXPECT_EQ(once, row.After);
        // Saving the result again changes nothing, and TMemIniFile must read the new block from
        // it.
        EXPECT_EQ(ReplaceIniSection(once, "Keywords", NewLines), once) << "a second save changes nothing";
        TMemIniFile ini;
        ini.SetText(once);
        EXPECT_EQ(ini.ReadString("Keywords", "b", "?"), "2");
    }
}

TEST(IniSectionSave, NoLinesRemoveTheSection)
{
    // With no lines the section and its blank line go, nothing is appended and no CRLF is added to
    // the rest.
    EXPECT_EQ(ReplaceIniSection("; top\n[Keywords]\nold\n\n[Keep]\nk=v", "Keywords", {}), "; top\n[Keep]\nk=v");
}

TEST(IniSectionSave, FilesTheReaderCannotReadWholeAreRefusedAndKept)
{
    TempDir dir;
    struct Row {
        const char* Name;
        std::string Bytes;
        std::string Reason;
    };
    // SaveIniSection throws EFileError and leaves the file's bytes as they were when TMemIniFile
    // would not read the whole file. This covers a NUL byte, whose line the message names, and
    // text that starts with a UTF-16 byte-order mark.
    const Row rows[] = {
        {"nul.ini", std::string("[Other]\r\nx=1\r\n\0rest\r\n[More]\r\ny=2\r\n", 31),
         "It holds a NUL byte in line 3, where the INI reader stops; a section saved into it would lose the rest "
         "of the file"},
        {"utf16.ini", std::string("\xFF\xFE[\0A\0]\0\r\0\n\0", 12),
         "It is UTF-16 text, which the INI reader cannot read; a section saved into it would lose the rest of the "
         "file"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        const std::string file = dir.File(row.Name);
        WriteBytes(file, row.Bytes);
        try {
            SaveIniSection(file, "Keywords", NewLines);
            ADD_FAILURE() << "saved";
        } catch (const EFileError& e) {
            // The message is the file-creation text with the path in quotes, followed by the row's
            // reason.
            EXPECT_EQ(std::string(e.what()), "Cannot create file \"" + file + "\". " + row.Reason);
        }
        EXPECT_EQ(ReadBytes(file), row.Bytes);
    }
}

} // namespace
} // namespace Lexigraf
