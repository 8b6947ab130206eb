// PageWriterTest.cpp - html lines from text and run slots read back as a browser would, wherever the text
// lies in memory: each byte must show as itself under the look of the run in effect there.
#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "editor/DynInfo.h"
#include "editor/RunArray.h"
#include "editor/RunLook.h"
#include "output/RunOutput.h"
#include "platform/CodePage.h"

namespace Lexigraf {
namespace {

struct Line {
    std::string Text;
    std::uint32_t Start = 0;
    std::vector<RunSlot> Runs;
};

// Runs: looks of their own, and records that differ only where the page does not show it, so that runs of
// one look follow each other.
std::vector<std::uint32_t> MakeIds(RunPool& pool)
{
    std::vector<std::uint32_t> ids{0};
    const TColor colours[] = {0x0000FF, 0x008000, 0x800080};
    for (int c = 0; c < 3; ++c) {
        for (int context = 0; context < 2; ++context) {
            DynInfo r;
            r.Style = static_cast<std::uint8_t>(StyleHasAttributes | (c == 2 ? fsBold : 0));
            r.Foreground = colours[c];
            r.ContextNum = context + 1;
            ids.push_back(pool.Intern(r));
        }
    }
    DynInfo plain; // attributes that show nothing
    plain.ContextNum = 7;
    ids.push_back(pool.Intern(plain));
    return ids;
}

// The lines as Html, each text where place(i) puts it, followed by its line end.
template <typename Place>
std::vector<std::string> WriteHtml(const RunPool& pool, const std::vector<Line>& lines, Place&& place)
{
    std::ostringstream out;
    PageWriter writer(pool, RunFormat::Html, out);
    for (std::size_t i = 0; i < lines.size(); ++i)
        writer.Line(place(i), lines[i].Start, lines[i].Runs);
    writer.Finish();
    const std::string page = out.str();
    const std::size_t begin = page.find("<pre>\n") + 6;
    const std::size_t end = page.rfind("</pre>\n");
    std::vector<std::string> result;
    std::istringstream body(page.substr(begin, end - begin));
    for (std::string line; std::getline(body, line);)
        result.push_back(line);
    return result;
}

// How a text byte shows on the page: a control as its picture, anything else as its character.
std::string Shown(char byte)
{
    const auto b = static_cast<unsigned char>(byte);
    if ((b < 0x20 && byte != '\t') || b == 0x7F) {
        const unsigned picture = b == 0x7F ? 0x21 : b;
        return {'\xE2', '\x90', static_cast<char>(0x80 | picture)};
    }
    return CodePage::Active().ToUtf8(std::string_view(&byte, 1));
}

using LookKey = std::tuple<int, bool, bool, TColor, TColor>;

LookKey KeyOf(const RunLook& look)
{
    return {look.FontStyle, look.AltFont, look.Highlight, look.Foreground, look.Background};
}

// Reads one written line back into what shows, a class per byte (0 outside a span), and checks it against
// the text and runs. Looks and classes must match one to one across all lines.
void CheckLine(const RunPool& pool, const Line& line, const std::string& html, std::map<LookKey, int>& classOfLook,
               std::map<int, LookKey>& lookOfClass)
{
    SCOPED_TRACE("html: " + html.substr(0, 300));
    std::string shown;
    std::vector<int> classes;
    int open = 0;
    int closed = 0; // the class of a span that ended right here
    std::size_t spanStart = 0;
    for (std::size_t i = 0; i < html.size();) {
        const std::string_view rest = std::string_view(html).substr(i);
        if (rest.starts_with("<span class=\"l")) {
            ASSERT_EQ(open, 0) << "nested span at " << i;
            const std::size_t close = rest.find("\">");
            ASSERT_NE(close, std::string_view::npos);
            open = std::stoi(std::string(rest.substr(14, close - 14)));
            ASSERT_GT(open, 0);
            ASSERT_NE(open, closed) << "a span of the same look follows at " << i;
            spanStart = shown.size();
            i += close + 2;
            continue;
        }
        closed = 0;
        if (rest.starts_with("</span>")) {
            ASSERT_NE(open, 0) << "close without a span at " << i;
            ASSERT_GT(shown.size(), spanStart) << "empty span at " << i;
            closed = open;
            open = 0;
            i += 7;
            continue;
        }
        char byte = html[i];
        std::size_t length = 1;
        for (const auto& [entity, character] : {std::pair<std::string_view, char>{"&amp;", '&'},
                                                {"&lt;", '<'},
                                                {"&gt;", '>'},
                                                {"&quot;", '"'}}) {
            if (rest.starts_with(entity)) {
                byte = character;
                length = entity.size();
            }
        }
        ASSERT_TRUE(length > 1 || std::string_view("&<>\"").find(byte) == std::string_view::npos)
            << "unescaped " << byte << " at " << i;
        shown += byte;
        classes.push_back(open);
        i += length;
    }
    ASSERT_EQ(open, 0) << "span open at the line end";

    std::size_t at = 0;
    const auto length = static_cast<std::int32_t>(line.Text.size());
    std::uint32_t id = line.Start; // of the last run at or before i; the runs are in offset order
    std::size_t next = 0;
    for (std::int32_t i = 0; i < length; ++i) {
        for (; next < line.Runs.size() && std::min(line.Runs[next].Offset, length) <= i; ++next)
            id = line.Runs[next].Attr;
        const std::string form = Shown(line.Text[i]);
        ASSERT_EQ(shown.substr(at, form.size()), form) << "byte " << i;
        const int cls = classes[at];
        for (std::size_t k = at; k < at + form.size(); ++k)
            ASSERT_EQ(classes[k], cls) << "byte " << i << " split between spans";
        at += form.size();
        const RunLook look = LookOfRun(pool.At(id));
        if (look.Plain()) {
            ASSERT_EQ(cls, 0) << "plain byte " << i << " in a span";
            continue;
        }
        ASSERT_NE(cls, 0) << "byte " << i << " outside a span";
        const auto [byLook, newLook] = classOfLook.emplace(KeyOf(look), cls);
        ASSERT_EQ(byLook->second, cls) << "byte " << i << ": one look, two classes";
        const auto [byClass, newClass] = lookOfClass.emplace(cls, KeyOf(look));
        ASSERT_TRUE(byClass->second == KeyOf(look)) << "byte " << i << ": one class, two looks";
    }
    ASSERT_EQ(at, shown.size()) << "more shown than the text holds";
}

// Memory whose last page is followed by one that can not be read: a text placed at the end shows whether
// the writer reads past what it was given.
class GuardedPages {
public:
    explicit GuardedPages(std::size_t pages) : FPage(static_cast<std::size_t>(sysconf(_SC_PAGESIZE)))
    {
        FSize = (pages + 1) * FPage;
        void* p = mmap(nullptr, FSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        EXPECT_NE(p, MAP_FAILED);
        FBase = static_cast<char*>(p);
        EXPECT_EQ(mprotect(FBase + pages * FPage, FPage, PROT_NONE), 0);
        FEnd = FBase + pages * FPage;
    }
    ~GuardedPages() { munmap(FBase, FSize); }
    GuardedPages(const GuardedPages&) = delete;
    GuardedPages& operator=(const GuardedPages&) = delete;

    // text, then its line end, ending endGap bytes before the unreadable page.
    std::string_view Place(std::string_view text, std::size_t endGap) const
    {
        char* at = FEnd - endGap - 1 - text.size();
        std::memcpy(at, text.data(), text.size());
        at[text.size()] = '\n';
        return {at, text.size()};
    }

private:
    std::size_t FPage;
    std::size_t FSize = 0;
    char* FBase = nullptr;
    char* FEnd = nullptr;
};

std::vector<Line> RandomLines(std::mt19937& random, const std::vector<std::uint32_t>& ids, int count,
                              int maxLength)
{
    std::string alphabet = "ab (){};<>&\"\t\x01\x1b\x7F\xE9\x80 ";
    alphabet += '\0';
    std::vector<Line> lines(static_cast<std::size_t>(count));
    for (Line& line : lines) {
        const int length = std::uniform_int_distribution<int>(0, maxLength)(random);
        for (int i = 0; i < length; ++i)
            line.Text += alphabet[std::uniform_int_distribution<std::size_t>(0, alphabet.size() - 1)(random)];
        const auto id = [&] { return ids[std::uniform_int_distribution<std::size_t>(0, ids.size() - 1)(random)]; };
        line.Start = id();
        std::int32_t offset = 0;
        const int runs = std::uniform_int_distribution<int>(0, 12)(random);
        for (int r = 0; r < runs; ++r) {
            // Several runs at one offset now and then, and offsets past the end.
            offset += std::uniform_int_distribution<std::int32_t>(0, 9)(random) / 2;
            line.Runs.push_back({offset, id()});
        }
    }
    return lines;
}

TEST(PageWriterHtml, EveryByteShowsUnderTheLookInEffect)
{
    RunPool pool;
    const std::vector<std::uint32_t> ids = MakeIds(pool);
    std::mt19937 random(28);
    const std::vector<Line> lines = RandomLines(random, ids, 600, 70);
    const std::vector<std::string> html =
        WriteHtml(pool, lines, [&lines](std::size_t i) { return std::string_view(lines[i].Text); });
    ASSERT_EQ(html.size(), lines.size());
    std::map<LookKey, int> classOfLook;
    std::map<int, LookKey> lookOfClass;
    for (std::size_t i = 0; i < lines.size(); ++i)
        ASSERT_NO_FATAL_FAILURE(CheckLine(pool, lines[i], html[i], classOfLook, lookOfClass)) << "line " << i;
}

// Lines that end at every distance up to 40 bytes from a page that can not be read come out as from
// anywhere else, long ones too.
TEST(PageWriterHtml, TextBeforeAnUnreadablePageReadsNoFurther)
{
    RunPool pool;
    const std::vector<std::uint32_t> ids = MakeIds(pool);
    std::mt19937 random(7);
    std::vector<Line> lines = RandomLines(random, ids, 120, 40);
    lines[0].Text = std::string(3000, 'x') + "<&>";
    const std::vector<std::string> expected =
        WriteHtml(pool, lines, [&lines](std::size_t i) { return std::string_view(lines[i].Text); });

    GuardedPages pages(2);
    for (std::size_t gap = 0; gap <= 40; ++gap) {
        // A line is written before the next one takes its place.
        EXPECT_EQ(WriteHtml(pool, lines, [&](std::size_t i) { return pages.Place(lines[i].Text, gap); }), expected)
            << gap << " bytes before the page end";
    }
}

// A line longer than the writer's block goes out in pieces, the same as it would whole.
TEST(PageWriterHtml, LongLineShowsAsAShortOne)
{
    RunPool pool;
    const std::vector<std::uint32_t> ids = MakeIds(pool);
    std::mt19937 random(3);
    Line line;
    line.Start = ids[1];
    for (const Line& piece : RandomLines(random, ids, 9000, 60)) {
        const auto base = static_cast<std::int32_t>(line.Text.size());
        line.Text += piece.Text;
        for (const RunSlot& run : piece.Runs)
            line.Runs.push_back({base + std::min<std::int32_t>(run.Offset, static_cast<std::int32_t>(piece.Text.size())),
                                 run.Attr});
    }
    ASSERT_GT(line.Text.size(), 200'000u); // more than a block holds in Html's longest forms
    const std::vector<std::string> html =
        WriteHtml(pool, {line}, [&line](std::size_t) { return std::string_view(line.Text); });
    ASSERT_EQ(html.size(), 1u);
    std::map<LookKey, int> classOfLook;
    std::map<int, LookKey> lookOfClass;
    CheckLine(pool, line, html[0], classOfLook, lookOfClass);
}

} // namespace
} // namespace Lexigraf
