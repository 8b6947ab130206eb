// Statistics.cpp - nearest-rank percentiles.
#include "output/Statistics.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace Lexigraf {

// Nearest rank: with four values and fraction 0.5, rank is ceil(2.0) = 2 and index 1, the second
// smallest.
double Percentile(std::vector<double> values, double fraction)
{
    if (values.empty())
        return 0;
    const auto rank = static_cast<std::size_t>(std::ceil(fraction * static_cast<double>(values.size())));
    // The clamp turns rank 0 (fraction 0) into the smallest value and a rank past the size into
    // the largest.
    const std::size_t index = std::clamp<std::size_t>(rank, 1, values.size()) - 1;
    // Only the element at index is put in its sorted place; the parameter is this function's own
    // vector.
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(index), values.end());
    return values[index];
}

} // namespace Lexigraf
