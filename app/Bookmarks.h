// Bookmarks.h - the ten numbered bookmarks of an editor view, each on one paragraph.
#pragma once

#include <array>
#include <vector>

namespace Lexigraf {

// Where an edit falls, before it is applied: it deletes from offset FirstOffset of paragraph FirstPar to
// offset LastOffset of paragraph LastPar, and its inserted text holds LineEnds paragraph ends.
struct EditSpan {
    int FirstPar = 0;
    int FirstOffset = 0;
    int LastPar = 0;
    int LastOffset = 0;
    int LineEnds = 0;
};

class Bookmarks {
public:
    static constexpr int Count = 10;

    Bookmarks() { FPars.fill(None); }

    // The paragraph of bookmark number, or -1 when it is not set.
    [[nodiscard]] int Par(int number) const noexcept { return FPars[static_cast<std::size_t>(number)]; }
    // Sets bookmark number on par, or clears it when it is on par already.
    void Toggle(int number, int par) noexcept;
    void Clear() noexcept { FPars.fill(None); }
    // The numbers of the bookmarks on par, lowest first.
    [[nodiscard]] std::vector<int> On(int par) const;

    // A bookmark goes with the first character of its paragraph: it stays when the edit starts after that
    // character, moves by the paragraphs added and removed when the edit starts at or before it and the
    // character survives, and goes to the edit's first paragraph when the character is deleted.
    void Follow(const EditSpan& span) noexcept;

private:
    static constexpr int None = -1;
    std::array<int, Count> FPars{};
};

} // namespace Lexigraf
