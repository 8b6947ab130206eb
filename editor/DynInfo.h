// DynInfo.h - the run record: the attributes in effect from an offset of a paragraph to the next run.
#pragma once

#include <cstddef>
#include <cstdint>

#include "keywords/KeyInfo.h"

namespace Lexigraf {

// Level stays <= 15: a context opens only while the level in effect is below 15.
inline constexpr int MaxLevel = 15;
inline constexpr int ContextSlots = 16;

// Style bits above the entry's own style bits.
inline constexpr std::uint8_t StyleContextRun = 0x40;
inline constexpr std::uint8_t StyleHasAttributes = 0x80;
inline constexpr std::uint8_t StyleContextBits = StyleContextRun | StyleHasAttributes;

// CollapseStart bit 0: this run opens a collapsible stretch.
inline constexpr std::uint8_t CollapseOpens = 1;

// Context identifiers: a keyword match is base + index (0 or more); a start-stop stretch is
// (base + index) - 0x8000 in 16 bits, so bit 15 is set and the low 15 bits are base + index.
[[nodiscard]] constexpr std::int16_t KeywordContextId(int base, int index) noexcept
{
    return static_cast<std::int16_t>(base + index);
}
[[nodiscard]] constexpr std::int16_t StartStopContextId(int base, int index) noexcept
{
    return static_cast<std::int16_t>(static_cast<std::uint16_t>((base + index - 0x8000) & 0xFFFF));
}

// The decoders: whether an identifier names a start-stop stretch, and the entry it names counted from base.
[[nodiscard]] constexpr bool IsStartStopId(std::int16_t id) noexcept
{
    return id < 0;
}
[[nodiscard]] constexpr int StartStopIndex(std::int16_t id, int base) noexcept
{
    return (id & 0x7FFF) - base;
}
[[nodiscard]] constexpr int KeywordIndex(std::int16_t id, int base) noexcept
{
    return id - base;
}

// An entry with this priority applies in any context: a keyword even inside another match, a start key
// inside any stretch.
inline constexpr std::int32_t TopPriority = 0x7FFF;

// The acceptance rule, for an entry of either list (anything with Scope and Priority) where the run in effect
// gives this enclosing priority and context number. A keyword is admitted with top priority, with scope 0
// under a lower enclosing priority, or where its scope is the context number.
template <typename Entry>
[[nodiscard]] constexpr bool AdmitsKeyword(const Entry& entry, std::int16_t enclosing, std::int16_t context) noexcept
{
    return entry.Priority == TopPriority || (entry.Scope == 0 && enclosing < entry.Priority) ||
           entry.Scope == context;
}
// A start key likewise, except that scope 0 names the plain text: a run with attributes (attributes) of
// context number 0 does not admit it by its scope.
template <typename Entry>
[[nodiscard]] constexpr bool AdmitsStart(const Entry& entry, std::int32_t enclosing, std::int32_t context,
                                         bool attributes) noexcept
{
    return entry.Priority == TopPriority || (entry.Scope == 0 && enclosing < entry.Priority) ||
           (entry.Scope == context && (entry.Scope != 0 || !attributes));
}
// Wherever either rule admits an entry of the later scope and priority, it admits one of the earlier too.
[[nodiscard]] constexpr bool AdmittedWherever(std::int32_t earlierScope, std::int32_t earlierPriority,
                                              std::int32_t laterScope, std::int32_t laterPriority) noexcept
{
    if (earlierPriority == TopPriority)
        return true;
    if (laterPriority == TopPriority)
        return false;
    return earlierScope == laterScope && (earlierScope != 0 || earlierPriority >= laterPriority);
}

struct DynInfo {
    std::int32_t Offset = 0; // offset in the paragraph where the run begins; set when the run is inserted
    std::uint8_t Style = 0;  // entry style bits 0-5, StyleContextRun, StyleHasAttributes
    std::int8_t Level = -1;  // index in Contexts of the innermost open context; -1 when none
    std::uint8_t CollapseDepth = 0;
    std::uint8_t CollapseStart = 0;
    TColor Background = 0;
    TColor Foreground = 0;
    std::int32_t ContextNum = 0;
    std::int16_t Cursor = 0;
    std::int16_t Contexts[ContextSlots] = {};
    std::int16_t StartLen = 0; // reach of the key that opened the run
    std::int16_t StopLen = 0;  // length of the stop key that closes the stretch
};

// The attribute part of a run is everything after Offset up to StopLen; the bytes after it are padding.
inline constexpr std::size_t RunAttrBegin = offsetof(DynInfo, Style);
inline constexpr std::size_t RunAttrEnd = offsetof(DynInfo, StopLen) + sizeof(std::int16_t);

// The run accessors of the editor: what a highlighter reads of a run without caring who made it.
[[nodiscard]] constexpr int RunLevel(const DynInfo& r) noexcept
{
    return (r.Style & StyleContextBits) == StyleContextBits ? r.Level : -1;
}
[[nodiscard]] constexpr std::int32_t RunContext(const DynInfo& r) noexcept
{
    return (r.Style & StyleHasAttributes) != 0 ? r.ContextNum : 0;
}
[[nodiscard]] constexpr int RunCollapseDepth(const DynInfo& r) noexcept
{
    return (r.Style & StyleHasAttributes) != 0 ? r.CollapseDepth : 0;
}

// Equal in every field but Offset; Contexts beyond Level do not count. A paragraph's start state flows
// into the next paragraph while it differs in this sense, so an edit leaves the same runs as a fresh scan.
[[nodiscard]] bool SameRun(const DynInfo& a, const DynInfo& b) noexcept;

} // namespace Lexigraf
