// RunOutput.cpp - writes paragraphs and runs as JSON lines, HTML or ANSI, through one reused text buffer.
#include "output/RunOutput.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "editor/DynInfo.h"
#include "editor/ParagraphStore.h"
#include "editor/ReriRizi.h"
#include "editor/RunLook.h"
#include "platform/CodePage.h"
#include "platform/ForeignChars.h"
#include "platform/HugePages.h"
#include "platform/Utf8.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Lexigraf {

// What each format does with a line; PageWriter passes lines on to it.
class PageWriter::Lines {
public:
    virtual ~Lines() = default;
    virtual void Line(std::string_view text, std::uint32_t startStateId, std::span<const RunSlot> runs) = 0;
    virtual void Finish() = 0;
};

namespace {

// Output gathers in one block and goes to the stream in pieces of about this size.
constexpr std::size_t FlushSize = 1 << 20;
// Writers may store this many bytes past what they keep: whole vector registers, whole tags, whole escape
// forms.
constexpr std::size_t Slack = 64;
// A line longer than the block is written in pieces of this many text bytes.
constexpr std::size_t LongLinePiece = FlushSize / 16;
// Tags shorter than this are copied whole, without a call, their length in the slot's last byte; longer
// ones (ANSI's longest) by length.
constexpr std::size_t TagSlot = 32;

// The editor's highlight colours, as platform colours (red in the lowest byte): white on #0078d7.
constexpr TColor HighlightText = 0xFFFFFF;
constexpr TColor HighlightBackground = 0xD77800;

// One block the writers fill through a pointer: a writer asks for room for the most a piece can take, writes,
// and hands back where it stopped. The stream gets the block when it is full and at Finish (not in a
// destructor: a failed write raises).
class PageBuffer {
public:
    explicit PageBuffer(std::ostream& out) : FOut(out) { Grow(FlushSize); }
    PageBuffer(const PageBuffer&) = delete;
    PageBuffer& operator=(const PageBuffer&) = delete;

    // At least count bytes (plus Slack) writable from the returned pointer.
    [[nodiscard]] char* Room(std::size_t count)
    {
        if (count + Slack > FCapacity - FUsed) {
            Flush();
            if (count + Slack > FCapacity)
                Grow(count + Slack);
        }
        return FData.get() + FUsed;
    }
    void Commit(char* end) noexcept { FUsed = static_cast<std::size_t>(end - FData.get()); }
    void Append(std::string_view text)
    {
        char* at = Room(text.size());
        std::memcpy(at, text.data(), text.size());
        Commit(at + text.size());
    }
    // Called between paragraphs and within long ones, so the block stays near FlushSize whatever a
    // paragraph holds.
    void FlushWhenFull()
    {
        if (FUsed >= FlushSize)
            Flush();
    }
    void Finish() { Flush(); }

private:
    void Flush()
    {
        FOut.write(FData.get(), static_cast<std::streamsize>(FUsed));
        FUsed = 0;
    }
    void Grow(std::size_t size)
    {
        // FlushSize of slack above the flush mark: a paragraph rarely needs a flush in its middle.
        FCapacity = size + FlushSize;
        FData = AllocateHugeBlock(FCapacity);
    }

    std::ostream& FOut;
    HugeBlock FData;
    std::size_t FCapacity = 0;
    std::size_t FUsed = 0;
};

void AppendInt(std::string& out, std::int64_t value)
{
    char digits[24];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    out.append(digits, result.ptr);
}

// C0 controls and DEL: a terminal obeys them and HTML does not allow them. Tab and the line ends are text.
bool IsControl(char byte) noexcept
{
    return static_cast<unsigned char>(byte) < 0x20 || byte == '\x7F';
}

bool IsHiddenControl(char byte) noexcept
{
    return IsControl(byte) && byte != '\t' && byte != '\n' && byte != '\r';
}

#if defined(__SSE2__)
// The bytes a vector scan stops at: 0x80 and above, controls, DEL, and the ASCII bytes of two groups, each a
// byte or two bytes that differ in one bit (HTML's < and >, " and &). Kept in registers by the writer.
struct StopBytes {
    __m128i Or0, Eq0, Or1, Eq1; // a byte v of group i: (v | Ori) == Eqi

    // A bit for each of the sixteen bytes to stop at. Adding 0x60 moves the printable ASCII bytes, 0x20 to
    // 0x7E, to the signed bytes -128 to -34; -34 less that, saturated, is negative for the others alone:
    // controls, DEL and the bytes of 0x80 and above. Only the sign bits count.
    [[nodiscard]] unsigned Mask(__m128i v) const noexcept
    {
        const __m128i low = _mm_subs_epi8(_mm_set1_epi8(-34), _mm_add_epi8(v, _mm_set1_epi8(0x60)));
        const __m128i listed = _mm_or_si128(_mm_cmpeq_epi8(_mm_or_si128(v, Or0), Eq0),
                                            _mm_cmpeq_epi8(_mm_or_si128(v, Or1), Eq1));
        return static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(low, listed)));
    }
};

constexpr std::uintptr_t PageSize = 4096;

// Sixteen bytes from p on, of which only those before end count. A load that stays within p's memory page
// reads only memory that is there, past end or not; near a page's end the bytes are copied first. Under
// AddressSanitizer every load is copied, as it reports reads past a block however harmless.
[[gnu::noinline]] __m128i LoadCopied(const char* p, const char* end) noexcept
{
    alignas(16) char bytes[16] = {};
    std::memcpy(bytes, p, static_cast<std::size_t>(std::min<std::ptrdiff_t>(end - p, 16)));
    return _mm_load_si128(reinterpret_cast<const __m128i*>(bytes));
}

inline __m128i Load16(const char* p, const char* end) noexcept
{
#if !defined(__SANITIZE_ADDRESS__)
    if ((reinterpret_cast<std::uintptr_t>(p) & (PageSize - 1)) <= PageSize - 16)
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
#endif
    return LoadCopied(p, end);
}
#endif

// Each code-page byte in UTF-8, with the format's escapes applied; bytes that stand for themselves are
// copied in stretches.
class ByteForms {
public:
    template <typename Escape>
    explicit ByteForms(Escape escape)
    {
        const CodePage& page = CodePage::Active();
        std::string ascii; // the ASCII bytes that do not stand for themselves
        for (int b = 0; b < 256; ++b) {
            const char byte = static_cast<char>(b);
            FForms[b] = escape(byte, page.ToUtf8(std::string_view(&byte, 1)));
            FSame[b] = FForms[b].size() == 1 && FForms[b][0] == byte;
            FMaxForm = std::max(FMaxForm, FForms[b].size());
            FLength[b] = static_cast<std::uint8_t>(std::min<std::size_t>(FForms[b].size(), FormSlot));
            FForms[b].copy(FSlots[b].data(), FormSlot);
            if (b < 0x80 && !FSame[b])
                ascii += byte;
        }
        // The vector scan finds bytes of 0x80 and above, controls, and the other ASCII bytes when they make
        // two groups at most; else the table does.
        std::erase_if(ascii, IsControl);
        std::vector<std::pair<char, char>> groups; // (or, equal) as in StopBytes
        while (!ascii.empty()) {
            const char first = ascii.front();
            ascii.erase(0, 1);
            const auto partner = std::find_if(ascii.begin(), ascii.end(), [first](char c) {
                return std::popcount(static_cast<unsigned>(static_cast<unsigned char>(first ^ c))) == 1;
            });
            if (partner == ascii.end()) {
                groups.emplace_back('\0', first);
            } else {
                groups.emplace_back(static_cast<char>(first ^ *partner), static_cast<char>(first | *partner));
                ascii.erase(partner);
            }
        }
        FVector = FMaxForm <= FormSlot && groups.size() <= 2;
        groups.resize(2, {'\0', '\x80'}); // 0x80 is a stop anyway
#if defined(__SSE2__)
        FStops = StopBytes{_mm_set1_epi8(groups[0].first), _mm_set1_epi8(groups[0].second),
                           _mm_set1_epi8(groups[1].first), _mm_set1_epi8(groups[1].second)};
#endif
    }

    // The most bytes one text byte becomes.
    [[nodiscard]] std::size_t MaxForm() const noexcept { return FMaxForm; }

    void Append(std::string& out, std::string_view text) const
    {
        std::size_t at = 0;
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

#if defined(__SSE2__)
    [[nodiscard]] bool Vector() const noexcept { return FVector; }
    [[nodiscard]] const StopBytes& Stops() const noexcept { return FStops; }

    // Writes the forms of [p, end) at out, which has room for MaxForm() per byte plus Slack; returns the
    // end. Only with Vector(). Sixteen bytes are stored whatever they hold; those before the first stop,
    // and before end, count.
    char* WriteVector(char* out, const char* p, const char* end, const StopBytes& stops) const noexcept
    {
        while (p < end) {
            const __m128i v = Load16(p, end);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out), v);
            const std::ptrdiff_t left = end - p;
            const int clean = __builtin_ctz(stops.Mask(v) | (1u << 16));
            if (clean >= left)
                return out + left;
            p += clean;
            out += clean;
            if (clean < 16)
                out = PutSlotForm(out, *p++);
        }
        return out;
    }
#endif

    // The same for any forms, Vector() or not.
    char* Write(char* out, const char* p, const char* end) const noexcept
    {
#if defined(__SSE2__)
        if (FVector)
            return WriteVector(out, p, end, FStops);
#endif
        for (; p < end; ++p) {
            if (FSame[static_cast<unsigned char>(*p)])
                *out++ = *p;
            else
                out = PutForm(out, *p);
        }
        return out;
    }

    // The form of one byte, for Vector() forms, which all fit a slot.
    char* PutSlotForm(char* out, char byte) const noexcept
    {
        const auto b = static_cast<unsigned char>(byte);
        std::memcpy(out, FSlots[b].data(), FormSlot);
        return out + FLength[b];
    }

    // The form of one byte; room as for Write.
    char* PutForm(char* out, char byte) const noexcept
    {
        const auto b = static_cast<unsigned char>(byte);
        if (FMaxForm > FormSlot) {
            std::memcpy(out, FForms[b].data(), FForms[b].size());
            return out + FForms[b].size();
        }
        std::memcpy(out, FSlots[b].data(), FormSlot);
        return out + FLength[b];
    }

private:
    // Room for the longest form, the ANSI form of a control character.
    static constexpr std::size_t FormSlot = 16;

    std::array<std::string, 256> FForms;
    std::array<std::array<char, FormSlot>, 256> FSlots{};
    std::array<std::uint8_t, 256> FLength{};
    std::array<bool, 256> FSame{};
    std::size_t FMaxForm = 1;
    bool FVector = false;
#if defined(__SSE2__)
    StopBytes FStops{};
#endif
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

// In HTML a control is shown as its picture, U+2400 to U+241F, and DEL as U+2421.
std::string HtmlEscape(char byte, std::string utf8)
{
    if (IsHiddenControl(byte)) {
        const unsigned picture = byte == '\x7F' ? 0x21 : static_cast<unsigned>(byte);
        return {'\xE2', '\x90', static_cast<char>(0x80 | picture)};
    }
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

// The characters of one paragraph the code page has no byte for, taken in offset order as the text is
// written: each "?" at one of their positions goes out as the character itself.
class ParagraphChars {
public:
    ParagraphChars() = default;
    ParagraphChars(std::span<const ForeignChar> chars, std::int64_t parStart) noexcept
        : FNext(chars.data()), FEnd(chars.data() + chars.size()), FParStart(parStart)
    {
    }
    [[nodiscard]] std::size_t Count() const noexcept { return static_cast<std::size_t>(FEnd - FNext); }
    // Writes text[from, to) through write(from, to), and the characters within it through put(c).
    template <typename Write, typename Put>
    void Split(int from, int to, Write&& write, Put&& put)
    {
        for (; FNext != FEnd && FNext->Offset - FParStart < to; ++FNext) {
            const auto at = static_cast<int>(FNext->Offset - FParStart);
            write(from, at);
            put(FNext->Char);
            from = at + 1;
        }
        write(from, to);
    }

private:
    const ForeignChar* FNext = nullptr;
    const ForeignChar* FEnd = nullptr;
    std::int64_t FParStart = 0;
};

// The characters of the foreign list for each line in turn: lines come in order from the first, and each
// takes those of its own positions.
class ForeignCursor {
public:
    explicit ForeignCursor(std::span<const ForeignChar> all) noexcept
        : FNext(all.data()), FLast(all.data() + all.size())
    {
    }
    ParagraphChars Take(std::size_t length) noexcept
    {
        const std::int64_t end = FParStart + static_cast<std::int64_t>(length);
        const ForeignChar* first = FNext;
        while (FNext != FLast && FNext->Offset < end)
            ++FNext;
        const ParagraphChars chars(std::span<const ForeignChar>(first, FNext), FParStart);
        FParStart = end + 1;
        return chars;
    }

private:
    const ForeignChar* FNext;
    const ForeignChar* FLast;
    std::int64_t FParStart = 0;
};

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

class RunsLines final : public PageWriter::Lines {
public:
    RunsLines(const RunPool& pool, std::ostream& out, const ForeignChars* foreign)
        : FPool(pool), FText(JsonEscape), FBuffer(out)
    {
        if (foreign != nullptr && !foreign->Empty())
            FForeign.emplace(foreign->All());
    }

    // The line gathers in FLine; a long one's goes to the buffer as it grows.
    void Line(std::string_view text, std::uint32_t startStateId, std::span<const RunSlot> runs) override
    {
        std::string& out = FLine;
        ParagraphChars chars = FForeign ? FForeign->Take(text.size()) : ParagraphChars();
        out += "{\"par\":";
        AppendInt(out, FIndex++);
        out += ",\"text\":\"";
        chars.Split(
            0, static_cast<int>(text.size()),
            [&](int from, int to) { FText.Append(out, text.substr(from, to - from)); },
            [&](char32_t c) { AppendUtf8(out, c); });
        out += "\",\"start\":";
        AppendRun(out, 0, startStateId);
        out += ",\"runs\":[";
        for (std::size_t i = 0; i < runs.size(); ++i) {
            if (i > 0)
                out += ',';
            AppendRun(out, runs[i].Offset, runs[i].Attr);
            if (out.size() >= FlushSize) {
                FBuffer.Append(out);
                FBuffer.FlushWhenFull();
                out.clear();
            }
        }
        out += "]}\n";
        FBuffer.Append(out);
        out.clear();
        FBuffer.FlushWhenFull();
    }

    void Finish() override { FBuffer.Finish(); }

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
        if (id >= FTails.size())
            FTails.resize(std::max<std::size_t>(id + 1, FPool.Size()));
        if (FTails[id].empty())
            FTails[id] = RunTail(FPool.At(id));
        return FTails[id];
    }

    const RunPool& FPool;
    ByteForms FText;
    PageBuffer FBuffer;
    std::optional<ForeignCursor> FForeign;
    std::vector<std::string> FTails;
    std::string FLine;
    std::int64_t FIndex = 0;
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
    const RunLook run = LookOfRun(r);
    Look look;
    look.Style =
        static_cast<std::uint8_t>(run.FontStyle | (run.Highlight ? Highlight : 0) | (run.AltFont ? AltFont : 0));
    look.Foreground = run.Highlight ? HighlightText : run.Foreground;
    look.Background = run.Highlight ? HighlightBackground : run.Background;
    return look;
}

bool IsPlain(const Look& look) noexcept
{
    return look.Style == 0 && look.Foreground == NoColour && look.Background == NoColour;
}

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

// The CSS declarations of a look that is not plain, each ended by ';'.
std::string HtmlDeclarations(const Look& look)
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
    return style;
}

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
    if (codes.empty()) // the alternate font alone: a terminal has no second font to show it in
        return {};
    std::string tag = "\x1b[";
    tag += codes;
    tag += 'm';
    return tag;
}

constexpr const char* HtmlHead = "<!DOCTYPE html>\n"
                                 "<html>\n"
                                 "<head>\n"
                                 "<meta charset=\"utf-8\">\n"
                                 "<title>Lexigraf</title>\n"
                                 "<style>\n"
                                 "pre { font-family: \"Courier New\", monospace; }\n";
constexpr const char* HtmlHeadEnd = "</style>\n"
                                    "</head>\n"
                                    "<body>\n"
                                    "<pre>\n";
constexpr const char* HtmlTail = "</pre>\n"
                                 "</body>\n"
                                 "</html>\n";

// Writes lines of marked-up text: a tag opens where the look changes and is closed before the next one and
// at the line end. Tag 0 is plain text, without markup. In HTML a tag names the class of its look; the
// classes are made for every record of the pool before the page begins, so the style block can head the
// page.
class MarkupLines final : public PageWriter::Lines {
public:
    MarkupLines(const RunPool& pool, RunFormat format, std::ostream& out, const ForeignChars* foreign)
        : FHtml(format == RunFormat::Html), FText(FHtml ? HtmlEscape : AnsiEscape), FBuffer(out)
    {
        if (foreign != nullptr && !foreign->Empty())
            FForeign.emplace(foreign->All());
        const std::string close = FHtml ? "</span>" : "\x1b[0m";
        std::vector<std::string> opens(1);
        std::unordered_map<std::string, std::uint32_t> tagOfKey{{std::string(), 0}};
        FTagOfId.resize(pool.Size());
        for (std::uint32_t id = 0; id < pool.Size(); ++id) {
            const Look look = LookOf(pool.At(id));
            std::string key;
            if (!IsPlain(look))
                key = FHtml ? HtmlDeclarations(look) : AnsiOpenTag(look);
            const auto [entry, added] = tagOfKey.emplace(key, static_cast<std::uint32_t>(opens.size()));
            if (added) {
                if (FHtml) {
                    const std::string name = std::to_string(opens.size());
                    FStyleRules += ".l";
                    FStyleRules += name;
                    FStyleRules += " { ";
                    FStyleRules += key;
                    FStyleRules += " }\n";
                    std::string tag = "<span class=\"l";
                    tag += name;
                    tag += "\">";
                    opens.push_back(std::move(tag));
                } else {
                    opens.push_back(std::move(key));
                }
            }
            FTagOfId[id] = entry->second;
        }
        // For each tag, opening it, then closing the one open before and opening it: TagForm(open, tag). Tag 0's
        // second form is the close alone, for the line end.
        for (const std::string& open : opens) {
            FTagForms.push_back(open);
            FTagForms.push_back(close + open);
        }
        for (const std::string& form : FTagForms) {
            FMaxTagForm = std::max(FMaxTagForm, form.size());
            FTagLength.push_back(static_cast<std::uint32_t>(form.size()));
        }
        FSlotted = FMaxTagForm < TagSlot;
        if (FSlotted) {
            FTagSlots.resize(FTagForms.size());
            for (std::size_t i = 0; i < FTagForms.size(); ++i) {
                FTagForms[i].copy(FTagSlots[i].data(), TagSlot);
                FTagSlots[i][TagSlot - 1] = static_cast<char>(FTagForms[i].size());
            }
        }
        FVectorLines = FText.Vector() && FSlotted;
        // A line written whole has at most FlushSize bytes, each of which may be a stop, and the sentinel.
        FStops.resize(FlushSize / FText.MaxForm() + 1);
        if (FHtml) {
            FBuffer.Append(HtmlHead);
            FBuffer.Append(FStyleRules);
            FBuffer.Append(HtmlHeadEnd);
        }
    }

    // Room for the whole line at once: each stretch at most closes one tag and opens another. A line that
    // would not fit FlushSize asks stretch by stretch, and a long stretch piece by piece, so the block stays
    // near FlushSize whatever a line holds.
    [[gnu::always_inline]] void Line(std::string_view text, std::uint32_t startStateId,
                                     std::span<const RunSlot> runs) override
    {
        if (FForeign) {
            const ParagraphChars chars = FForeign->Take(text.size());
            if (chars.Count() != 0) {
                LineWithChars(text, startStateId, runs, chars);
                FBuffer.FlushWhenFull();
                return;
            }
        }
        const std::size_t need = text.size() * FText.MaxForm() + (runs.size() + 1) * FMaxTagForm + 1;
        if (need > FlushSize)
            LongLine(text, startStateId, runs);
#if defined(__SSE2__)
        else if (FVectorLines)
            VectorLine(text, startStateId, runs, need);
#endif
        else
            WholeLine(text, startStateId, runs, need);
        FBuffer.FlushWhenFull();
    }

    void Finish() override
    {
        if (FHtml)
            FBuffer.Append(HtmlTail);
        FBuffer.Finish();
    }

private:
    // Calls write(from, to, tag) for each stretch of the line between changes of tag, the text of a tag in
    // one go however many runs have a look of that tag. Returns the tag of the last stretch written.
    template <typename Write>
    std::uint32_t ForEachTagStretch(std::int32_t length, std::uint32_t startStateId, std::span<const RunSlot> runs,
                                    Write&& write) const
    {
        const std::uint32_t* const tagOfId = FTagOfId.data();
        std::uint32_t tag = tagOfId[startStateId];
        std::int32_t from = 0;
        for (const RunSlot& run : runs) {
            const std::uint32_t next = tagOfId[run.Attr];
            if (next == tag)
                continue;
            const std::int32_t at = std::clamp(run.Offset, from, length);
            if (at > from) {
                write(from, at, tag);
                from = at;
            }
            tag = next;
        }
        if (length > from)
            write(from, length, tag);
        return tag;
    }

    [[gnu::noinline]] void WholeLine(std::string_view text, std::uint32_t startStateId, std::span<const RunSlot> runs,
                   std::size_t need)
    {
        char* out = FBuffer.Room(need);
        std::uint32_t open = 0;
        ForEachTagStretch(static_cast<std::int32_t>(text.size()), startStateId, runs,
                          [&](std::int32_t from, std::int32_t to, std::uint32_t tag) {
                              out = SwitchTag(out, open, tag);
                              out = FText.Write(out, text.data() + from, text.data() + to);
                          });
        out = EndLine(out, open);
        FBuffer.Commit(out);
    }

#if defined(__SSE2__)
    // The line's bytes to stop at are found first, sixteen at a time, into a list of positions; a stretch
    // is then copied sixteen bytes at a time up to the next of them. Loads may read up to sixteen bytes
    // past the text. That stays within the memory page of the byte after the text unless the text ends
    // near a page's end: such a line is copied first, as is every line under AddressSanitizer, which
    // reports reads past a block however harmless.
    [[gnu::always_inline]] void VectorLine(std::string_view text, std::uint32_t startStateId, std::span<const RunSlot> runs,
                    std::size_t need)
    {
        const auto length = static_cast<std::int32_t>(text.size());
        const char* base = text.data();
#if !defined(__SANITIZE_ADDRESS__)
        if ((reinterpret_cast<std::uintptr_t>(base + length) & (PageSize - 1)) > PageSize - 16)
#endif
            base = Copied(text);
        std::int32_t* stop = FStops.data();
        {
            const StopBytes& stops = FText.Stops();
            std::int32_t* put = stop;
            const auto find = [&](std::int32_t k, unsigned within) {
                for (unsigned m = stops.Mask(_mm_loadu_si128(reinterpret_cast<const __m128i*>(base + k))) & within;
                     m != 0; m &= m - 1)
                    *put++ = k + __builtin_ctz(m);
            };
            std::int32_t k = 0;
            for (; k + 16 <= length; k += 16)
                find(k, 0xFFFF);
            if (k < length)
                find(k, (1u << (length - k)) - 1);
            *put = std::numeric_limits<std::int32_t>::max();
        }
        char* out = FBuffer.Room(need);
        const std::array<char, TagSlot>* const slots = FTagSlots.data();
        const auto putSlot = [&out, slots](std::size_t index) {
            std::memcpy(out, slots[index].data(), TagSlot);
            out += static_cast<unsigned char>(slots[index][TagSlot - 1]);
        };
        std::uint32_t open = 0;
        ForEachTagStretch(length, startStateId, runs, [&](std::int32_t from, std::int32_t to, std::uint32_t tag) {
            if (tag != open) {
                putSlot(TagForm(open, tag));
                open = tag;
            }
            for (; *stop < to; ++stop) {
                out = CopyBytes(out, base + from, base + *stop);
                out = FText.PutSlotForm(out, base[*stop]);
                from = *stop + 1;
            }
            out = CopyBytes(out, base + from, base + to);
        });
        if (open != 0)
            putSlot(TagForm(open, 0));
        *out++ = '\n';
        FBuffer.Commit(out);
    }

    // [p, end) at out, sixteen bytes at a time: bytes past end are stored too.
    static char* CopyBytes(char* out, const char* p, const char* end) noexcept
    {
        char* const last = out + (end - p);
        do {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
            p += 16;
            out += 16;
        } while (p < end);
        return last;
    }

    // The text, with sixteen readable bytes after it.
    [[gnu::noinline]] const char* Copied(std::string_view text)
    {
        FCopy.resize(text.size() + 16);
        std::memcpy(FCopy.data(), text.data(), text.size());
        return FCopy.data();
    }
#endif

    [[gnu::noinline]] void LongLine(std::string_view text, std::uint32_t startStateId, std::span<const RunSlot> runs)
    {
        const std::size_t tags = FMaxTagForm;
        char* out = FBuffer.Room(tags + 1);
        const auto next = [&](std::size_t count) {
            FBuffer.Commit(out);
            FBuffer.FlushWhenFull();
            out = FBuffer.Room(count + tags + 1);
        };
        std::uint32_t open = 0;
        ForEachTagStretch(static_cast<std::int32_t>(text.size()), startStateId, runs,
                          [&](std::int32_t from, std::int32_t to, std::uint32_t tag) {
                              if (tag != open) {
                                  next(0);
                                  out = SwitchTag(out, open, tag);
                              }
                              std::string_view stretch = text.substr(from, to - from);
                              while (!stretch.empty()) {
                                  const std::string_view piece = stretch.substr(0, LongLinePiece);
                                  next(piece.size() * FText.MaxForm());
                                  out = FText.Write(out, piece.data(), piece.data() + piece.size());
                                  stretch.remove_prefix(piece.size());
                              }
                          });
        out = EndLine(out, open);
        FBuffer.Commit(out);
    }

    // A line with characters to put in has a path of its own, so the common one stays lean. Written whole: a
    // line longer than the block grows the block to its size.
    [[gnu::noinline]] void LineWithChars(std::string_view text, std::uint32_t startStateId,
                                         std::span<const RunSlot> runs, ParagraphChars chars)
    {
        const std::size_t need =
            text.size() * FText.MaxForm() + chars.Count() * MaxUtf8Length + (runs.size() + 1) * FMaxTagForm + 1;
        char* out = FBuffer.Room(need);
        std::uint32_t open = 0;
        ForEachTagStretch(static_cast<std::int32_t>(text.size()), startStateId, runs,
                          [&](std::int32_t from, std::int32_t to, std::uint32_t tag) {
                              out = SwitchTag(out, open, tag);
                              chars.Split(
                                  from, to,
                                  [&](int a, int b) { out = FText.Write(out, text.data() + a, text.data() + b); },
                                  [&](char32_t c) { out = PutUtf8(out, c); });
                          });
        out = EndLine(out, open);
        FBuffer.Commit(out);
    }

    // On a terminal a control is shown in caret notation (^[ for ESC, ^? for DEL) in reverse video, which
    // turns itself off again and leaves the look around it as it was (no look uses reverse video).
    static std::string AnsiEscape(char byte, std::string utf8)
    {
        if (!IsHiddenControl(byte))
            return utf8;
        std::string form = "\x1b[7m^";
        form += byte == '\x7F' ? '?' : static_cast<char>(byte + 0x40);
        form += "\x1b[27m";
        return form;
    }

    // What goes out where tag follows open, as an index of FTagForms.
    static std::size_t TagForm(std::uint32_t open, std::uint32_t tag) noexcept
    {
        return 2 * std::size_t{tag} + (open != 0 ? 1 : 0);
    }
    // Form index of FTagForms. A form that fits a slot is copied as the whole slot: a fixed-size copy is a few
    // moves, not a call.
    char* PutTagForm(char* out, std::size_t index) const noexcept
    {
        if (FSlotted)
            std::memcpy(out, FTagSlots[index].data(), TagSlot);
        else
            std::memcpy(out, FTagForms[index].data(), FTagForms[index].size());
        return out + FTagLength[index];
    }
    // Closes the look open before, if any, and opens tag's.
    char* SwitchTag(char* out, std::uint32_t& open, std::uint32_t tag) const noexcept
    {
        if (tag == open)
            return out;
        out = PutTagForm(out, TagForm(open, tag));
        open = tag;
        return out;
    }
    char* EndLine(char* out, std::uint32_t open) const noexcept
    {
        if (open != 0)
            out = PutTagForm(out, TagForm(open, 0));
        *out++ = '\n';
        return out;
    }

    bool FHtml;
    ByteForms FText;
    PageBuffer FBuffer;
    std::optional<ForeignCursor> FForeign;
    std::vector<std::uint32_t> FTagOfId;
    std::string FStyleRules;
    std::vector<std::string> FTagForms;
    std::vector<std::uint32_t> FTagLength;
    std::size_t FMaxTagForm = 0;
    bool FSlotted = false;
    bool FVectorLines = false; // lines that fit the block go through VectorLine
    std::vector<std::array<char, TagSlot>> FTagSlots;
    std::vector<std::int32_t> FStops; // positions of the bytes to stop at in the line, then a sentinel
    std::vector<char> FCopy;
};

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

PageWriter::PageWriter(const RunPool& pool, RunFormat format, std::ostream& out, const ForeignChars* foreign)
{
    if (format == RunFormat::Runs)
        FLines = std::make_unique<RunsLines>(pool, out, foreign);
    else
        FLines = std::make_unique<MarkupLines>(pool, format, out, foreign);
}

PageWriter::~PageWriter() = default;

void PageWriter::Line(std::string_view text, std::uint32_t startStateId, std::span<const RunSlot> runs)
{
    FLines->Line(text, startStateId, runs);
}

void PageWriter::Finish()
{
    FLines->Finish();
}

namespace {

// The format's writer by its own type, so that its line writing is inlined into the loop.
// Lines come from the store as it holds them: blocks that keep their runs get no paragraph objects.
template <typename Writer>
void WriteLines(TReriRizi& editor, Writer& writer)
{
    editor.Store().ForEachParagraph([&writer](std::string_view text, std::uint32_t startState,
                                              std::span<const RunSlot> runs) { writer.Line(text, startState, runs); });
    writer.Finish();
}

} // namespace

void WriteRunOutput(TReriRizi& editor, RunFormat format, std::ostream& out, const ForeignChars* foreign)
{
    editor.ScanAll();
    if (format == RunFormat::Runs) {
        RunsLines writer(editor.Pool(), out, foreign);
        WriteLines(editor, writer);
    } else {
        MarkupLines writer(editor.Pool(), format, out, foreign);
        WriteLines(editor, writer);
    }
}

} // namespace Lexigraf
