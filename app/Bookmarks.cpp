// Bookmarks.cpp - setting, clearing and listing the numbered bookmarks.
#include "app/Bookmarks.h"

namespace Lexigraf {

// The number must lie in 0 to Count-1, since it indexes FPars unchecked. Setting par on a slot
// that holds par clears it to None; any other value, None included, is replaced by par.
void Bookmarks::Toggle(int number, int par) noexcept
{
    int& slot = FPars[static_cast<std::size_t>(number)];
    slot = slot == par ? None : par;
}

void Bookmarks::Follow(const EditSpan& span) noexcept
{
    for (int& par : FPars) {
        // A bookmark is left alone when it is unset, lies before the edit, or sits on FirstPar
        // while the edit starts after offset 0, so the first character is untouched.
        if (par == None || par < span.FirstPar || (par == span.FirstPar && span.FirstOffset > 0))
            continue;
        const bool survives = par > span.LastPar || (par == span.LastPar && span.LastOffset == 0);
        // Example: deleting from paragraph 3 offset 0 to paragraph 5 offset 2 and inserting 1 line
        // end moves a bookmark on 6 to 6+1-2=5; bookmarks on 3, 4 and 5 go to 3.
        par = survives ? par + span.LineEnds - (span.LastPar - span.FirstPar) : span.FirstPar;
    }
}

std::vector<int> Bookmarks::On(int par) const
{
    std::vector<int> numbers;
    for (int number = 0; number < Count; ++number)
        if (FPars[static_cast<std::size_t>(number)] == par)
            numbers.push_back(number);
    return numbers;
}

} // namespace Lexigraf
