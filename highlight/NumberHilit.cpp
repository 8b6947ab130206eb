// NumberHilit.cpp - the number highlighter's word test, its scan and the batched application of numbers.
#include "highlight/NumberHilit.h"

#include <algorithm>
#include <limits>

#include "editor/PlusNavigator.h"
#include "editor/ReriRizi.h"

namespace Lexigraf {

namespace {

// "No further run": beyond any offset a paragraph can have.
constexpr std::int32_t NoRun = std::numeric_limits<std::int32_t>::max();
// The scope a run with attributes but no context reports.
constexpr std::int16_t AttributesOnlyScope = -32768;

bool IsDecimal(char c) noexcept
{
    return c >= '0' && c <= '9';
}

bool IsHex(char c) noexcept
{
    return IsDecimal(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

bool All(std::string_view s, bool (*test)(char) noexcept) noexcept
{
    return std::all_of(s.begin(), s.end(), test);
}

} // namespace

TNumberHighlighter::TNumberHighlighter()
{
    FContextNum = 3000;
    FForeground = 255;
}

void TNumberHighlighter::SetCTypeHex(bool value)
{
    StoreAndReapply(FCTypeHex, value);
}

bool TNumberHighlighter::HilitAllowed(const DynInfo& run)
{
    std::int16_t scope = 0;
    if ((run.Style & StyleHasAttributes) != 0)
        scope = (run.Style & StyleContextRun) != 0 ? static_cast<std::int16_t>(run.ContextNum & 0xFFFF)
                                                   : AttributesOnlyScope;
    bool doHilit = scope == FScope || FPriority > 0;
    if (OnQueryHilit)
        OnQueryHilit(this, scope, doHilit);
    return doHilit;
}

bool TNumberHighlighter::IsNumberWord(std::string_view word) const noexcept
{
    if (word.empty())
        return false;
    if (word[0] == '$')
        return All(word.substr(1), IsHex);
    if (FCTypeHex && word.size() >= 2 && word[0] == '0' && word[1] == 'x')
        return All(word.substr(2), IsHex);
    return All(word, IsDecimal);
}

// The window is startNav..stopNav widened by a character on each side and out to whole words. A word is
// taken only when it lies inside one run in which numbers are allowed, and not when it begins right where
// such a run begins after one that forbids them with no separator in between: it then continues a word the
// other highlighting claimed.
void TNumberHighlighter::ScanKeywords(TPlusNavigator& startNav, TPlusNavigator& stopNav, int keywordBase)
{
    TParagraph& par = *startNav.Paragraph();
    const std::string& text = par.Text();
    const int len = par.ParLength();
    const int startOff = startNav.ParOffset();
    const int end = std::min(stopNav.ParOffset() + 1, len);
    const auto isSep = [this, &text](int i) { return FSeparators[static_cast<unsigned char>(text[i])]; };

    int pos = startOff > 0 ? startOff - 1 : 0;
    while (pos > 0 && !isSep(pos - 1))
        --pos;

    // The run in effect is the one before nextIndex: runs standing exactly at pos count.
    const TDynInfoArray& runs = par.GetRuns();
    int nextIndex = runs.UpperBound(pos);
    std::int32_t next = 0;
    bool allowed = false;
    const auto recompute = [&] {
        next = nextIndex < runs.Count() ? runs.OffsetAt(nextIndex) : NoRun;
        allowed = HilitAllowed(nextIndex > 0 ? runs.AttrAt(nextIndex - 1) : par.StartState());
    };
    const auto advance = [&] {
        ++nextIndex;
        recompute();
    };
    recompute();

    NumberQueue queue;
    bool flushed = false;
    bool done = false;
    while (!done) {
        while (pos < end && isSep(pos))
            ++pos;
        for (;;) {
            while (next <= pos && pos <= end)
                advance();
            if (!allowed) {
                while (pos < end && !allowed) {
                    pos = next;
                    if (next == NoRun)
                        break;
                    advance();
                }
                // The allowed run may begin inside a word the refused one claimed; a word that begins
                // after a separator is a word of its own.
                if (pos > 0 && pos < end && !isSep(pos - 1)) {
                    while (pos < end && !isSep(pos))
                        ++pos;
                }
                while (pos < end && isSep(pos))
                    ++pos;
            }
            if (!allowed || pos >= next) {
                if (pos < end)
                    continue;
                done = true;
            }
            break;
        }
        if (done || pos >= end)
            break;

        int e = pos + 1;
        while (e < len && !isSep(e))
            ++e;
        if (e <= next && IsNumberWord(std::string_view(text).substr(pos, e - pos))) {
            queue.Items[queue.Count++] = {pos, e};
            if (queue.Count == QueueCapacity) {
                // Every change lies at or before e <= next and goes in ahead of the next run.
                const int before = runs.Count();
                FlushNumbers(startNav, keywordBase, queue);
                nextIndex += runs.Count() - before;
                flushed = true;
            }
        }
        pos = e;
        if (pos >= end)
            break;
    }
    if (queue.Count > 0) {
        FlushNumbers(startNav, keywordBase, queue);
        flushed = true;
    }
    if (flushed)
        startNav.Editor()->InvalidateNavigators(startNav.Position() - startOff, startNav.ParIndex());
}

void TNumberHighlighter::FlushNumbers(TPlusNavigator& startNav, int keywordBase, NumberQueue& queue)
{
    TReriRizi* editor = startNav.Editor();
    EditorLoan startLoan(FWorkStart, editor);
    EditorLoan stopLoan(FWorkStop, editor);
    TPlusNavigator& a = FWorkStart;
    TPlusNavigator& b = FWorkStop;
    a.Assign(startNav);
    for (int i = 0; i < queue.Count; ++i) {
        const TPendingNumber& number = queue.Items[i];
        a.SetParOffset(number.NumStart);
        a.SkipRunsHere();
        const int level = RunLevel(a.CurrentAttr());
        if (level >= MaxLevel)
            continue;
        b.Assign(a);
        b.SetParOffset(a.ParOffset() + (number.NumEnd - number.NumStart));

        DynInfo r;
        a.CopyCurrentRun(r);
        r.Style = static_cast<std::uint8_t>(FStyle | StyleContextBits | (FAltFont ? Lexigraf::AltFont : 0));
        r.Background = FBackground;
        r.Foreground = FForeground;
        r.ContextNum = FContextNum;
        r.Cursor = 0;
        r.Level = static_cast<std::int8_t>(level + 1);
        r.CollapseStart = 0;
        r.Contexts[level + 1] = static_cast<std::int16_t>(keywordBase);
        const auto length = static_cast<std::int16_t>(b.Position() - a.Position());
        r.StartLen = length;
        r.StopLen = length;
        editor->ApplyRun(a, b, r, true, false);
    }
    queue.Count = 0;
}

} // namespace Lexigraf
