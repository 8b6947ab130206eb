// Statistics.h - the summary figures of measured times, shared by lexigraf-cli bench and the benchmarks.
#pragma once

#include <vector>

namespace Lexigraf {

// Nearest rank: the smallest value that at least fraction of the values do not exceed; 0 without values.
[[nodiscard]] double Percentile(std::vector<double> values, double fraction);

} // namespace Lexigraf
