// StyleScheme.cpp - reads a GtkSourceView style scheme, and our own table for the def: styles.
#include "interchange/StyleScheme.h"

#include <cctype>

#include "interchange/XmlDocument.h"

namespace Lexigraf {

TColor ColorFromHash(const std::string& text)
{
    // Only text starting with '#' is read as a colour; anything else gives clNone.
    if (text.empty() || text[0] != '#')
        return clNone;
    std::string hex = text.substr(1);
    // The short form doubles each digit, so "#1A3" becomes "11AA33" before the length check.
    if (hex.size() == 3)
        hex = {hex[0], hex[0], hex[1], hex[1], hex[2], hex[2]};
    if (hex.size() != 6)
        return clNone;
    for (const char c : hex)
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return clNone;
    // Every character was checked as a hex digit above, so stoul reads the whole six-digit text.
    const unsigned long value = std::stoul(hex, nullptr, 16);
    // Swaps the outer bytes so red lands in the lowest byte: "#1A2B3C" gives 0x3C2B1A.
    return static_cast<TColor>(((value >> 16) & 0xFF) | (value & 0xFF00) | ((value & 0xFF) << 16));
}

StyleScheme StyleScheme::FromFile(const std::string& fileName)
{
    const XmlDocument doc(fileName);
    StyleScheme scheme;
    scheme.FName = AttrOr(doc.Root(), "id", fileName);
    // Named colours from the <color> elements; a style's foreground or background may name one of
    // these instead of giving a hex value.
    std::map<std::string, TColor> palette;
    for (const XmlNode color : Children(doc.Root(), "color"))
        palette[AttrOr(color, "name", "")] = ColorFromHash(AttrOr(color, "value", ""));
    const auto colorOf = [&](const std::optional<std::string>& value) {
        if (!value)
            return clNone;
        const auto it = palette.find(*value);
        // A palette name wins; otherwise the value is read as a hex colour, and an unknown name
        // gives clNone.
        return it != palette.end() ? it->second : ColorFromHash(*value);
    };
    const auto on = [](XmlNode node, const char* name) {
        const std::string value = AttrOr(node, name, "false");
        // A scheme may give underline as "single" or "double"; either of these, or "true", sets
        // the flag.
        return value == "true" || value == "single" || value == "double";
    };
    for (const XmlNode style : Children(doc.Root(), "style")) {
        Entry entry;
        entry.Look.Foreground = colorOf(Attr(style, "foreground"));
        entry.Look.Background = colorOf(Attr(style, "background"));
        entry.Look.Style = static_cast<std::uint8_t>((on(style, "bold") ? fsBold : 0) |
                                                     (on(style, "italic") ? fsItalic : 0) |
                                                     (on(style, "underline") ? fsUnderline : 0) |
                                                     (on(style, "strikethrough") ? fsStrikeOut : 0));
        entry.UseStyle = AttrOr(style, "use-style", "");
        // A later style with the same name replaces an earlier one.
        scheme.FStyles[AttrOr(style, "name", "")] = entry;
    }
    return scheme;
}

StyleScheme StyleScheme::BuiltIn()
{
    StyleScheme scheme;
    scheme.FName = "built-in";
    const auto add = [&](const char* id, const char* fg, std::uint8_t style) {
        scheme.FStyles[id] = Entry{SchemeStyle{ColorFromHash(fg), clNone, style}, ""};
    };
    add("def:comment", "#0000FF", 0);
    add("def:shebang", "#6A5ACD", fsBold);
    add("def:doc-comment-element", "#0000FF", fsBold);
    add("def:constant", "#FF00FF", 0);
    add("def:special-char", "#6A5ACD", 0);
    add("def:special-constant", "#6A5ACD", 0);
    add("def:identifier", "#008A8C", 0);
    add("def:statement", "#A52A2A", fsBold);
    add("def:type", "#2E8B57", fsBold);
    add("def:preprocessor", "#A020F0", 0);
    add("def:error", "#FF0000", fsBold);
    add("def:note", "#0000FF", fsBold);
    add("def:net-address", "#0000FF", fsUnderline);
    add("def:heading", "#A52A2A", fsBold);
    // An empty colour text makes ColorFromHash return clNone, so these two entries set only the
    // font style.
    add("def:emphasis", "", fsItalic);
    add("def:strong-emphasis", "", fsBold);
    return scheme;
}

std::optional<SchemeStyle> StyleScheme::Find(const std::string& id) const
{
    std::string current = id;
    // Follows use-style links at most 16 times, so a cycle or an overlong chain yields nullopt
    // instead of looping; a link to an id the scheme lacks also yields nullopt.
    for (int hops = 0; hops < 16; ++hops) {
        const auto it = FStyles.find(current);
        if (it == FStyles.end())
            return std::nullopt;
        if (it->second.UseStyle.empty())
            return it->second.Look;
        current = it->second.UseStyle;
    }
    return std::nullopt;
}

} // namespace Lexigraf
