// ForeignChars.h - characters the code page has no byte for: the text holds "?" in their place (which is
// what highlighting matches), the window and the output show the characters themselves.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace Lexigraf {

struct ForeignChar {
    std::int64_t Offset; // from the start of the edit's inserted text, or absolute in ForeignChars
    char32_t Char;
};

// Absolute positions of the text (a paragraph end counts as one), moved along by every edit. Kept in
// position order in one array: a text read from a file brings them all at once, in order.
class ForeignChars {
public:
    [[nodiscard]] bool Empty() const noexcept { return FChars.empty(); }
    void Clear() noexcept { FChars.clear(); }
    [[nodiscard]] std::optional<char32_t> At(std::int64_t position) const noexcept;
    // Those in position..position+length, with offsets from position.
    [[nodiscard]] std::vector<ForeignChar> Within(std::int64_t position, std::int64_t length) const;
    // All of them, in position order.
    [[nodiscard]] std::span<const ForeignChar> All() const noexcept { return FChars; }
    // Those in position..position+length, with absolute offsets.
    [[nodiscard]] std::span<const ForeignChar> Span(std::int64_t position, std::int64_t length) const noexcept;
    // An edit deleted length positions at position and inserted insertedLength, holding inserted (offsets from
    // position): the deleted ones go, later ones move.
    void FollowEdit(std::int64_t position, std::int64_t length, std::int64_t insertedLength,
                    const std::vector<ForeignChar>& inserted);
    // Adds a character after every one held so far (a position past the last).
    void Append(std::int64_t position, char32_t c) { FChars.push_back({position, c}); }

private:
    [[nodiscard]] std::vector<ForeignChar>::const_iterator LowerBound(std::int64_t position) const noexcept;

    std::vector<ForeignChar> FChars;
};

} // namespace Lexigraf
