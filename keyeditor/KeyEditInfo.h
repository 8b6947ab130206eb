// KeyEditInfo.h - the keyword editor's working-copy record of one entry.
#pragma once

#include <cstdint>

#include "keywords/KeyInfo.h"

namespace Lexigraf {

// The attribute head both entry kinds lead with, plus what the editor carries besides the entry's text.
struct TKeyEditInfo : KeyInfo {
    std::uint8_t Flags = 0; // start-stop keys only: ParEnd, EndAtDelimiter, Collapsible, ContinueAtEscape
    std::uint8_t EscapeChar = 0; // start-stop keys only; 0 for none
    std::int32_t Scope = 0;
    std::int32_t Priority = 0;

    friend bool operator==(const TKeyEditInfo&, const TKeyEditInfo&) = default;
};

// A new entry: context number 1, no colours, everything else zero.
[[nodiscard]] inline TKeyEditInfo NewKeyEditInfo() noexcept
{
    TKeyEditInfo info;
    info.ContextNum = 1;
    info.Background = clDefault;
    info.Foreground = clDefault;
    return info;
}

// The working copy of an entry: its attribute head and what the record carries besides.
[[nodiscard]] inline TKeyEditInfo KeyEditInfoOf(const KeyInfo& head, std::uint8_t flags, std::int32_t scope,
                                                std::int32_t priority, std::uint8_t escapeChar = 0) noexcept
{
    TKeyEditInfo info;
    static_cast<KeyInfo&>(info) = head;
    info.Flags = flags;
    info.Scope = scope;
    info.Priority = priority;
    info.EscapeChar = escapeChar;
    return info;
}

// The positional dependency as a choice of four: none, first word, first non-blank, start of paragraph.
[[nodiscard]] inline int PosIndexOf(std::uint8_t options) noexcept
{
    if ((options & StartOfPar) != 0)
        return 3;
    if ((options & FirstNonBlank) != 0)
        return 2;
    return (options & FirstWordOfPar) != 0 ? 1 : 0;
}

// Keeps match case and whole words, clears the rest, then sets the bit of the chosen index (none for 0).
inline void SetPosIndex(std::uint8_t& options, int index) noexcept
{
    options &= MatchCase | WholeWords;
    if (index == 1)
        options |= FirstWordOfPar;
    else if (index == 2)
        options |= FirstNonBlank;
    else if (index == 3)
        options |= StartOfPar;
}

} // namespace Lexigraf
