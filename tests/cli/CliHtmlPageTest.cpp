// CliHtmlPageTest.cpp - "highlight --format html" read back as a browser would: every character of the page
// must show the look of the run in effect there, whatever markup carries it.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "editor/RunLook.h"
#include "tests/cli/CliRun.h"
#include "tests/support/TempDir.h"

namespace Lexigraf {
namespace {

using nlohmann::json;
using TestSupport::CliRun;
using TestSupport::ReadBytes;
using TestSupport::RunCommand;
using TestSupport::TempDir;
using TestSupport::WriteBytes;

// What a character looks like on the page.
struct Shown {
    TColor Foreground = NoColour;
    TColor Background = NoColour;
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool StrikeOut = false;
    bool Sans = false;
    bool operator==(const Shown&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Shown& s)
{
    return out << "{fg " << s.Foreground << " bg " << s.Background << (s.Bold ? " bold" : "") << (s.Italic ? " italic" : "")
               << (s.Underline ? " underline" : "") << (s.StrikeOut ? " strike" : "") << (s.Sans ? " sans" : "") << "}";
}

// "#rrggbb" as a platform colour, red in the lowest byte.
TColor ParseColour(std::string_view hex)
{
    EXPECT_EQ(hex.size(), 7u) << hex;
    const auto value = static_cast<TColor>(std::stoul(std::string(hex.substr(1)), nullptr, 16));
    return ((value >> 16) & 0xFF) | (value & 0xFF00) | ((value & 0xFF) << 16);
}

// CSS declarations "name:value;..." as a look; a declaration the test does not know fails it.
Shown ParseDeclarations(std::string_view text)
{
    Shown shown;
    while (!text.empty()) {
        const std::size_t end = std::min(text.find(';'), text.size());
        const std::string_view declaration = text.substr(0, end);
        text.remove_prefix(std::min(end + 1, text.size()));
        const std::size_t colon = declaration.find(':');
        const std::string_view name = declaration.substr(0, colon);
        const std::string_view value = colon == std::string_view::npos ? "" : declaration.substr(colon + 1);
        if (name == "color")
            shown.Foreground = ParseColour(value);
        else if (name == "background-color")
            shown.Background = ParseColour(value);
        else if (declaration == "font-weight:bold")
            shown.Bold = true;
        else if (declaration == "font-style:italic")
            shown.Italic = true;
        else if (name == "text-decoration") {
            shown.Underline = value.find("underline") != std::string_view::npos;
            shown.StrikeOut = value.find("line-through") != std::string_view::npos;
        } else if (declaration == "font-family:sans-serif")
            shown.Sans = true;
        else if (!declaration.empty())
            ADD_FAILURE() << "unknown declaration '" << declaration << "'";
    }
    return shown;
}

// The text of the page's <pre> (entities decoded, UTF-8) and the look of each of its bytes. A look may come
// from an inline style or from a class of the style block; a line end has no look of its own.
struct Page {
    std::string Text;
    std::vector<Shown> Looks;
};

Page ParsePage(const std::string& html)
{
    std::map<std::string, Shown, std::less<>> classes;
    const std::size_t styleEnd = html.find("</style>");
    for (std::size_t at = html.find("\n."); at < styleEnd; at = html.find("\n.", at + 1)) {
        const std::size_t open = html.find(" { ", at);
        const std::size_t close = html.find(" }\n", open);
        classes[html.substr(at + 2, open - at - 2)] = ParseDeclarations(std::string_view(html).substr(open + 3, close - open - 3));
    }
    Page page;
    const std::size_t begin = html.find("<pre>\n");
    const std::size_t end = html.rfind("</pre>");
    EXPECT_NE(begin, std::string::npos);
    EXPECT_NE(end, std::string::npos);
    const std::string_view body = std::string_view(html).substr(begin + 6, end - begin - 6);
    Shown current;
    for (std::size_t at = 0; at < body.size();) {
        const std::string_view rest = body.substr(at);
        if (rest.starts_with("<span ")) {
            const std::size_t quote = rest.find('"');
            const std::size_t closing = rest.find("\">");
            const std::string_view value = rest.substr(quote + 1, closing - quote - 1);
            if (rest.starts_with("<span style=\""))
                current = ParseDeclarations(value);
            else {
                EXPECT_TRUE(rest.starts_with("<span class=\"")) << rest.substr(0, 40);
                const auto found = classes.find(value);
                EXPECT_NE(found, classes.end()) << "no rule for class '" << value << "'";
                current = found == classes.end() ? Shown() : found->second;
            }
            at += closing + 2;
            continue;
        }
        if (rest.starts_with("</span>")) {
            current = Shown();
            at += 7;
            continue;
        }
        char byte = rest.front();
        std::size_t length = 1;
        if (byte == '&') {
            const std::size_t semicolon = rest.find(';');
            const std::string_view entity = rest.substr(0, semicolon + 1);
            const std::map<std::string_view, char> entities{{"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}};
            const auto found = entities.find(entity);
            EXPECT_NE(found, entities.end()) << entity;
            byte = found == entities.end() ? '?' : found->second;
            length = entity.size();
        }
        EXPECT_TRUE(byte != '<' || length > 1) << "markup the test does not know: " << rest.substr(0, 40);
        page.Text += byte;
        page.Looks.push_back(byte == '\n' ? Shown() : current);
        at += length;
    }
    return page;
}

// The look a run in the "runs" output has on a page: the editor's highlight is white on #0078d7.
Shown ExpectedLook(const json& run)
{
    DynInfo r;
    r.Style = run.at("Style").get<std::uint8_t>();
    r.Foreground = run.at("Foreground").get<TColor>();
    r.Background = run.at("Background").get<TColor>();
    const RunLook look = LookOfRun(r);
    Shown shown;
    shown.Foreground = look.Highlight ? 0xFFFFFF : look.Foreground;
    shown.Background = look.Highlight ? 0xD77800 : look.Background;
    shown.Bold = (look.FontStyle & fsBold) != 0;
    shown.Italic = (look.FontStyle & fsItalic) != 0;
    shown.Underline = (look.FontStyle & fsUnderline) != 0;
    shown.StrikeOut = (look.FontStyle & fsStrikeOut) != 0;
    shown.Sans = look.AltFont;
    return shown;
}

// The look of every byte of an ASCII text from its runs, line ends plain.
std::vector<Shown> LooksFromRuns(const std::string& runsOutput)
{
    std::vector<Shown> looks;
    std::size_t lineStart = 0;
    while (lineStart < runsOutput.size()) {
        const std::size_t lineEnd = runsOutput.find('\n', lineStart);
        const json paragraph = json::parse(runsOutput.substr(lineStart, lineEnd - lineStart));
        const std::string text = paragraph.at("text").get<std::string>();
        const json& runs = paragraph.at("runs");
        json effect = paragraph.at("start");
        std::size_t next = 0;
        for (int offset = 0; offset < static_cast<int>(text.size()); ++offset) {
            while (next < runs.size() && runs[next].at("Offset").get<int>() <= offset)
                effect = runs[next++];
            looks.push_back(ExpectedLook(effect));
        }
        looks.emplace_back();
        lineStart = lineEnd + 1;
    }
    return looks;
}

void ExpectSameLooks(const Page& actual, const std::string& text, const std::vector<Shown>& looks)
{
    ASSERT_EQ(actual.Text, text);
    ASSERT_EQ(actual.Looks.size(), looks.size());
    for (std::size_t i = 0; i < looks.size(); ++i)
        ASSERT_EQ(actual.Looks[i], looks[i]) << "byte " << i << " '" << text[i] << "' of:\n" << text;
}

// The page kept from when every span carried an inline style: the class form shows each character alike.
TEST(CliHtmlPage, ShowsEveryCharacterAsTheInlineStylePageDid)
{
    const CliRun run = RunCommand({"highlight", "--format", "html", "--lists", TestSupport::CliData("highlight-styles.ini"),
                                   TestSupport::CliData("highlight-styles-html.in")});
    ASSERT_EQ(run.Exit, 0) << run.Err;
    const Page before = ParsePage(ReadBytes(TestSupport::CliData("highlight-styles-inline-page.html")));
    ExpectSameLooks(ParsePage(run.Out), before.Text, before.Looks);
    // Each look has one class, so the page names fewer styles than it has spans.
    EXPECT_EQ(run.Out.find("style=\""), std::string::npos);
}

// Random keyword lists with every style bit and colour form, over texts of their words with the bytes
// HTML escapes: the page shows each byte as the run in effect there looks.
TEST(CliHtmlPage, RandomListsShowTheLookOfTheirRuns)
{
    std::mt19937 random(7);
    const auto pick = [&random](int count) { return static_cast<int>(random() % static_cast<unsigned>(count)); };
    const TColor colours[] = {-1, 0, 0x0080FF, 0xFFFFFF, 536870911, -2147483643, 0x123456};
    const char* const fillers[] = {" ", "  ", "&", "<", ">", "\"", "\n", "\r\n", "'", "x"};
    TempDir dir;
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        std::vector<std::string> words;
        std::string ini = "[Keywords]\n";
        for (int w = 0; w < 8; ++w) {
            std::string word;
            for (int c = 0, n = 2 + pick(4); c < n; ++c)
                word += static_cast<char>('a' + pick(6));
            words.push_back(word);
            ini += word + "=" + std::to_string(pick(4)) + "," + std::to_string(pick(64)) + ",1,0," +
                   std::to_string(colours[pick(7)]) + "," + std::to_string(colours[pick(7)]) + ",0,0,\n";
        }
        ini += "[Sections]\n'|'=0," + std::to_string(pick(64)) + ",1,0," + std::to_string(colours[pick(7)]) + "," +
               std::to_string(colours[pick(7)]) + "," + std::to_string(pick(2)) + ",0,0,\n";
        std::string text;
        for (int i = 0, n = pick(60); i < n; ++i)
            text += pick(2) == 0 ? words[static_cast<std::size_t>(pick(8))] : fillers[pick(10)];
        WriteBytes(dir.File("lists.ini"), ini);
        WriteBytes(dir.File("text.txt"), text);
        const CliRun runs = RunCommand({"highlight", "--lists", dir.File("lists.ini"), dir.File("text.txt")});
        const CliRun html = RunCommand({"highlight", "--format", "html", "--lists", dir.File("lists.ini"), dir.File("text.txt")});
        ASSERT_EQ(runs.Exit, 0) << runs.Err;
        ASSERT_EQ(html.Exit, 0) << html.Err;
        // The page has a line per paragraph, CR LF read as one line end.
        std::string lines;
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                continue;
            lines += text[i] == '\r' ? '\n' : text[i];
        }
        lines += '\n';
        ExpectSameLooks(ParsePage(html.Out), lines, LooksFromRuns(runs.Out));
    }
}

} // namespace
} // namespace Lexigraf
