// CliMappedInputTest.cpp - the editor views a mapped input file; a truncated file ends the run with a message.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include <unistd.h>

#include "cli/CommandInput.h"
#include "editor/ReriRizi.h"
#include "tests/support/TempDir.h"

namespace Lexigraf {
namespace {

using TestSupport::TempDir;
using TestSupport::WriteBytes;

std::string Lines(int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += "(define (f" + std::to_string(i) + " x) (+ x 1))\n";
    return text;
}

// Reads every byte of every paragraph, as a scan or the page writer would.
unsigned Touch(const TReriRizi& editor)
{
    unsigned sum = 0;
    for (int i = 0; i < editor.ParCount(); ++i)
        for (const char c : editor.ItemPtr(i)->Text())
            sum += static_cast<unsigned char>(c);
    return sum;
}

TEST(CliMappedInput, LoadsTheFileAsWritten)
{
    TempDir dir;
    const std::string file = dir.File("in.lsp");
    const std::string text = Lines(3000) + "(last line without an end)";
    WriteBytes(file, text);
    TReriRizi editor;
    (void)LoadInput(editor, file, TextEncoding{});
    ASSERT_EQ(editor.ParCount(), 3001);
    EXPECT_EQ(editor.ItemPtr(3000)->Text(), "(last line without an end)");
    std::string joined = editor.Text();
    EXPECT_EQ(joined.size(), text.size() + 3000); // CR LF between paragraphs
}

TEST(CliMappedInputDeathTest, TruncatedWhileHeldEndsWithAMessage)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    TempDir dir;
    const std::string file = dir.File("in.lsp");
    WriteBytes(file, Lines(3000)); // some 30 pages
    EXPECT_EXIT(
        {
            TReriRizi editor;
            (void)LoadInput(editor, file, TextEncoding{});
            if (::truncate(file.c_str(), 0) != 0)
                std::_Exit(3);
            const unsigned sum = Touch(editor);
            std::_Exit(sum == 0 ? 4 : 0);
        },
        testing::ExitedWithCode(1), "the file \".*in\\.lsp\" was truncated by another program while it was read");
}

} // namespace
} // namespace Lexigraf
