// StretchEscape.h - the escape rule of start-stop stretches, which every stop search follows.
#pragma once

#include <string_view>

#include "keywords/StartStopKeyList.h"

namespace Lexigraf {

// Inside a stretch of an entry with an EscapeChar, an escape takes the next character with it: that
// character can neither begin the stop key nor be the delimiter. Escapes count from where the stretch's own
// text begins in its paragraph (after the start key's reach, after a stretch nested in it, or at the paragraph
// start) and never across a paragraph end; so a character is taken exactly when an odd number of escapes
// stand right before it within that text. An escape as the last character takes the paragraph end, which
// means nothing unless the entry has ParEnd and ContinueAtEscape: then the stretch carries on into the next
// paragraph instead of closing there.
//
// Offsets are bytes of the paragraph as typed, whatever MatchCase says; the paragraph end is offset size().
class StretchEscape {
public:
    // textStart: where the stretch's own text begins in text (clamped to the paragraph).
    StretchEscape(std::string_view text, int textStart, unsigned char escape) noexcept
        : FText(text), FTextStart(textStart < static_cast<int>(text.size()) ? textStart : static_cast<int>(text.size())),
          FEscape(escape)
    {
    }

    [[nodiscard]] bool Active() const noexcept { return FEscape != 0; }
    [[nodiscard]] bool TakesParEnd() const noexcept { return Takes(static_cast<int>(FText.size())); }

    // Whether an escape takes the character at pos (pos == size(): the paragraph end). Nothing is taken
    // beyond the paragraph end; the text is never read past it.
    [[nodiscard]] bool Takes(int pos) const noexcept
    {
        if (FEscape == 0 || pos > static_cast<int>(FText.size()))
            return false;
        bool taken = false;
        for (int q = pos - 1; q >= FTextStart && static_cast<unsigned char>(FText[static_cast<std::size_t>(q)]) == FEscape;
             --q)
            taken = !taken;
        return taken;
    }

    // Asks Takes walking on from the last position asked, so that positions asked in order cost the text
    // walked over once; a position before the last one is counted afresh.
    class Cursor {
    public:
        Cursor(const StretchEscape& rule, int pos) noexcept : FRule(rule), FPos(pos), FTaken(rule.Takes(pos)) {}
        [[nodiscard]] bool TakenAt(int pos) noexcept
        {
            if (FRule.FEscape == 0)
                return false;
            if (pos < FPos) {
                FPos = pos;
                FTaken = FRule.Takes(pos);
            }
            for (; FPos < pos; ++FPos)
                FTaken = !FTaken && FPos >= FRule.FTextStart && FPos < static_cast<int>(FRule.FText.size()) &&
                         static_cast<unsigned char>(FRule.FText[static_cast<std::size_t>(FPos)]) == FRule.FEscape;
            return FTaken;
        }

    private:
        const StretchEscape& FRule;
        int FPos;
        bool FTaken;
    };

private:
    std::string_view FText;
    int FTextStart;
    unsigned char FEscape;
};

// Whether a stretch of ent that reached the end of its paragraph, where ParEnd would close it, carries on
// into the next paragraph instead: ContinueAtEscape, and an escape takes the paragraph end.
[[nodiscard]] inline bool CarriesPastParEnd(const StartStopInfo& ent, const StretchEscape& rule) noexcept
{
    return (ent.Flags & ContinueAtEscape) != 0 && rule.TakesParEnd();
}

} // namespace Lexigraf
