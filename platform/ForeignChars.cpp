// ForeignChars.cpp - keeping the characters without a code-page byte in step with the edits.
#include "platform/ForeignChars.h"

#include <algorithm>

namespace Lexigraf {

std::vector<ForeignChar>::const_iterator ForeignChars::LowerBound(std::int64_t position) const noexcept
{
    // Binary search that relies on FChars staying sorted by Offset; it gives the first character
    // at or after position.
    return std::lower_bound(FChars.begin(), FChars.end(), position,
                            [](const ForeignChar& c, std::int64_t at) { return c.Offset < at; });
}

std::optional<char32_t> ForeignChars::At(std::int64_t position) const noexcept
{
    const auto found = LowerBound(position);
    if (found == FChars.end() || found->Offset != position)
        return std::nullopt;
    return found->Char;
}

std::span<const ForeignChar> ForeignChars::Span(std::int64_t position, std::int64_t length) const noexcept
{
    const auto first = LowerBound(position);
    // Half-open range: position 10, length 5 covers offsets 10 to 14, and a character at 15 is
    // left out.
    return {first, LowerBound(position + length)};
}

std::vector<ForeignChar> ForeignChars::Within(std::int64_t position, std::int64_t length) const
{
    std::vector<ForeignChar> chars;
    // Offsets are rebased, so a character at absolute 12 read with position 10 comes back with
    // offset 2.
    for (const ForeignChar& c : Span(position, length))
        chars.push_back({c.Offset - position, c.Char});
    return chars;
}

void ForeignChars::FollowEdit(std::int64_t position, std::int64_t length, std::int64_t insertedLength,
                              const std::vector<ForeignChar>& inserted)
{
    // The const iterators from LowerBound become mutable ones by their distance from the start,
    // before the array is changed.
    const auto first = FChars.begin() + (LowerBound(position) - FChars.cbegin());
    const auto last = FChars.begin() + (LowerBound(position + length) - FChars.cbegin());
    // Deleting 3 and inserting 5 moves every later character by +2; a shift of 0 leaves the loop
    // without touching anything.
    const std::int64_t shift = insertedLength - length;
    for (auto it = last; it != FChars.end() && shift != 0; ++it)
        it->Offset += shift;
    // The inserted ones take the place of the deleted ones, in order.
    std::vector<ForeignChar> placed;
    placed.reserve(inserted.size());
    for (const ForeignChar& c : inserted)
        placed.push_back({position + c.Offset, c.Char});
    // Sorting keeps the array in position order. Between the kept characters below position and
    // the shifted ones from position + insertedLength on, it stays sorted only while each inserted
    // offset lies in 0..insertedLength-1.
    std::sort(placed.begin(), placed.end(), [](const ForeignChar& a, const ForeignChar& b) { return a.Offset < b.Offset; });
    const auto at = FChars.erase(first, last);
    FChars.insert(at, placed.begin(), placed.end());
}

} // namespace Lexigraf
