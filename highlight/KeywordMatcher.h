// KeywordMatcher.h - finds the occurrences of every keyword of a list in one pass over a paragraph window.
#pragma once

#include <cstdint>

namespace Lexigraf {

class TKeywordList;

class KeywordMatcher {
public:
    void Build(const TKeywordList& list);
    [[nodiscard]] bool UpToDate(const TKeywordList& list) const noexcept;

private:
    std::uint64_t FGeneration = 0;
    bool FBuilt = false;
};

} // namespace Lexigraf
