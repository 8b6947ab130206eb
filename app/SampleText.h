// SampleText.h - the text the main window's editor starts with.
#pragma once

#include <string_view>

namespace Lexigraf {

// Lines end with LF; the text is 8-bit in the active code page, as every list and editor text is.
[[nodiscard]] std::string_view SampleText() noexcept;

} // namespace Lexigraf
