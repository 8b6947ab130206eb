// ForeignChars.cpp - keeping the characters without a code-page byte in step with the edits.
#include "app/ForeignChars.h"

namespace Lexigraf {

std::optional<char32_t> ForeignChars::At(std::int64_t position) const
{
    const auto found = FChars.find(position);
    if (found == FChars.end())
        return std::nullopt;
    return found->second;
}

std::vector<ForeignChar> ForeignChars::Within(std::int64_t position, std::int64_t length) const
{
    std::vector<ForeignChar> chars;
    // The range is half-open, and offsets come back relative to position; for example, a character
    // at 12 with position 10 gives offset 2.
    for (auto it = FChars.lower_bound(position); it != FChars.end() && it->first < position + length; ++it)
        chars.push_back({it->first - position, it->second});
    return chars;
}

void ForeignChars::FollowEdit(std::int64_t position, std::int64_t length, std::int64_t insertedLength,
                              const std::vector<ForeignChar>& inserted)
{
    if (!FChars.empty()) {
        // Every entry left after this lies before position, because the deleted range [position,
        // position+length) has just been removed.
        FChars.erase(FChars.lower_bound(position), FChars.lower_bound(position + length));
        const std::int64_t shift = insertedLength - length;
        if (shift != 0) {
            // Map keys can't be changed in place, so the later entries are taken out and put back
            // shifted. Example: 2 deleted and 5 inserted at 10 moves 15 to 18. Shifted keys all
            // land at or after position, so appending at end keeps the order.
            std::map<std::int64_t, char32_t> later;
            later.insert(FChars.lower_bound(position + length), FChars.end());
            FChars.erase(FChars.lower_bound(position + length), FChars.end());
            for (const auto& [at, c] : later)
                FChars.emplace_hint(FChars.end(), at + shift, c);
        }
    }
    // These are added after the shift so they are not moved again, and they replace any entry
    // already at the same position.
    for (const ForeignChar& c : inserted)
        FChars[position + c.Offset] = c.Char;
}

} // namespace Lexigraf
