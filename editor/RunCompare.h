// RunCompare.h - compares the highlighting state of two editors: the check behind "an edit leaves the
// same runs as a fresh scan".
#pragma once

#include <optional>
#include <string>

#include "editor/DynInfo.h"

namespace Lexigraf {

class TReriRizi;

// Scans both editors completely, then compares paragraph count, texts, start states and every run
// (Offset and SameRun). Returns a one-line description of the first difference, or nothing.
[[nodiscard]] std::optional<std::string> FirstRunDifference(TReriRizi& actual, TReriRizi& expected);

// Scans the editor completely; names the first paragraph where two runs share an Offset, or nothing.
// The first of two such runs would cover no character.
[[nodiscard]] std::optional<std::string> FirstSharedOffset(TReriRizi& editor);

// "Offset=3 Style=193 Level=0 ... Contexts=[-32768] StartLen=1 StopLen=0"; Contexts up to Level.
[[nodiscard]] std::string DescribeRun(const DynInfo& r);

} // namespace Lexigraf
