// NumberHilit.cpp - the number highlighter's word test, its scan and the batched application of numbers.
#include "highlight/NumberHilit.h"

#include <algorithm>
#include <limits>
#include <string>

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

namespace {

// The words of one paragraph and the runs they lie in, walked from left to right.
class NumberWordWalk {
public:
    NumberWordWalk(TNumberHighlighter& owner, const TParagraph& par, const SeparatorSet& separators, int end)
        : FOwner(owner), FPar(par), FText(par.Text()), FRuns(par.GetRuns()), FSeparators(separators),
          FLen(par.ParLength()), FEnd(end)
    {
    }

    [[nodiscard]] bool IsSep(int i) const noexcept { return FSeparators[static_cast<unsigned char>(FText[i])]; }
    [[nodiscard]] int WordStartAtOrBefore(int pos) const noexcept
    {
        while (pos > 0 && !IsSep(pos - 1))
            --pos;
        return pos;
    }
    [[nodiscard]] int WordEnd(int pos) const noexcept
    {
        int e = pos + 1;
        while (e < FLen && !IsSep(e))
            ++e;
        return e;
    }
    // Where the run after the one in effect begins.
    [[nodiscard]] std::int32_t NextRun() const noexcept { return FNext; }

    // The run in effect at pos is the one before the first run beyond it: runs standing exactly at pos count.
    void StartAt(int pos)
    {
        FNextIndex = FRuns.UpperBound(pos);
        Recompute();
    }
    // Runs were inserted ahead of the run after the one in effect.
    void RunsInsertedBefore(int count) noexcept { FNextIndex += count; }

    // The first word at or after pos that begins in a run allowing numbers, and not where such a run begins
    // inside a word a refusing run claimed; FEnd or beyond when there is none.
    int NextAllowedWordStart(int pos)
    {
        pos = SkipSeparators(pos);
        for (;;) {
            while (FNext <= pos && pos <= FEnd)
                Advance();
            if (!FAllowed)
                pos = FirstWordOfNextAllowedRun(pos);
            // Landing beyond the run in effect means another run decides about this word.
            if (FAllowed && pos < FNext)
                return pos;
            if (pos >= FEnd)
                return pos;
        }
    }

private:
    int SkipSeparators(int pos) const noexcept
    {
        while (pos < FEnd && IsSep(pos))
            ++pos;
        return pos;
    }
    int FirstWordOfNextAllowedRun(int pos)
    {
        while (pos < FEnd && !FAllowed) {
            pos = FNext;
            if (FNext == NoRun)
                break;
            Advance();
        }
        // A word that begins after a separator is a word of its own; one that does not continues a word
        // the refused run claimed.
        if (pos > 0 && pos < FEnd && !IsSep(pos - 1))
            while (pos < FEnd && !IsSep(pos))
                ++pos;
        return SkipSeparators(pos);
    }
    void Advance()
    {
        ++FNextIndex;
        Recompute();
    }
    void Recompute()
    {
        FNext = FNextIndex < FRuns.Count() ? FRuns.OffsetAt(FNextIndex) : NoRun;
        FAllowed = FOwner.HilitAllowed(FNextIndex > 0 ? FRuns.AttrAt(FNextIndex - 1) : FPar.StartState());
    }

    TNumberHighlighter& FOwner;
    const TParagraph& FPar;
    const std::string_view FText;
    const TDynInfoArray& FRuns;
    const SeparatorSet& FSeparators;
    const int FLen;
    const int FEnd;
    int FNextIndex = 0;
    std::int32_t FNext = 0;
    bool FAllowed = false;
};

} // namespace

// The window is startNav..stopNav widened by a character on each side and out to whole words. A word is
// taken only when it lies inside one run in which numbers are allowed, and not when it begins right where
// such a run begins after one that forbids them with no separator in between: it then continues a word the
// other highlighting claimed.
void TNumberHighlighter::ScanKeywords(TPlusNavigator& startNav, TPlusNavigator& stopNav, int keywordBase)
{
    TParagraph& par = *startNav.Paragraph();
    const std::string_view text = par.Text();
    const int startOff = startNav.ParOffset();
    const int end = std::min(stopNav.ParOffset() + 1, par.ParLength());
    NumberWordWalk walk(*this, par, FSeparators, end);

    const int first = walk.WordStartAtOrBefore(startOff > 0 ? startOff - 1 : 0);
    walk.StartAt(first);
    NumberQueue queue;
    bool flushed = false;
    for (int pos = walk.NextAllowedWordStart(first); pos < end;) {
        const int e = walk.WordEnd(pos);
        // The word must end inside the run it begins in.
        if (e <= walk.NextRun() && IsNumberWord(text.substr(pos, e - pos))) {
            queue.Items[queue.Count++] = {pos, e};
            if (queue.Count == QueueCapacity) {
                // Every change lies at or before e <= the next run and goes in ahead of it.
                const int before = par.GetRuns().Count();
                FlushNumbers(startNav, keywordBase, queue);
                walk.RunsInsertedBefore(par.GetRuns().Count() - before);
                flushed = true;
            }
        }
        if (e >= end)
            break;
        pos = walk.NextAllowedWordStart(e);
    }
    if (queue.Count > 0) {
        FlushNumbers(startNav, keywordBase, queue);
        flushed = true;
    }
    if (flushed)
        startNav.Editor()->InvalidateNavigators(startNav.Position() - startOff, startNav.ParIndex());
}

bool TNumberHighlighter::AdjustRange(TPlusNavigator& startNav, TPlusNavigator& stopNav, int /*keywordBase*/,
                                     int /*startStopBase*/)
{
    return WidenToParagraphs(startNav, stopNav);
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
