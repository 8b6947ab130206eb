// CursorNames.h - the standard mouse-pointer names the editor offers, and their identifiers.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace Lexigraf {

struct TCursorName {
    std::string_view Name;
    std::int16_t Id;
};

// crDefault (0), crArrow (-2) ... crSizeAll (-22), in the order a pointer box lists them.
[[nodiscard]] std::span<const TCursorName> StandardCursors() noexcept;
// Calls proc with every standard pointer name in order.
void GetCursorValues(const std::function<void(const std::string&)>& proc);
// Nothing for an identifier or a name outside the table (-1, say).
[[nodiscard]] std::optional<std::string_view> CursorToIdent(std::int16_t cursor) noexcept;
[[nodiscard]] std::optional<std::int16_t> IdentToCursor(std::string_view name) noexcept;

} // namespace Lexigraf
