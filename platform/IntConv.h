// IntConv.h - the platform's text-to-integer conversion.
#pragma once

#include <cstdint>
#include <string_view>

namespace Lexigraf {

// An optional sign and decimal digits within the signed 32-bit range; anything else raises
// EConvertError "'<text>' is not a valid integer value".
[[nodiscard]] std::int32_t StrToInt(std::string_view text);

} // namespace Lexigraf
