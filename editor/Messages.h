// Messages.h - the editor model's own error messages, word for word.
#pragma once

namespace Lexigraf::Msg {

inline constexpr const char* InternalReriRiziError = "Internal ReriRizi error";

} // namespace Lexigraf::Msg
