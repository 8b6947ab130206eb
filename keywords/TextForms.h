// TextForms.h - the comma-field reader and line splitting shared by the lists' text forms.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace Lexigraf {

// Reads one decimal field from cursor up to the next ',' (or the end of the NUL-terminated line) and moves
// cursor past it and its ','. An empty or non-numeric field raises EConvertError naming the field's text.
[[nodiscard]] std::int32_t ReadIntField(const char*& cursor);

// Where a "name=fields" line splits: the first '=' from the second character on; npos when none.
[[nodiscard]] std::size_t FindNameEnd(std::string_view line, std::size_t from = 1) noexcept;

// A start-stop entry's name "start|stop" split at the first '|'; a text without '|' is the start key as a
// whole.
void SplitStartStopName(const std::string& name, std::string& startKey, std::string& stopKey);

} // namespace Lexigraf
