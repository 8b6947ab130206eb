// RegExpr.cpp - TRegExpr over PCRE2 (8-bit code units, never UTF): lazy compiling with code-page character
// tables, JIT when the machine has it, and hard limits so that no expression can hang the program.
#define PCRE2_CODE_UNIT_WIDTH 8
#include "platform/RegExpr.h"

#include <pcre2.h>

#include <algorithm>
#include <cctype>
#include <array>
#include <cstring>
#include <map>
#include <mutex>
#include <new>
#include <vector>

#include "platform/CodePage.h"
#include "platform/MsgFormat.h"

namespace Lexigraf {

namespace {

// Message texts of the engine.
constexpr const char* MsgEmptyExpression = "Regular expression is empty";
// Expression, PCRE2's message, 1-based position in the expression.
constexpr const char* MsgCompileError = "Regular expression \"%s\": %s at position %s";
// Expression, PCRE2's message.
constexpr const char* MsgMatchError = "Regular expression \"%s\": %s";
// Expression, PCRE2's message, what it means for the expression.
constexpr const char* MsgMatchLimit = "Regular expression \"%s\": %s (%s)";

// Limits of one search, so that no expression hangs the program. Backtracking steps per start position
// (the interpreter and JIT both count afresh at each start): ordinary expressions stay far below.
constexpr uint32_t MatchLimit = 10'000'000;
// Nested backtracking frames of the interpreter, about half a million iterations of a repeated group.
constexpr uint32_t DepthLimit = 1'000'000;
// Heap for the interpreter's backtracking frames, in KiB: 256 MB.
constexpr uint32_t HeapLimitKiB = 256 * 1024;
// JIT's stack bounds its nesting instead; 16 MB is only reserved, not used, and allows about as many
// group iterations as the interpreter's depth limit. One stack per thread serves every expression, so a
// list of thousands of expressions does not reserve thousands of stacks.
constexpr std::size_t JitStackStart = 32 * 1024;
constexpr std::size_t JitStackMax = 16 * 1024 * 1024;

// ---- Character tables of a code page ---------------------------------------------------------------

// Layout of PCRE2's character tables (pcre2_internal.h, not installed): lower-case map, flip-case map,
// class bitmaps, character types.
constexpr std::size_t LccOffset = 0;
constexpr std::size_t FccOffset = 256;
constexpr std::size_t CbitsOffset = 512;
constexpr std::size_t CtypesOffset = 832;
constexpr std::size_t TablesLength = 1088;

constexpr std::size_t CbitSpace = 0;
constexpr std::size_t CbitXdigit = 32;
constexpr std::size_t CbitDigit = 64;
constexpr std::size_t CbitUpper = 96;
constexpr std::size_t CbitLower = 128;
constexpr std::size_t CbitWord = 160;
constexpr std::size_t CbitGraph = 192;
constexpr std::size_t CbitPrint = 224;
constexpr std::size_t CbitPunct = 256;
constexpr std::size_t CbitCntrl = 288;
constexpr std::size_t CbitLength = 320;

constexpr uint8_t CtypeSpace = 0x01;
constexpr uint8_t CtypeLetter = 0x02;
constexpr uint8_t CtypeLcLetter = 0x04;
constexpr uint8_t CtypeDigit = 0x08;
constexpr uint8_t CtypeWord = 0x10;

using Tables = std::array<uint8_t, TablesLength>;

bool CbitHas(const Tables& t, std::size_t map, unsigned char c) noexcept
{
    return (t[CbitsOffset + map + c / 8] & (1u << (c % 8))) != 0;
}

void CbitSet(Tables& t, std::size_t map, unsigned char c) noexcept
{
    t[CbitsOffset + map + c / 8] = static_cast<uint8_t>(t[CbitsOffset + map + c / 8] | (1u << (c % 8)));
}

// The layout is taken from a header PCRE2 does not install; a PCRE2 that moved things must not get
// its tables overwritten at the wrong places.
bool LayoutAsExpected(const Tables& t) noexcept
{
    return t[LccOffset + 'A'] == 'a' && t[LccOffset + 'a'] == 'a' && t[FccOffset + 'a'] == 'A' &&
           t[FccOffset + 'Z'] == 'z' && (t[CtypesOffset + 'a'] & (CtypeLetter | CtypeWord | CtypeLcLetter)) ==
                                            (CtypeLetter | CtypeWord | CtypeLcLetter) &&
           (t[CtypesOffset + 'A'] & (CtypeLetter | CtypeLcLetter)) == CtypeLetter &&
           (t[CtypesOffset + '7'] & CtypeDigit) != 0 && (t[CtypesOffset + ' '] & CtypeSpace) != 0 &&
           (t[CtypesOffset + '!'] & (CtypeLetter | CtypeWord | CtypeDigit)) == 0 && CbitHas(t, CbitWord, 'a') &&
           CbitHas(t, CbitWord, '_') && !CbitHas(t, CbitWord, '-') && CbitHas(t, CbitDigit, '5') &&
           !CbitHas(t, CbitDigit, 'a') && CbitHas(t, CbitUpper, 'Q') && !CbitHas(t, CbitUpper, 'q') &&
           CbitHas(t, CbitLower, 'q') && CbitHas(t, CbitSpace, '\t') && CbitHas(t, CbitXdigit, 'f') &&
           CbitHas(t, CbitPunct, '!') && CbitHas(t, CbitCntrl, '\x01') && CbitHas(t, CbitGraph, '!') &&
           !CbitHas(t, CbitGraph, ' ') && CbitHas(t, CbitPrint, ' ');
}

// PCRE2's tables for the "C" locale, the base for every code page; null when PCRE2 could not make them.
const Tables* AsciiTables()
{
    static const std::unique_ptr<Tables> tables = [] {
        std::unique_ptr<Tables> t;
        if (const uint8_t* made = pcre2_maketables(nullptr); made != nullptr) {
            t = std::make_unique<Tables>();
            std::memcpy(t->data(), made, t->size());
            pcre2_maketables_free(nullptr, made);
        }
        return t;
    }();
    return tables.get();
}

// Bytes 128..255 classified by the code page alone, whatever locale the process runs under: letters are
// the bytes with a case partner in the code page (plus ß, whose upper case no single-byte page has).
void PatchUpperHalf(Tables& t, const CodePage& page)
{
    for (int b = 128; b < 256; ++b) {
        t[LccOffset + b] = static_cast<uint8_t>(b);
        t[FccOffset + b] = static_cast<uint8_t>(b);
        t[CtypesOffset + b] = 0;
    }
    for (std::size_t map = 0; map < CbitLength; map += 32)
        std::memset(t.data() + CbitsOffset + map + 16, 0, 16);

    const auto markLetter = [&t](unsigned char b, bool lower) {
        t[CtypesOffset + b] = static_cast<uint8_t>(CtypeLetter | CtypeWord | (lower ? CtypeLcLetter : 0));
        CbitSet(t, lower ? CbitLower : CbitUpper, b);
        CbitSet(t, CbitWord, b);
        CbitSet(t, CbitGraph, b);
        CbitSet(t, CbitPrint, b);
    };
    for (int b = 128; b < 256; ++b) {
        const auto lower = static_cast<unsigned char>(b);
        const unsigned char upper = page.Upper(lower);
        if (page.ToUnicode(lower) == U'\u00DF')
            markLetter(lower, true);
        if (upper == lower)
            continue;
        markLetter(lower, true);
        // A lower-case byte whose partner is ASCII (dotless i to 'I') stays a letter without folding:
        // the ASCII half keeps its own pairs.
        if (upper < 128)
            continue;
        markLetter(upper, false);
        t[FccOffset + lower] = upper;
        // Two lower-case bytes may share one upper-case byte; the first one is its lower case.
        if (t[LccOffset + upper] == upper) {
            t[LccOffset + upper] = lower;
            t[FccOffset + upper] = lower;
        }
    }
}

// Compiled code keeps a pointer to its tables, so every table set lives as long as the process. One set
// per code page object; the page's bytes are remembered too, since a later page may reuse the address.
struct PageTables {
    std::array<char32_t, 256> Bytes;
    std::unique_ptr<Tables> Data;
};

std::array<char32_t, 256> PageBytes(const CodePage& page)
{
    std::array<char32_t, 256> bytes{};
    for (int b = 0; b < 256; ++b)
        bytes[static_cast<std::size_t>(b)] = page.ToUnicode(static_cast<unsigned char>(b));
    return bytes;
}

// Null leaves PCRE2's built-in tables.
const uint8_t* TablesFor(const CodePage& page)
{
    const Tables* ascii = AsciiTables();
    if (ascii == nullptr)
        return nullptr;

    static std::mutex mutex;
    static std::map<const CodePage*, PageTables> byPage;
    static std::vector<std::unique_ptr<Tables>> retired;

    const std::lock_guard lock(mutex);
    std::array<char32_t, 256> bytes = PageBytes(page);
    PageTables& entry = byPage[&page];
    if (entry.Data != nullptr && entry.Bytes == bytes)
        return entry.Data->data();
    if (entry.Data != nullptr)
        retired.push_back(std::move(entry.Data));

    auto tables = std::make_unique<Tables>(*ascii);
    if (LayoutAsExpected(*tables))
        PatchUpperHalf(*tables, page);
    entry.Bytes = bytes;
    entry.Data = std::move(tables);
    return entry.Data->data();
}

// ---- Errors ------------------------------------------------------------------------------------------

std::string Pcre2Message(int code)
{
    std::array<PCRE2_UCHAR, 256> buffer{};
    const int length = pcre2_get_error_message(code, buffer.data(), buffer.size());
    if (length < 0)
        return std::string("PCRE2 error ") + std::to_string(code);
    return std::string(reinterpret_cast<const char*>(buffer.data()), static_cast<std::size_t>(length));
}

// What a limit means for the expression; null for the other errors.
const char* LimitExplanation(int code) noexcept
{
    switch (code) {
    case PCRE2_ERROR_MATCHLIMIT:
        return "the expression backtracks too much";
    case PCRE2_ERROR_DEPTHLIMIT:
        return "the expression backtracks too deeply";
    case PCRE2_ERROR_HEAPLIMIT:
    case PCRE2_ERROR_NOMEMORY:
        return "the search needs too much memory";
    case PCRE2_ERROR_JIT_STACKLIMIT:
        return "the search needs too much stack";
    default:
        return nullptr;
    }
}

// ---- The r modifier ----------------------------------------------------------------------------------

constexpr unsigned char CyrLowerA = 0xE0; // а
constexpr unsigned char CyrLowerYa = 0xFF; // я
constexpr unsigned char CyrUpperA = 0xC0; // А
constexpr unsigned char CyrUpperYa = 0xDF; // Я

int HexValue(char c) noexcept
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// One item of a bracket class: a single byte (literal or \x escape), the range hyphen, or anything else
// (\d, [:alpha:], \Q...\E, ...) that cannot be a range end.
struct ClassItem {
    static constexpr int Other = -1;
    static constexpr int Hyphen = -2;
    std::string_view Text;
    int Byte;
};

// The escape at s[i] ('\\') inside a class: its length and the byte it stands for when it is one.
ClassItem ClassEscape(std::string_view s, std::size_t i)
{
    std::size_t end = i + 2;
    int byte = ClassItem::Other;
    if (end > s.size())
        return {s.substr(i), byte};
    const char kind = s[i + 1];
    if (kind == 'Q') {
        // Quoted text: every byte literal, a '-' in it no range.
        const std::size_t close = s.find("\\E", end);
        end = close == std::string_view::npos ? s.size() : close + 2;
    } else if (kind == 'c') {
        end = std::min(end + 1, s.size()); // \c] is a control character, not the class end
    } else if (end < s.size() && s[end] == '{' && std::strchr("xopPNg", kind) != nullptr) {
        const std::size_t close = s.find('}', end);
        end = close == std::string_view::npos ? s.size() : close + 1;
        if (kind == 'x' && close != std::string_view::npos) {
            int value = 0;
            bool valid = close > i + 3;
            for (std::size_t k = i + 3; k < close && valid; ++k) {
                const int digit = HexValue(s[k]);
                valid = digit >= 0 && (value = value * 16 + digit) < 256;
            }
            if (valid)
                byte = value;
        }
    } else if (kind == 'x') {
        int value = 0;
        while (end < s.size() && end < i + 4 && HexValue(s[end]) >= 0)
            value = value * 16 + HexValue(s[end++]);
        byte = value;
    } else if (kind == '\\' || kind == ']' || kind == '-' || kind == '[' || kind == '^') {
        byte = static_cast<unsigned char>(kind);
    }
    return {s.substr(i, end - i), byte};
}

// A POSIX class "[:name:]" (or "[.x.]", "[=x=]") starting at s[i]: its length, 0 when the '[' is literal.
// The same rule as PCRE2: the terminator must come before any ']'.
std::size_t PosixClassLength(std::string_view s, std::size_t i)
{
    if (i + 1 >= s.size() || std::strchr(":.=", s[i + 1]) == nullptr || s[i + 1] == '\0')
        return 0;
    const char terminator = s[i + 1];
    for (std::size_t k = i + 2; k + 1 < s.size(); ++k) {
        if (s[k] == '\\' && (s[k + 1] == ']' || s[k + 1] == '\\'))
            ++k;
        else if ((s[k] == '[' && s[k + 1] == terminator) || s[k] == ']')
            return 0;
        else if (s[k] == terminator && s[k + 1] == ']')
            return k + 2 - i;
    }
    return 0;
}

// The rewritten expression, and optionally for each of its bytes the offset in the original it came
// from, so that a compile error points into the text the user wrote.
class WidenedText {
public:
    WidenedText(std::string_view source, std::vector<std::size_t>* origin) : FSource(source), FOrigin(origin)
    {
        FText.reserve(source.size() + 16);
    }
    // A piece of the source (a view into it) taken over unchanged.
    void Copy(std::string_view piece)
    {
        const auto from = static_cast<std::size_t>(piece.data() - FSource.data());
        FText.append(piece);
        if (FOrigin != nullptr) {
            for (std::size_t k = 0; k < piece.size(); ++k)
                FOrigin->push_back(from + k);
        }
    }
    // New text standing for the source at offset at.
    void Insert(std::string_view text, std::size_t at)
    {
        FText.append(text);
        if (FOrigin != nullptr)
            FOrigin->insert(FOrigin->end(), text.size(), at);
    }
    [[nodiscard]] std::string_view Source() const noexcept { return FSource; }
    [[nodiscard]] std::string Take() { return std::move(FText); }

private:
    std::string_view FSource;
    std::vector<std::size_t>* FOrigin;
    std::string FText;
};

// Appends the class items with the Cyrillic ranges widened.
void AppendWidened(WidenedText& out, const std::vector<ClassItem>& items)
{
    for (std::size_t k = 0; k < items.size(); ++k) {
        const bool range = k + 2 < items.size() && items[k].Byte >= 0 && items[k + 1].Byte == ClassItem::Hyphen &&
                           items[k + 2].Byte >= 0;
        if (!range) {
            out.Copy(items[k].Text);
            continue;
        }
        const int first = items[k].Byte;
        const int last = items[k + 2].Byte;
        const auto rangeStart = static_cast<std::size_t>(items[k].Text.data() - out.Source().data());
        const std::size_t rangeEnd = rangeStart + items[k].Text.size() + items[k + 1].Text.size() +
                                     items[k + 2].Text.size();
        if (first == CyrLowerA && last == CyrUpperYa) {
            // Out of order for PCRE2: stands for both cases.
            out.Insert("\\xC0-\\xFF\\xA8\\xB8", rangeStart);
        } else {
            out.Copy(out.Source().substr(rangeStart, rangeEnd - rangeStart));
            if (first == CyrLowerA && last == CyrLowerYa)
                out.Insert("\\xB8", rangeEnd - 1);
            else if (first == CyrUpperA && last == CyrUpperYa)
                out.Insert("\\xA8", rangeEnd - 1);
        }
        k += 2;
    }
}

// Reads the class whose '[' is at s[i]; returns the index after it. An unterminated class is copied as it is.
std::size_t WidenClass(WidenedText& out, std::size_t i)
{
    const std::string_view s = out.Source();
    const std::size_t open = i;
    std::vector<ClassItem> items;
    ++i;
    if (i < s.size() && s[i] == '^')
        ++i;
    const std::size_t bodyStart = i;
    while (i < s.size()) {
        const char c = s[i];
        if (c == ']' && i > bodyStart) {
            out.Copy(s.substr(open, bodyStart - open));
            AppendWidened(out, items);
            out.Copy(s.substr(i, 1));
            return i + 1;
        }
        ClassItem item{s.substr(i, 1), static_cast<unsigned char>(c)};
        if (c == '\\') {
            item = ClassEscape(s, i);
        } else if (c == '-') {
            item.Byte = ClassItem::Hyphen;
        } else if (c == '[') {
            if (const std::size_t length = PosixClassLength(s, i); length > 0)
                item = {s.substr(i, length), ClassItem::Other};
        }
        items.push_back(item);
        i += item.Text.size();
    }
    out.Copy(s.substr(open));
    return s.size();
}

std::string Widen(std::string_view s, std::vector<std::size_t>* origin)
{
    WidenedText out(s, origin);
    std::size_t i = 0;
    while (i < s.size()) {
        std::size_t end = i + 1;
        if (s[i] == '[') {
            i = WidenClass(out, i);
            continue;
        }
        if (s[i] == '\\') {
            // An escaped '[' opens no class; \Q...\E is literal throughout.
            end = std::min(i + 2, s.size());
            if (end == i + 2 && s[i + 1] == 'Q') {
                const std::size_t close = s.find("\\E", end);
                end = close == std::string_view::npos ? s.size() : close + 2;
            }
        } else if (s.compare(i, 3, "(?#") == 0) {
            const std::size_t close = s.find(')', i);
            end = close == std::string_view::npos ? s.size() : close + 1;
        }
        out.Copy(s.substr(i, end - i));
        i = end;
    }
    return out.Take();
}

// ---- PCRE2 objects -----------------------------------------------------------------------------------

struct CodeFree {
    void operator()(pcre2_code* p) const noexcept { pcre2_code_free(p); }
};
struct MatchDataFree {
    void operator()(pcre2_match_data* p) const noexcept { pcre2_match_data_free(p); }
};
struct MatchContextFree {
    void operator()(pcre2_match_context* p) const noexcept { pcre2_match_context_free(p); }
};
struct CompileContextFree {
    void operator()(pcre2_compile_context* p) const noexcept { pcre2_compile_context_free(p); }
};
struct JitStackFree {
    void operator()(pcre2_jit_stack* p) const noexcept { pcre2_jit_stack_free(p); }
};

// The calling thread's JIT stack, made on first use; null (PCRE2 then uses its small default) when it
// cannot be made.
pcre2_jit_stack* ThreadJitStack(void* /*data*/)
{
    thread_local const std::unique_ptr<pcre2_jit_stack, JitStackFree> stack(
        pcre2_jit_stack_create(JitStackStart, JitStackMax, nullptr));
    return stack.get();
}

// The bytes a match of code can begin with; all of them when PCRE2 cannot tell, or when the expression
// can match the empty string (a longer match of it may then begin anywhere). tables: those the code was
// compiled with, or null for PCRE2's own.
std::array<std::uint64_t, 4> StartBytesOf(const pcre2_code* code, const uint8_t* tables)
{
    std::array<std::uint64_t, 4> all;
    all.fill(~std::uint64_t{0});
    uint32_t minLength = 0;
    uint32_t firstType = 0;
    if (pcre2_pattern_info(code, PCRE2_INFO_MINLENGTH, &minLength) != 0 || minLength == 0 ||
        pcre2_pattern_info(code, PCRE2_INFO_FIRSTCODETYPE, &firstType) != 0)
        return all;
    std::array<std::uint64_t, 4> bytes{};
    const auto add = [&bytes](uint32_t c) { bytes[(c >> 6) & 3] |= std::uint64_t{1} << (c & 63); };
    if (firstType == 1) {
        uint32_t first = 0;
        if (pcre2_pattern_info(code, PCRE2_INFO_FIRSTCODEUNIT, &first) != 0 || first > 255)
            return all;
        // The code unit may be caseless, also by an inline (?i): the other case is always taken as well.
        add(first);
        if (tables != nullptr)
            add(tables[FccOffset + first]);
        else if (first < 128 && std::isalpha(static_cast<int>(first)))
            add(first ^ 0x20);
        return bytes;
    }
    const uint8_t* bitmap = nullptr;
    if (firstType != 0 || pcre2_pattern_info(code, PCRE2_INFO_FIRSTBITMAP, &bitmap) != 0 || bitmap == nullptr)
        return all;
    for (uint32_t c = 0; c < 256; ++c)
        if ((bitmap[c >> 3] & (1u << (c & 7))) != 0)
            add(c);
    return bytes;
}

// What the expression's text says about where a match may look: the verbs (*COMMIT) and (*SKIP) make the
// first match depend on where the search began; ^ (outside a class's first place) and \G on where the
// input or the search begins. \K only moves the reported start of a match; the attempt that found it
// began where the engine says (pcre2_get_startchar). Read from the text, so a quoted or escaped use
// counts too.
struct StartDependence {
    bool Verbs = false;
    bool InputStart = false;
    bool SearchStart = false;
};

StartDependence StartDependenceOf(std::string_view s) noexcept
{
    StartDependence d;
    for (std::size_t i = 0; i < s.size(); ++i) {
        // (*PRUNE) and (*THEN) end one attempt only; (*COMMIT) ends the search, (*SKIP) skips start positions.
        if (s.compare(i, 8, "(*COMMIT") == 0 || s.compare(i, 6, "(*SKIP") == 0)
            d.Verbs = true;
        if (s.compare(i, 2, "\\G") == 0)
            d.SearchStart = true;
        if (s[i] == '^' && !(i > 0 && s[i - 1] == '[' && !(i > 1 && s[i - 2] == '\\')))
            d.InputStart = true;
    }
    return d;
}

} // namespace

std::string WidenCyrillicRanges(const std::string& expression)
{
    return Widen(expression, nullptr);
}

struct TRegExpr::Compiled {
    std::unique_ptr<pcre2_code, CodeFree> Code;
    std::unique_ptr<pcre2_match_data, MatchDataFree> MatchData;
    std::unique_ptr<pcre2_match_context, MatchContextFree> MatchContext;
    bool Jit = false;
    std::array<std::uint64_t, 4> StartBytes{};
    int LookBehind = -1;
    bool SearchStartMatters = true;
    // The code page whose tables the code uses: another active page means compiling again.
    const CodePage* Page = nullptr;
};

TRegExpr::TRegExpr() = default;
TRegExpr::~TRegExpr() = default;

void TRegExpr::Invalidate() noexcept
{
    FCompiled.reset();
    FMemoSerial = 0;
}

void TRegExpr::SetExpression(const std::string& expression)
{
    if (expression == FExpression)
        return;
    FExpression = expression;
    Invalidate();
}

// Setting the same value again keeps the compiled code.
void TRegExpr::SetModifier(bool& field, bool value)
{
    if (field == value)
        return;
    field = value;
    Invalidate();
}

void TRegExpr::SetInputString(const std::string& input)
{
    FOwnedInput = input;
    FInput = FOwnedInput;
    FInputSerial = 0;
}

void TRegExpr::SetInputView(std::string_view input) noexcept
{
    SetInputView(input, 0);
}

void TRegExpr::SetInputView(std::string_view input, std::uint64_t serial) noexcept
{
    FInput = input;
    FInputSerial = serial;
}

void TRegExpr::CompileNow()
{
    if (FExpression.empty())
        throw ERegExpr(MsgEmptyExpression, 0, 0);
    const CodePage& page = CodePage::Active();
    if (FCompiled != nullptr && FCompiled->Page == &page) {
        FCompiledSerial = CodePage::ActiveSerial();
        return;
    }
    FCompiled.reset();

    std::unique_ptr<pcre2_compile_context, CompileContextFree> context(pcre2_compile_context_create(nullptr));
    if (context == nullptr)
        throw std::bad_alloc();
    const uint8_t* tables = TablesFor(page);
    if (tables != nullptr)
        pcre2_set_character_tables(context.get(), tables);
    // Texts come from any system: CR LF, LF and CR all end a line for ^ and $ under m.
    pcre2_set_newline(context.get(), PCRE2_NEWLINE_ANYCRLF);

    // The offset limit lets a search try only the start positions of a window (ExecWithin).
    uint32_t options = PCRE2_NEVER_UTF | PCRE2_NEVER_UCP | PCRE2_USE_OFFSET_LIMIT;
    if (FModI)
        options |= PCRE2_CASELESS;
    if (!FModG)
        options |= PCRE2_UNGREEDY;
    if (FModX)
        options |= PCRE2_EXTENDED;
    if (FModS)
        options |= PCRE2_DOTALL;
    if (FModM)
        options |= PCRE2_MULTILINE;

    const std::string widened = FModR ? Widen(FExpression, nullptr) : std::string();
    const std::string& pattern = FModR ? widened : FExpression;

    int errorCode = 0;
    PCRE2_SIZE errorOffset = 0;
    ++FCompileCount;
    std::unique_ptr<pcre2_code, CodeFree> code(pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()),
                                                             pattern.size(), options, &errorCode, &errorOffset,
                                                             context.get()));
    if (code == nullptr) {
        // The offset counts in the text PCRE2 saw; the user wrote the expression before widening.
        std::size_t offset = errorOffset;
        if (FModR) {
            std::vector<std::size_t> origin;
            Widen(FExpression, &origin);
            offset = errorOffset < origin.size() ? origin[errorOffset] : FExpression.size();
        }
        const int position = static_cast<int>(offset) + 1;
        throw ERegExpr(FormatMsg(MsgCompileError, {FExpression, Pcre2Message(errorCode), std::to_string(position)}),
                       errorCode, position);
    }

    auto compiled = std::make_unique<Compiled>();
    compiled->Page = &page;
    FCompiledSerial = CodePage::ActiveSerial();
    compiled->MatchContext.reset(pcre2_match_context_create(nullptr));
    compiled->MatchData.reset(pcre2_match_data_create_from_pattern(code.get(), nullptr));
    if (compiled->MatchContext == nullptr || compiled->MatchData == nullptr)
        throw std::bad_alloc();
    pcre2_set_match_limit(compiled->MatchContext.get(), MatchLimit);
    pcre2_set_depth_limit(compiled->MatchContext.get(), DepthLimit);
    pcre2_set_heap_limit(compiled->MatchContext.get(), HeapLimitKiB);
    // No JIT (unsupported, or out of executable memory) leaves the interpreter, which gives the same matches.
    if (pcre2_jit_compile(code.get(), PCRE2_JIT_COMPLETE) == 0) {
        compiled->Jit = true;
        pcre2_jit_stack_assign(compiled->MatchContext.get(), ThreadJitStack, nullptr);
    }
    compiled->StartBytes = StartBytesOf(code.get(), tables);
    const StartDependence dependence = StartDependenceOf(FExpression);
    uint32_t lookBehind = 0;
    if (!dependence.Verbs && pcre2_pattern_info(code.get(), PCRE2_INFO_MAXLOOKBEHIND, &lookBehind) == 0)
        compiled->LookBehind = std::max(static_cast<int>(lookBehind),
                                        dependence.InputStart || dependence.SearchStart ? 1 : 0);
    compiled->SearchStartMatters = dependence.Verbs || dependence.SearchStart;
    FMemoSerial = 0;
    compiled->Code = std::move(code);
    FCompiled = std::move(compiled);
}

std::uint32_t TRegExpr::StepsPerPosition() const noexcept
{
    const std::uint64_t length = (FWorkLength != 0 ? FWorkLength : FInput.size()) + 1;
    return static_cast<std::uint32_t>(std::clamp<std::uint64_t>(WorkPerText / length, MinStepsPerPosition, MatchLimit));
}

bool TRegExpr::Search(std::size_t startOffset, std::uint32_t options)
{
    FMatchPos = -1;
    FMatchLen = -1;
    FMatchBegin = -1;
    // PCRE2 counts the steps afresh at each start position: the longer the text, the fewer each may take.
    pcre2_set_match_limit(FCompiled->MatchContext.get(), StepsPerPosition());
    ++FSearchCount;
    // PCRE2 gets the whole input, so lookbehind and \b see the bytes before the start.
    const auto* subject = reinterpret_cast<PCRE2_SPTR>(FInput.data() != nullptr ? FInput.data() : "");
    // The JIT entry skips the argument checks, which cost as much as a short search; it takes no
    // anchoring, for which pcre2_match runs the interpreter.
    const int rc = FCompiled->Jit && options == 0
                       ? pcre2_jit_match(FCompiled->Code.get(), subject, FInput.size(), startOffset, 0,
                                         FCompiled->MatchData.get(), FCompiled->MatchContext.get())
                       : pcre2_match(FCompiled->Code.get(), subject, FInput.size(), startOffset, options,
                                     FCompiled->MatchData.get(), FCompiled->MatchContext.get());
    if (rc == PCRE2_ERROR_NOMATCH)
        return false;
    if (rc < 0) {
        const std::string message = Pcre2Message(rc);
        const char* explanation = LimitExplanation(rc);
        throw ERegExpr(explanation != nullptr ? FormatMsg(MsgMatchLimit, {FExpression, message, explanation})
                                              : FormatMsg(MsgMatchError, {FExpression, message}),
                       rc, 0);
    }
    const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(FCompiled->MatchData.get());
    FMatchPos = static_cast<int>(ovector[0]) + 1;
    FMatchBegin = static_cast<int>(pcre2_get_startchar(FCompiled->MatchData.get())) + 1;
    // \K may move the start past the end; such a match counts as empty.
    FMatchLen = ovector[1] > ovector[0] ? static_cast<int>(ovector[1] - ovector[0]) : 0;
    return true;
}

const std::array<std::uint64_t, 4>& TRegExpr::StartBytes()
{
    Compile();
    return FCompiled->StartBytes;
}

int TRegExpr::LookBehind()
{
    Compile();
    return FCompiled->LookBehind;
}

bool TRegExpr::Exec()
{
    Compile();
    return Search(0);
}

bool TRegExpr::Exec(std::string_view input)
{
    SetInputView(input);
    return Exec();
}

bool TRegExpr::PositionInInput(int pos) noexcept
{
    if (pos >= 1 && static_cast<std::size_t>(pos) <= FInput.size() + 1)
        return true;
    FMatchPos = -1;
    FMatchLen = -1;
    return false;
}

bool TRegExpr::ExecPos(int pos)
{
    Compile();
    if (!PositionInInput(pos))
        return false;
    const auto start = static_cast<std::size_t>(pos) - 1;
    // A stop search goes on from each step of a scan over the same paragraph: a first match still ahead
    // is the answer again.
    if (FInputSerial != 0 && FInputSerial == FMemoSerial && FCompiledSerial == CodePage::ActiveSerial() &&
        start >= FMemoFrom && (FMemoPos < 0 || FMemoBegin >= start)) {
        FMatchPos = FMemoPos;
        FMatchLen = FMemoLen;
        FMatchBegin = FMemoPos < 0 ? -1 : static_cast<int>(FMemoBegin) + 1;
        FMemoFrom = start;
        return FMatchPos > 0;
    }
    const bool found = Search(start);
    if (FInputSerial != 0 && !FCompiled->SearchStartMatters) {
        FMemoSerial = FInputSerial;
        FMemoFrom = start;
        FMemoPos = FMatchPos;
        FMemoLen = FMatchLen;
        FMemoBegin = found ? static_cast<std::size_t>(FMatchBegin - 1) : 0;
    } else if (FInputSerial != 0) {
        ChargeAfresh(FInputSerial, FInput.size(), (found ? static_cast<std::size_t>(FMatchPos - 1 + FMatchLen) : FInput.size()) - start);
    }
    return found;
}

bool TRegExpr::ExecWithin(int pos, int lastStart)
{
    Compile();
    if (!PositionInInput(pos))
        return false;
    if (lastStart < pos) {
        FMatchPos = -1;
        FMatchLen = -1;
        FMatchBegin = -1;
        return false;
    }
    pcre2_match_context* context = FCompiled->MatchContext.get();
    pcre2_set_offset_limit(context, static_cast<PCRE2_SIZE>(lastStart) - 1);
    try {
        const bool found = Search(static_cast<std::size_t>(pos) - 1);
        pcre2_set_offset_limit(context, PCRE2_UNSET);
        return found;
    } catch (...) {
        pcre2_set_offset_limit(context, PCRE2_UNSET);
        throw;
    }
}

void TRegExpr::ChargeAfresh(std::uint64_t textSerial, std::size_t textLength, std::size_t bytes)
{
    if (textSerial != FAfreshSerial) {
        FAfreshSerial = textSerial;
        FAfreshBytes = 0;
    }
    FAfreshBytes += bytes;
    if (FAfreshBytes <= AfreshBytesPerText + AfreshBytesPerByte * textLength)
        return;
    FAfreshBytes = 0; // the next pass over the text starts its count anew
    throw ERegExpr(FormatMsg(MsgMatchLimit, {FExpression, Pcre2Message(PCRE2_ERROR_MATCHLIMIT),
                                             LimitExplanation(PCRE2_ERROR_MATCHLIMIT)}),
                   PCRE2_ERROR_MATCHLIMIT, 0);
}

bool TRegExpr::ExecAt(int pos)
{
    Compile();
    if (!PositionInInput(pos))
        return false;
    return Search(static_cast<std::size_t>(pos) - 1, PCRE2_ANCHORED);
}

bool TRegExpr::ExecNext()
{
    Compile();
    if (FMatchPos < 1)
        return false;
    const std::size_t start = static_cast<std::size_t>(FMatchPos - 1) + static_cast<std::size_t>(FMatchLen) +
                              (FMatchLen == 0 ? 1 : 0);
    if (start > FInput.size()) {
        FMatchPos = -1;
        FMatchLen = -1;
        return false;
    }
    return Search(start);
}

} // namespace Lexigraf
