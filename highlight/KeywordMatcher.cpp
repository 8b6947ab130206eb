// KeywordMatcher.cpp - multi-pattern keyword search.
#include "highlight/KeywordMatcher.h"

#include <algorithm>

#include "keywords/KeywordList.h"

namespace Lexigraf {

namespace {

constexpr std::uint32_t OutputFlag = 0x80000000u;
constexpr std::uint32_t RowMask = 0x7FFFFFFFu;

[[nodiscard]] constexpr std::uint64_t PackHit(int entry, int start) noexcept
{
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(entry)) << 32) | static_cast<std::uint32_t>(start);
}

} // namespace

void KeywordMatcher::Automaton::Build(const std::vector<std::string_view>& patterns, const std::vector<int>& entries)
{
    // Only the bytes that occur in some pattern get a class of their own; every other byte is class 0
    // and leads back to the root. That keeps the rows short enough for the hot states to stay in cache.
    FClasses.fill(0);
    std::uint32_t classCount = 1;
    for (std::string_view pattern : patterns)
        for (char c : pattern) {
            auto& cls = FClasses[static_cast<unsigned char>(c)];
            if (cls == 0)
                cls = static_cast<std::uint16_t>(classCount++);
        }
    FClassCount = classCount;
    const std::uint32_t width = classCount;

    // The trie: goto[state * width + class], -1 when absent.
    std::vector<std::int32_t> trie(width, -1);
    std::vector<std::vector<std::uint32_t>> own(1);
    FDepth.assign(1, 0);
    FMaxLen = 0;
    for (std::size_t k = 0; k < patterns.size(); ++k) {
        std::uint32_t state = 0;
        for (char c : patterns[k]) {
            const std::size_t slot = state * width + FClasses[static_cast<unsigned char>(c)];
            if (trie[slot] < 0) {
                const auto added = static_cast<std::uint32_t>(own.size());
                trie[slot] = static_cast<std::int32_t>(added);
                trie.resize((added + 1) * width, -1);
                own.emplace_back();
                FDepth.push_back(FDepth[state] + 1);
            }
            state = static_cast<std::uint32_t>(trie[slot]);
        }
        own[state].push_back(static_cast<std::uint32_t>(entries[k]));
        FMaxLen = std::max(FMaxLen, static_cast<int>(patterns[k].size()));
    }

    // Breadth-first: a state's failure state is shallower, so its row is complete when the state is reached.
    const std::size_t stateCount = own.size();
    std::vector<std::uint32_t> next(stateCount * width, 0);
    std::vector<std::uint32_t> fail(stateCount, 0);
    std::vector<std::uint32_t> order;
    order.reserve(stateCount);
    FDictLink.assign(stateCount, -1);
    for (std::uint32_t c = 0; c < width; ++c)
        if (trie[c] >= 0) {
            next[c] = static_cast<std::uint32_t>(trie[c]);
            order.push_back(next[c]);
        }
    for (std::size_t q = 0; q < order.size(); ++q) {
        const std::uint32_t state = order[q];
        const std::size_t failRow = fail[state] * width;
        for (std::uint32_t c = 0; c < width; ++c) {
            const std::int32_t child = trie[state * width + c];
            if (child < 0) {
                next[state * width + c] = next[failRow + c];
                continue;
            }
            const std::uint32_t f = next[failRow + c];
            fail[child] = f;
            FDictLink[child] = own[f].empty() ? FDictLink[f] : static_cast<std::int32_t>(f);
            next[state * width + c] = static_cast<std::uint32_t>(child);
            order.push_back(static_cast<std::uint32_t>(child));
        }
    }

    // Rows hold the target's row offset, so the scan loop needs no multiply.
    FDelta.resize(stateCount * width);
    for (std::size_t i = 0; i < next.size(); ++i) {
        const std::uint32_t target = next[i];
        const bool outputs = !own[target].empty() || FDictLink[target] >= 0;
        FDelta[i] = static_cast<std::uint32_t>(target * width) | (outputs ? OutputFlag : 0);
    }
    FOutBegin.assign(stateCount + 1, 0);
    FOutputs.clear();
    for (std::size_t s = 0; s < stateCount; ++s) {
        FOutBegin[s] = static_cast<std::uint32_t>(FOutputs.size());
        FOutputs.insert(FOutputs.end(), own[s].begin(), own[s].end());
    }
    FOutBegin[stateCount] = static_cast<std::uint32_t>(FOutputs.size());
}

void KeywordMatcher::Automaton::Emit(std::uint32_t row, int end, int e, std::vector<std::uint64_t>& raw) const
{
    // Along the suffix chain the depth falls, so the start only grows: stop at the first start beyond e.
    for (auto state = static_cast<std::int32_t>(row / FClassCount); state >= 0; state = FDictLink[state]) {
        const int start = end - static_cast<int>(FDepth[state]);
        if (start > e)
            return;
        for (std::uint32_t k = FOutBegin[state]; k < FOutBegin[state + 1]; ++k)
            raw.push_back(PackHit(static_cast<int>(FOutputs[k]), start));
    }
}

void KeywordMatcher::Automaton::Scan(const char* text, int base, int from, int to, int s, int e,
                                     std::vector<std::uint64_t>& raw) const
{
    const std::uint32_t* delta = FDelta.data();
    const std::uint16_t* classes = FClasses.data();
    std::uint32_t row = 0;
    for (int i = from; i < to; ++i) {
        const std::uint32_t v = delta[row + classes[static_cast<unsigned char>(text[i])]];
        row = v & RowMask;
        if ((v & OutputFlag) != 0 && base + i + 1 >= s)
            Emit(row, base + i + 1, e, raw);
    }
}

void KeywordMatcher::Build(const TKeywordList& list)
{
    const int count = list.GetCount();
    std::vector<std::string_view> exact;
    std::vector<std::string_view> upper;
    std::vector<int> exactEntries;
    std::vector<int> upperEntries;
    FLength.assign(count, 0);
    for (int i = 0; i < count; ++i) {
        const TKeyInfoLen& entry = *list.KeyList()[i];
        // A KeyLen of 0 would never let a search move on; a KeyLen that disagrees with MatchKey only
        // happens inside an update bracket or as another highlighter's mark.
        if (entry.KeyLen <= 0 || entry.KeyLen != static_cast<std::int32_t>(entry.MatchKey.size()))
            continue;
        FLength[i] = entry.KeyLen;
        if ((entry.Options & MatchCase) != 0) {
            exact.push_back(entry.MatchKey);
            exactEntries.push_back(i);
        } else {
            upper.push_back(entry.MatchKey);
            upperEntries.push_back(i);
        }
    }
    FExact.Build(exact, exactEntries);
    FUpper.Build(upper, upperEntries);
    FList = &list;
    FGeneration = list.Generation();
    FCount = count;
    FBuilt = true;
}

bool KeywordMatcher::UpToDate(const TKeywordList& list) const noexcept
{
    return FBuilt && FList == &list && !list.Updating() && FGeneration == list.Generation() &&
           FCount == list.GetCount();
}

const std::vector<KeywordHit>& KeywordMatcher::Find(const TKeywordList& list, std::string_view text,
                                                    const char* upper, const KeywordWindow& window,
                                                    const std::array<bool, 256>& separators)
{
    FRaw.clear();
    FHits.clear();
    if (window.Lead >= window.End)
        return FHits;
    // Every candidate starts at or after S - KeyLen and ends no later than E + KeyLen.
    if (!FExact.Empty()) {
        const int from = std::max(window.Lead, window.S - FExact.MaxLen());
        const int to = std::min(window.End, window.E + FExact.MaxLen());
        FExact.Scan(text.data(), 0, from, to, window.S, window.E, FRaw);
    }
    if (!FUpper.Empty() && upper != nullptr) {
        const int from = std::max(window.Lead, window.S - FUpper.MaxLen());
        const int to = std::min(window.End, window.E + FUpper.MaxLen());
        FUpper.Scan(upper, window.Lead, from - window.Lead, to - window.Lead, window.S, window.E, FRaw);
    }
    std::sort(FRaw.begin(), FRaw.end());

    int entry = -1;
    int length = 0;
    bool skipped = false;
    bool wholeWords = false;
    int resume = 0;
    for (std::uint64_t hit : FRaw) {
        const auto index = static_cast<int>(hit >> 32);
        const auto start = static_cast<int>(static_cast<std::uint32_t>(hit));
        if (index != entry) {
            const TKeyInfoLen& ent = *list.KeyList()[index];
            entry = index;
            length = FLength[index];
            skipped = ent.ContextNum == 0;
            wholeWords = (ent.Options & WholeWords) != 0;
            resume = start;
        }
        // The per-entry search resumes KeyLen characters after each occurrence, accepted or not.
        if (skipped || start < resume)
            continue;
        resume = start + length;
        if (wholeWords) {
            const bool begins = start == window.Lead || separators[static_cast<unsigned char>(text[start - 1])];
            const bool ends =
                start + length == window.End || separators[static_cast<unsigned char>(text[start + length])];
            if (!begins || !ends)
                continue;
        }
        FHits.push_back({index, start, length});
    }
    return FHits;
}

} // namespace Lexigraf
