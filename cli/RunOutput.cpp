// RunOutput.cpp - writes paragraphs and runs as JSON lines, HTML or ANSI, through one reused text buffer.
#include "cli/RunOutput.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <ostream>
#include <string>
#include <unordered_map>
#include <vector>

#include "editor/DynInfo.h"
#include "editor/Paragraph.h"
#include "editor/ReriRizi.h"
#include "editor/RunLook.h"
#include "platform/CodePage.h"

namespace Lexigraf {

namespace {

// Output gathers in one string and goes to the stream in blocks of about this size.
constexpr std::size_t FlushSize = 1 << 20;

// The editor's highlight colours, as platform colours (red in the lowest byte): white on #0078d7.
constexpr TColor HighlightText = 0xFFFFFF;
constexpr TColor HighlightBackground = 0xD77800;

// Text gathers in FText. The capacity reserved is a quarter more than FlushSize, so the overshoot
// past the limit between two checks seldom reallocates. The destructor writes whatever is left,
// including text appended after the last check.
class OutputBuffer {
public:
    explicit OutputBuffer(std::ostream& out) : FOut(out) { FText.reserve(FlushSize + FlushSize / 4); }
    OutputBuffer(const OutputBuffer&) = delete;
    OutputBuffer& operator=(const OutputBuffer&) = delete;
    ~OutputBuffer() { Flush(); }

    [[nodiscard]] std::string& Text() noexcept { return FText; }
    // Called between paragraphs and within long ones, so the buffer stays near FlushSize whatever a
    // paragraph holds.
    void FlushWhenFull()
    {
        if (FText.size() >= FlushSize)
            Flush();
    }
    void Flush()
    {
        FOut.write(FText.data(), static_cast<std::streamsize>(FText.size()));
        FText.clear();
    }

private:
    std::ostream& FOut;
    std::string FText;
};

// Twenty-four characters hold any 64-bit value with its sign.
void AppendInt(std::string& out, std::int64_t value)
{
    char digits[24];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    out.append(digits, result.ptr);
}

// Each code-page byte in UTF-8, with the format's escapes applied; bytes that stand for themselves are
// copied in stretches.
class ByteForms {
public:
    template <typename Escape>
    explicit ByteForms(Escape escape)
    {
        const CodePage& page = CodePage::Active();
        // Each of the 256 bytes is converted to UTF-8 on its own, then passed with its raw byte to
        // escape. FSame marks bytes whose final form is the byte itself, such as 'a' in JSON.
        for (int b = 0; b < 256; ++b) {
            const char byte = static_cast<char>(b);
            FForms[b] = escape(byte, page.ToUtf8(std::string_view(&byte, 1)));
            FSame[b] = FForms[b].size() == 1 && FForms[b][0] == byte;
        }
    }

    void Append(std::string& out, std::string_view text) const
    {
        std::size_t at = 0;
        // Each pass copies a stretch of unchanged bytes in one append, then adds the table form of
        // the byte that stopped it. For example, JSON text a"b copies "a", appends \" and then
        // copies "b".
        while (at < text.size()) {
            std::size_t same = at;
            while (same < text.size() && FSame[static_cast<unsigned char>(text[same])])
                ++same;
            out.append(text.data() + at, same - at);
            if (same == text.size())
                break;
            out += FForms[static_cast<unsigned char>(text[same])];
            at = same + 1;
        }
    }

private:
    std::array<std::string, 256> FForms;
    std::array<bool, 256> FSame{};
};

std::string JsonEscape(char byte, std::string utf8)
{
    switch (byte) {
    case '"':
        return "\\\"";
    case '\\':
        return "\\\\";
    case '\b':
        return "\\b";
    case '\f':
        return "\\f";
    case '\n':
        return "\\n";
    case '\r':
        return "\\r";
    case '\t':
        return "\\t";
    default:
        break;
    }
    if (static_cast<unsigned char>(byte) < 0x20) {
        char escaped[8];
        std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(byte));
        return escaped;
    }
    return utf8;
}

// Only the four markup characters change; every other byte keeps its UTF-8 form.
std::string HtmlEscape(char byte, std::string utf8)
{
    switch (byte) {
    case '&':
        return "&amp;";
    case '<':
        return "&lt;";
    case '>':
        return "&gt;";
    case '"':
        return "&quot;";
    default:
        return utf8;
    }
}

// Calls emit(from, to, id) for each stretch of the paragraph that is not empty, with the pool id of the run
// in effect there. Several runs may share an offset; the last of them is in effect.
template <typename Emit>
void ForEachStretch(const TParagraph& par, Emit&& emit)
{
    // The start state is in effect from offset 0 until the first run. Offsets are clamped into
    // [from, length], so an offset behind the last stretch or past the end cannot make a backward
    // or overlong stretch. For example, with length 10 and runs A at 0 and B at 4, this emits
    // (0,4,A) and then (4,10,B).
    const TDynInfoArray& runs = par.GetRuns();
    const int length = par.ParLength();
    std::uint32_t id = par.StartStateId();
    int from = 0;
    for (int i = 0; i < runs.Count(); ++i) {
        const int at = std::clamp<int>(runs.OffsetAt(i), from, length);
        if (at > from) {
            emit(from, at, id);
            from = at;
        }
        id = runs.IdAt(i);
    }
    if (length > from)
        emit(from, length, id);
}

// --- runs ---

// Everything of a run after its Offset: ,"Style":n ... "StopLen":n}
std::string RunTail(const DynInfo& r)
{
    std::string tail;
    const auto field = [&tail](const char* name, std::int64_t value) {
        tail += ",\"";
        tail += name;
        tail += "\":";
        AppendInt(tail, value);
    };
    field("Style", r.Style);
    field("Level", r.Level);
    field("CollapseDepth", r.CollapseDepth);
    field("CollapseStart", r.CollapseStart);
    field("Background", r.Background);
    field("Foreground", r.Foreground);
    field("ContextNum", r.ContextNum);
    field("Cursor", r.Cursor);
    tail += ",\"Contexts\":[";
    const int level = std::clamp<int>(r.Level, -1, MaxLevel);
    for (int i = 0; i <= level; ++i) {
        if (i > 0)
            tail += ',';
        AppendInt(tail, r.Contexts[i]);
    }
    tail += ']';
    field("StartLen", r.StartLen);
    field("StopLen", r.StopLen);
    tail += '}';
    return tail;
}

class RunsWriter {
public:
    // Each paragraph becomes one JSON object on its own line. "start" is the paragraph's start
    // state, shown with offset 0.
    explicit RunsWriter(RunPool& pool) : FPool(pool), FText(JsonEscape) {}

    void Paragraph(OutputBuffer& buffer, int index, const TParagraph& par)
    {
        std::string& out = buffer.Text();
        out += "{\"par\":";
        AppendInt(out, index);
        out += ",\"text\":\"";
        FText.Append(out, par.Text());
        out += "\",\"start\":";
        AppendRun(out, 0, par.StartStateId());
        out += ",\"runs\":[";
        const TDynInfoArray& runs = par.GetRuns();
        for (int i = 0; i < runs.Count(); ++i) {
            if (i > 0)
                out += ',';
            AppendRun(out, runs.OffsetAt(i), runs.IdAt(i));
            // Flushing inside the loop keeps one paragraph with many runs from growing the buffer
            // far past FlushSize.
            buffer.FlushWhenFull();
        }
        out += "]}\n";
    }

private:
    void AppendRun(std::string& out, std::int32_t offset, std::uint32_t id)
    {
        out += "{\"Offset\":";
        AppendInt(out, offset);
        out += Tail(id);
    }

    // Pooled records repeat throughout a document, so each one's text is made once.
    const std::string& Tail(std::uint32_t id)
    {
        // The cache grows to at least the pool's size, so most ids resize it once. An empty string
        // means the tail has not been made yet; a made tail always ends with '}'.
        if (id >= FTails.size())
            FTails.resize(std::max<std::size_t>(id + 1, FPool.Size()));
        if (FTails[id].empty())
            FTails[id] = RunTail(FPool.At(id));
        return FTails[id];
    }

    RunPool& FPool;
    ByteForms FText;
    std::vector<std::string> FTails;
};

// --- html and ansi ---

// What a run looks like on screen: its style bits 0-5 and the colours that are shown (NoColour for none).
struct Look {
    std::uint8_t Style = 0;
    TColor Foreground = NoColour;
    TColor Background = NoColour;
};

Look LookOf(const DynInfo& r) noexcept
{
    // A highlighted run takes the fixed highlight colours in place of its own and gains the
    // Highlight bit.
    const RunLook run = LookOfRun(r);
    Look look;
    look.Style = static_cast<std::uint8_t>(run.FontStyle | (run.Highlight ? Highlight : 0) | (run.AltFont ? AltFont : 0));
    look.Foreground = run.Highlight ? HighlightText : run.Foreground;
    look.Background = run.Highlight ? HighlightBackground : run.Background;
    return look;
}

bool IsPlain(const Look& look) noexcept
{
    return look.Style == 0 && look.Foreground == NoColour && look.Background == NoColour;
}

// TColor keeps red in the lowest byte, green in the next and blue in the third.
int Red(TColor c) noexcept
{
    return c & 0xFF;
}
int Green(TColor c) noexcept
{
    return (c >> 8) & 0xFF;
}
int Blue(TColor c) noexcept
{
    return (c >> 16) & 0xFF;
}

std::string HtmlOpenTag(const Look& look)
{
    std::string style;
    const auto colour = [&style](const char* property, TColor c) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "#%02x%02x%02x", Red(c), Green(c), Blue(c));
        style += property;
        style += hex;
        style += ';';
    };
    if (look.Foreground != NoColour)
        colour("color:", look.Foreground);
    if (look.Background != NoColour)
        colour("background-color:", look.Background);
    if ((look.Style & fsBold) != 0)
        style += "font-weight:bold;";
    if ((look.Style & fsItalic) != 0)
        style += "font-style:italic;";
    const bool underline = (look.Style & fsUnderline) != 0;
    const bool strikeOut = (look.Style & fsStrikeOut) != 0;
    if (underline && strikeOut)
        style += "text-decoration:underline line-through;";
    else if (underline)
        style += "text-decoration:underline;";
    else if (strikeOut)
        style += "text-decoration:line-through;";
    if ((look.Style & AltFont) != 0)
        style += "font-family:sans-serif;";
    // This drops the trailing ';' of the last property.
    style.pop_back();
    std::string tag = "<span style=\"";
    tag += style;
    tag += "\">";
    return tag;
}

// Gives an SGR sequence using 24-bit colour codes. For example, bold with red foreground 0x0000FF
// gives ESC[1;38;2;255;0;0m.
std::string AnsiOpenTag(const Look& look)
{
    std::string codes;
    const auto code = [&codes](const char* text) {
        codes += codes.empty() ? "" : ";";
        codes += text;
    };
    if ((look.Style & fsBold) != 0)
        code("1");
    if ((look.Style & fsItalic) != 0)
        code("3");
    if ((look.Style & fsUnderline) != 0)
        code("4");
    if ((look.Style & fsStrikeOut) != 0)
        code("9");
    const auto colour = [&code](const char* lead, TColor c) {
        char text[24];
        std::snprintf(text, sizeof text, "%s;2;%d;%d;%d", lead, Red(c), Green(c), Blue(c));
        code(text);
    };
    if (look.Foreground != NoColour)
        colour("38", look.Foreground);
    if (look.Background != NoColour)
        colour("48", look.Background);
    // The empty text is the key of tag 0 in MarkupWriter, so such a run is written as plain text
    // with no reset code.
    if (codes.empty()) // the alternate font alone: a terminal has no second font to show it in
        return {};
    std::string tag = "\x1b[";
    tag += codes;
    tag += 'm';
    return tag;
}

// Writes paragraphs as lines of marked-up text: a tag opens where the look changes and is closed before
// the next one and at the line end. Tag 0 is plain text, without markup.
class MarkupWriter {
public:
    MarkupWriter(RunPool& pool, RunFormat format)
        : FPool(pool), FFormat(format), FText(format == RunFormat::Html ? HtmlEscape : NoEscape),
          FClose(format == RunFormat::Html ? "</span>" : "\x1b[0m")
    {
        // Tag 0 is the empty, plain tag. Its index entry makes any run that yields no markup map
        // to 0.
        FTags.emplace_back();
        FTagIndex.emplace(std::string(), 0);
    }

    void Paragraph(OutputBuffer& buffer, const TParagraph& par)
    {
        std::string& out = buffer.Text();
        const std::string& text = par.Text();
        int open = 0;
        ForEachStretch(par, [&](int from, int to, std::uint32_t id) {
            const int tag = TagOf(id);
            // Stretches that map to the same tag run on without closing and reopening it. A plain
            // stretch only closes the tag before it, since tag 0 adds no text.
            if (tag != open) {
                if (open != 0)
                    out += FClose;
                out += FTags[tag];
                open = tag;
            }
            FText.Append(out, std::string_view(text).substr(from, to - from));
            buffer.FlushWhenFull();
        });
        if (open != 0)
            out += FClose;
        out += '\n';
    }

private:
    static std::string NoEscape(char, std::string utf8) { return utf8; }

    // Each pool id is cached as an index into FTags, with -1 for not yet seen. Identical tag texts
    // share one index through FTagIndex, so two runs that look alike map to the same tag and
    // merge.
    int TagOf(std::uint32_t id)
    {
        if (id >= FTagOfId.size())
            FTagOfId.resize(std::max<std::size_t>(id + 1, FPool.Size()), -1);
        if (FTagOfId[id] < 0) {
            const Look look = LookOf(FPool.At(id));
            std::string tag;
            if (!IsPlain(look))
                tag = FFormat == RunFormat::Html ? HtmlOpenTag(look) : AnsiOpenTag(look);
            const auto [entry, added] = FTagIndex.emplace(tag, static_cast<int>(FTags.size()));
            if (added)
                FTags.push_back(std::move(tag));
            FTagOfId[id] = entry->second;
        }
        return FTagOfId[id];
    }

    RunPool& FPool;
    RunFormat FFormat;
    ByteForms FText;
    std::string FClose;
    std::vector<std::string> FTags;
    std::unordered_map<std::string, int> FTagIndex;
    std::vector<int> FTagOfId;
};

constexpr const char* HtmlHead = "<!DOCTYPE html>\n"
                                 "<html>\n"
                                 "<head>\n"
                                 "<meta charset=\"utf-8\">\n"
                                 "<title>Lexigraf</title>\n"
                                 "<style>pre { font-family: \"Courier New\", monospace; }</style>\n"
                                 "</head>\n"
                                 "<body>\n"
                                 "<pre>\n";
constexpr const char* HtmlTail = "</pre>\n"
                                 "</body>\n"
                                 "</html>\n";

} // namespace

std::optional<RunFormat> RunFormatNamed(std::string_view name) noexcept
{
    if (name == "runs")
        return RunFormat::Runs;
    if (name == "html")
        return RunFormat::Html;
    if (name == "ansi")
        return RunFormat::Ansi;
    return std::nullopt;
}

void WriteRunOutput(TReriRizi& editor, RunFormat format, std::ostream& out)
{
    // Every paragraph is scanned first, so the runs read below are up to date.
    editor.ScanAll();
    OutputBuffer buffer(out);
    std::string& text = buffer.Text();
    if (format == RunFormat::Runs) {
        RunsWriter writer(editor.Pool());
        for (int i = 0; i < editor.ParCount(); ++i) {
            writer.Paragraph(buffer, i, *editor.ItemPtr(i));
            buffer.FlushWhenFull();
        }
        return;
    }
    MarkupWriter writer(editor.Pool(), format);
    if (format == RunFormat::Html)
        text += HtmlHead;
    for (int i = 0; i < editor.ParCount(); ++i) {
        writer.Paragraph(buffer, *editor.ItemPtr(i));
        buffer.FlushWhenFull();
    }
    // The tail goes into the buffer after the last check; the buffer's destructor writes it when
    // the function returns.
    if (format == RunFormat::Html)
        text += HtmlTail;
}

} // namespace Lexigraf
