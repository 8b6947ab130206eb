// LineSplit.h - finding the line ends of a text: CR LF, lone CR and lone LF.
#pragma once

#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Lexigraf {

// The first CR or LF from p on, or end. Sixteen bytes at a time where the processor has the registers: a
// text's lines are most of its cost to load.
inline const char* FindLineEnd(const char* p, const char* end) noexcept
{
#if defined(__SSE2__)
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    for (; end - p >= 16; p += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const auto mask = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf))));
        if (mask != 0)
            return p + __builtin_ctz(mask);
    }
#endif
    while (p < end && *p != '\r' && *p != '\n')
        ++p;
    return p;
}

// Where the line after a line that ends at lineEnd begins, in a text that ends at end: past its CR LF, CR or
// LF; end for the text's last line.
inline const char* NextLineStart(const char* lineEnd, const char* end) noexcept
{
    return lineEnd < end ? lineEnd + (lineEnd[0] == '\r' && lineEnd + 1 < end && lineEnd[1] == '\n' ? 2 : 1) : lineEnd;
}

// Splits at CR LF, lone CR and lone LF; n line ends give n + 1 lines.
template <typename F>
void ForEachLine(std::string_view text, F&& f)
{
    const char* const end = text.data() + text.size();
    const char* start = text.data();
    for (const char* at = FindLineEnd(start, end); at < end; at = FindLineEnd(start, end)) {
        f(std::string_view(start, static_cast<std::size_t>(at - start)));
        start = NextLineStart(at, end);
    }
    f(std::string_view(start, static_cast<std::size_t>(end - start)));
}

} // namespace Lexigraf
