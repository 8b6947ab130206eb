// NumberHilit.h - the number highlighter: marks decimal and hexadecimal numbers with one set of attributes.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "editor/DynInfo.h"
#include "highlight/ExtHilit.h"

namespace Lexigraf {

// A found number, offsets in the paragraph, end exclusive.
struct TPendingNumber {
    std::int32_t NumStart = 0;
    std::int32_t NumEnd = 0;
};

// Ends a chain: its lists stay empty and it hands nothing on. Whether numbers are marked inside runs
// other highlighting made is decided per run by Scope, Priority and OnQueryHilit.
class TNumberHighlighter : public TCustomExtHighlighter {
public:
    TNumberHighlighter();

    // Ignores Active and the sub-highlighter; scans startNav's paragraph only, up to stopNav's offset
    // taken as an offset in it.
    void ScanKeywords(TPlusNavigator& startNav, TPlusNavigator& stopNav, int keywordBase) override;
    // Whether a word is taken depends on the runs around it: the re-scan takes the whole paragraph.
    bool AdjustRange(TPlusNavigator& startNav, TPlusNavigator& stopNav, int keywordBase, int startStopBase) override;

    // Also accept "0x" followed by hexadecimal digits.
    [[nodiscard]] bool CTypeHex() const noexcept { return FCTypeHex; }
    void SetCTypeHex(bool value);

    // Whether numbers may be marked where run is in effect; OnQueryHilit has the last word.
    [[nodiscard]] bool HilitAllowed(const DynInfo& run);
    // word: the characters between two separators. "$" + hex digits, "0x" + hex digits (CTypeHex), or
    // decimal digits; the first form that the start fits decides.
    [[nodiscard]] bool IsNumberWord(std::string_view word) const noexcept;

    static constexpr int QueueCapacity = 16;

protected:
    struct NumberQueue {
        std::array<TPendingNumber, QueueCapacity> Items{};
        int Count = 0;
    };
    // Applies the queued numbers in order and empties the queue.
    void FlushNumbers(TPlusNavigator& startNav, int keywordBase, NumberQueue& queue);

private:
    bool FCTypeHex = false;
};

} // namespace Lexigraf
