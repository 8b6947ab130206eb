// RunLook.h - what a run looks like, whatever shows it: the window's view and the command line's html and
// ansi output each map this answer to their medium.
#pragma once

#include <cstdint>

#include "editor/DynInfo.h"
#include "keywords/KeyInfo.h"

namespace Lexigraf {

// The colour value that leaves the medium's own colour.
inline constexpr TColor NoColour = -1;

struct RunLook {
    std::uint8_t FontStyle = 0; // fsBold | fsItalic | fsUnderline | fsStrikeOut
    bool AltFont = false;
    // Shown in the medium's own selection colours; Foreground and Background are then NoColour.
    bool Highlight = false;
    TColor Foreground = NoColour;
    TColor Background = NoColour;

    [[nodiscard]] constexpr bool Plain() const noexcept
    {
        return FontStyle == 0 && !AltFont && !Highlight && Foreground == NoColour && Background == NoColour;
    }
};

// -1, clNone and the platform's system colours (top byte set) leave the medium's own colour.
[[nodiscard]] constexpr bool IsShownColour(TColor colour) noexcept
{
    return colour >= 0 && colour <= 0xFFFFFF;
}

// A run without attributes looks plain; two colours of 0 mean none.
[[nodiscard]] constexpr RunLook LookOfRun(const DynInfo& r) noexcept
{
    RunLook look;
    if ((r.Style & StyleHasAttributes) == 0)
        return look;
    look.FontStyle = static_cast<std::uint8_t>(r.Style & (fsBold | fsItalic | fsUnderline | fsStrikeOut));
    look.AltFont = (r.Style & AltFont) != 0;
    look.Highlight = (r.Style & Highlight) != 0;
    if (!look.Highlight && (r.Foreground != 0 || r.Background != 0)) {
        look.Foreground = IsShownColour(r.Foreground) ? r.Foreground : NoColour;
        look.Background = IsShownColour(r.Background) ? r.Background : NoColour;
    }
    return look;
}

} // namespace Lexigraf
