// ForeignChars.h - characters typed that the code page has no byte for: the text holds "?" in their place
// (which is what highlighting matches), the view shows and copies the characters themselves.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace Lexigraf {

struct ForeignChar {
    std::int64_t Offset; // from the start of the edit's inserted text, or absolute in ForeignChars
    char32_t Char;
};

// Absolute positions, moved along by every edit the view makes.
class ForeignChars {
public:
    [[nodiscard]] bool Empty() const noexcept { return FChars.empty(); }
    void Clear() noexcept { FChars.clear(); }
    [[nodiscard]] std::optional<char32_t> At(std::int64_t position) const;
    // Those in position..position+length, with offsets from position.
    [[nodiscard]] std::vector<ForeignChar> Within(std::int64_t position, std::int64_t length) const;
    // An edit deleted length positions at position and inserted insertedLength, holding inserted (offsets from
    // position): the deleted ones go, later ones move.
    void FollowEdit(std::int64_t position, std::int64_t length, std::int64_t insertedLength,
                    const std::vector<ForeignChar>& inserted);

private:
    std::map<std::int64_t, char32_t> FChars;
};

} // namespace Lexigraf
