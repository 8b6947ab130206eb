// DerivedFrom.h - what a pass's data derived from one of a highlighter's lists was made from, and the one
// comparison that tells whether it still holds.
#pragma once

#include <cstdint>

#include "platform/CodePage.h"
#include "platform/UpperCase.h"

namespace Lexigraf {

// The list's generation, the highlighter's separators, the editor's upper-case conversion and the code page.
// Each cache belongs to one list, and a list changes its generation with every change outside an update
// bracket.
struct DerivedFrom {
    std::uint64_t Generation = ~std::uint64_t{0};
    std::uint64_t SeparatorSerial = 0;
    TUpperFunc Upper = nullptr;
    std::uint32_t CodePageSerial = 0;
    TpmUpperCase CaseType = pmuAscii;

    friend bool operator==(const DerivedFrom&, const DerivedFrom&) = default;
};

template <typename List>
[[nodiscard]] DerivedFrom DerivedFromNow(const List& list, std::uint64_t separatorSerial,
                                         TpmUpperCase caseType) noexcept
{
    return {list.Generation(), separatorSerial, GetUpperFunc(caseType), CodePage::ActiveSerial(), caseType};
}

// The key a cache's data was derived under.
class DerivedKey {
public:
    // False while the data derived under the kept key holds now. Else true, and now is kept: the caller
    // derives its data again. Nothing holds while unsettled: a list inside an update bracket changes its
    // entries without a new generation.
    [[nodiscard]] bool Renew(const DerivedFrom& now, bool unsettled = false) noexcept
    {
        if (!unsettled && FKept == now)
            return false;
        FKept = now;
        ++FRenewals;
        return true;
    }
    // Counts the renewals, for data derived in turn from the cache's own.
    [[nodiscard]] std::uint64_t Renewals() const noexcept { return FRenewals; }

private:
    DerivedFrom FKept;
    std::uint64_t FRenewals = 0;
};

} // namespace Lexigraf
