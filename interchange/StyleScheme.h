// StyleScheme.h - a GtkSourceView style scheme: the look of each style id ("def:comment", "c:preprocessor").
#pragma once

#include <map>
#include <optional>
#include <string>

#include "keywords/KeyInfo.h"

namespace Lexigraf {

struct SchemeStyle {
    TColor Foreground = clNone;
    TColor Background = clNone;
    std::uint8_t Style = 0; // fsBold, fsItalic, fsUnderline, fsStrikeOut
};

class StyleScheme {
public:
    // Raises EXmlError for an unreadable or malformed file.
    [[nodiscard]] static StyleScheme FromFile(const std::string& fileName);
    // Our own table for the def: styles, for a system without the "classic" scheme.
    [[nodiscard]] static StyleScheme BuiltIn();

    // The look of the id when the scheme names it (its use-style followed).
    [[nodiscard]] std::optional<SchemeStyle> Find(const std::string& id) const;
    [[nodiscard]] const std::string& Name() const noexcept { return FName; }

private:
    struct Entry {
        SchemeStyle Look;
        std::string UseStyle;
    };
    std::map<std::string, Entry> FStyles;
    std::string FName;
};

// "#RRGGBB" or "#RGB" as a colour value (red in the lowest byte); clNone for anything else.
[[nodiscard]] TColor ColorFromHash(const std::string& text);

} // namespace Lexigraf
