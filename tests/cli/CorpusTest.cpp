// CorpusTest.cpp - the generated benchmark text: same for the same seed, code-sized paragraphs, closed stretches.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "bench/Corpus.h"
#include "editor/DynInfo.h"
#include "editor/Paragraph.h"
#include "highlight/MainChain.h"

namespace Lexigraf {
namespace {

// Each piece is a view into text, so text must outlive the result. The tail after the last CR LF
// is always pushed, even when empty: "a\r\nb" gives {"a", "b"}, "a\r\n" gives {"a", ""} and ""
// gives {""}.
std::vector<std::string_view> SplitCrLf(std::string_view text)
{
    std::vector<std::string_view> lines;
    for (std::size_t at = 0;;) {
        const std::size_t end = text.find("\r\n", at);
        lines.push_back(text.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at));
        if (end == std::string_view::npos)
            return lines;
        at = end + 2;
    }
}

// The size is met exactly, the same seed gives the same bytes and another seed gives other bytes.
TEST(NewLispCorpus, SameSeedSameTextOfTheAskedSize)
{
    const std::string text = MakeNewLispCorpus(50'000, 7);
    EXPECT_EQ(text.size(), 50'000u);
    EXPECT_EQ(MakeNewLispCorpus(50'000, 7), text);
    EXPECT_NE(MakeNewLispCorpus(50'000, 8), text);
    // A smaller size is the start of the same text.
    EXPECT_EQ(MakeNewLispCorpus(1'000, 7), text.substr(0, 1'000));
}

TEST(NewLispCorpus, ParagraphsAreCodeLinesWithEveryFeature)
{
    const std::string text = MakeNewLispParagraphs(5'000, 3);
    const std::vector<std::string_view> lines = SplitCrLf(text);
    // Exactly 5,000 pieces means the paragraphs are joined by CR LF with none after the last one,
    // since a trailing pair would add an empty piece.
    ASSERT_EQ(lines.size(), 5'000u);
    for (const std::string_view line : lines) {
        ASSERT_GE(line.size(), 10u) << line;
        ASSERT_LE(line.size(), 70u) << line;
        // A lone CR or LF inside a piece would mean a paragraph end that is not CR LF.
        ASSERT_EQ(line.find_first_of("\r\n"), std::string_view::npos) << line;
    }
    for (const char* feature : {";;", " ; ", "\t(", "\t\t(", "(setq ", "(define ", "(let ", "(if ", "(cond ",
                                "(println ", "(append ", "(map ", "\"", "QUVR_", "_QUVR_", "QUVR:", "PEMLA", "Test1"}) {
        SCOPED_TRACE(feature);
        EXPECT_NE(text.find(feature), std::string::npos);
    }
}

TEST(NewLispCorpus, NoStretchCrossesAParagraphEnd)
{
    MainChain chain;
    chain.ReriRizi1.SetText(MakeNewLispParagraphs(20'000, 11));
    chain.ReriRizi1.ScanAll();
    ASSERT_EQ(chain.ReriRizi1.ParCount(), 20'000);
    int test1Stretches = 0;
    for (int i = 0; i < chain.ReriRizi1.ParCount(); ++i) {
        const TParagraph& par = *chain.ReriRizi1.ItemPtr(i);
        // A start-state level of -1 means no stretch is still open where the paragraph begins.
        ASSERT_EQ(RunLevel(par.StartState()), -1) << "paragraph " << i << ": " << par.Text();
        test1Stretches += par.Text().find("Test1") != std::string::npos ? 1 : 0;
    }
    // The count of paragraphs holding "Test1" makes the test fail if the text stops containing
    // any.
    EXPECT_GT(test1Stretches, 0);
}

} // namespace
} // namespace Lexigraf
