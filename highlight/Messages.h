// Messages.h - the highlighters' own error messages, word for word.
#pragma once

namespace Lexigraf::Msg {

inline constexpr const char* CircularReferences = "Circular highlighting references";

} // namespace Lexigraf::Msg
