// KeywordMatcher.cpp - multi-pattern keyword search.
#include "highlight/KeywordMatcher.h"

#include <algorithm>

#include "keywords/KeywordList.h"

namespace Lexigraf {

namespace {

// Entry goes in the high 32 bits and start in the low 32, so sorting packed hits orders them by
// entry, then offset; for example, entry 3 at start 10 packs to (3 << 32) | 10.
[[nodiscard]] constexpr std::uint64_t PackHit(int entry, int start) noexcept
{
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(entry)) << 32) | static_cast<std::uint32_t>(start);
}

// 2^15 serves two roles: a table of at most this many states has ranks up to 0x7FFF, and bit 15 of
// a 16-bit cell holds the output flag.
constexpr std::uint32_t NarrowStates = 0x8000;

} // namespace

// The trie of the patterns, states numbered in insertion order.
struct KeywordMatcher::Automaton::Trie {
    // Bytes that occur in some pattern get classes 1.., in order of first appearance; the rest share 0.
    std::array<std::uint32_t, 256> ClassOf{};
    // Class 0 plus one class per distinct pattern byte; for patterns "ab" and "ba", a gets 1, b
    // gets 2 and Width is 3.
    std::uint32_t Width = 1;
    // Row-major: Child[state * Width + class], -1 when absent.
    std::vector<std::int32_t> Child;
    // Its size is the state count; identical patterns from different entries end at the same state
    // and each adds its index here.
    std::vector<std::vector<std::uint32_t>> Own; // entries whose pattern ends at the state
    // The length of the state's prefix, so an occurrence ending at end begins at end - Depth.
    std::vector<std::uint32_t> Depth;
    // Stays 0 when there are no patterns, which makes Empty() true and lets Find skip the
    // automaton.
    int MaxLen = 0;

    [[nodiscard]] std::size_t StateCount() const noexcept { return Own.size(); }
};

// The full transition function and the suffix links, found breadth-first.
struct KeywordMatcher::Automaton::Links {
    std::vector<std::uint32_t> Next;  // [state * Width + class], insertion numbering
    std::vector<std::int32_t> Dict;   // nearest proper suffix state with own outputs, -1 when none
    std::vector<std::uint32_t> Order; // states in breadth-first order
    std::vector<std::uint32_t> Rank;  // inverse of Order: the final number of each state
};

// The order is required: suffix links need the finished trie, and packing and outputs both use the
// breadth-first Rank from the links.
void KeywordMatcher::Automaton::Build(const std::vector<std::string_view>& patterns, const std::vector<int>& entries)
{
    const Trie trie = InsertPatterns(patterns, entries);
    const Links links = LinkSuffixes(trie);
    FMaxLen = trie.MaxLen;
    PackTransitions(trie, links);
    StoreOutputs(trie, links);
}

KeywordMatcher::Automaton::Trie KeywordMatcher::Automaton::InsertPatterns(const std::vector<std::string_view>& patterns,
                                                                          const std::vector<int>& entries)
{
    Trie trie;
    // All classes are assigned before any state exists, so Width is fixed before the rows of Child
    // are laid out.
    for (std::string_view pattern : patterns)
        for (char c : pattern) {
            auto& cls = trie.ClassOf[static_cast<unsigned char>(c)];
            if (cls == 0)
                cls = trie.Width++;
        }
    const std::uint32_t width = trie.Width;
    // The root's row.
    trie.Child.assign(width, -1);
    trie.Own.resize(1);
    trie.Depth.assign(1, 0);
    for (std::size_t k = 0; k < patterns.size(); ++k) {
        std::uint32_t state = 0;
        for (char c : patterns[k]) {
            const std::size_t slot = state * width + trie.ClassOf[static_cast<unsigned char>(c)];
            if (trie.Child[slot] < 0) {
                // A new state is appended along with one more row of absent children, and its
                // depth is its parent's depth plus one.
                const auto added = static_cast<std::uint32_t>(trie.Own.size());
                trie.Child[slot] = static_cast<std::int32_t>(added);
                trie.Child.resize((added + 1) * width, -1);
                trie.Own.emplace_back();
                trie.Depth.push_back(trie.Depth[state] + 1);
            }
            state = static_cast<std::uint32_t>(trie.Child[slot]);
        }
        // Only the state where the whole pattern ends records the entry.
        trie.Own[state].push_back(static_cast<std::uint32_t>(entries[k]));
        trie.MaxLen = std::max(trie.MaxLen, static_cast<int>(patterns[k].size()));
    }
    return trie;
}

// Breadth-first: a state's failure state is shallower, so its row is complete when the state is reached.
KeywordMatcher::Automaton::Links KeywordMatcher::Automaton::LinkSuffixes(const Trie& trie)
{
    const std::size_t stateCount = trie.StateCount();
    const std::uint32_t width = trie.Width;
    Links links;
    links.Next.assign(stateCount * width, 0);
    links.Dict.assign(stateCount, -1);
    std::vector<std::uint32_t> fail(stateCount, 0);
    links.Order.assign(1, 0);
    links.Order.reserve(stateCount);
    // Order doubles as the breadth-first queue and grows as children are pushed.
    for (std::size_t q = 0; q < links.Order.size(); ++q) {
        const std::uint32_t state = links.Order[q];
        // fail[state] was set when state's parent was processed, which was earlier.
        const std::size_t failRow = fail[state] * width;
        for (std::uint32_t c = 0; c < width; ++c) {
            const std::int32_t child = trie.Child[state * width + c];
            if (child < 0) {
                // A missing child copies the failure state's transition; that row is already
                // complete because the failure state is shallower. The root loops back to itself.
                links.Next[state * width + c] = state == 0 ? 0 : links.Next[failRow + c];
                continue;
            }
            // A child's failure state is its parent's failure state followed by c; children of the
            // root fail to the root.
            const std::uint32_t f = state == 0 ? 0 : links.Next[failRow + c];
            fail[child] = f;
            // The child's dictionary link is f if f ends a pattern, otherwise f's own link, so it
            // skips suffixes that have no outputs.
            links.Dict[child] = trie.Own[f].empty() ? links.Dict[f] : static_cast<std::int32_t>(f);
            links.Next[state * width + c] = static_cast<std::uint32_t>(child);
            links.Order.push_back(static_cast<std::uint32_t>(child));
        }
    }
    links.Rank.resize(stateCount);
    for (std::size_t k = 0; k < stateCount; ++k)
        links.Rank[links.Order[k]] = static_cast<std::uint32_t>(k);
    return links;
}

void KeywordMatcher::Automaton::PackTransitions(const Trie& trie, const Links& links)
{
    const std::size_t stateCount = trie.StateCount();
    const std::uint32_t width = trie.Width;
    const auto states = static_cast<std::uint32_t>(stateCount);
    // The class times the state count, so cell [class][rank] sits at FColumn[byte] + rank; with 10
    // states, a byte of class 2 starts at 20.
    for (int b = 0; b < 256; ++b)
        FColumn[b] = trie.ClassOf[b] * states;

    // The narrow table holds up to 0x8000 states, whose ranks fit below the flag bit; the wide
    // table uses bit 31 as the flag instead.
    const bool narrow = states <= NarrowStates;
    const std::uint32_t flag = narrow ? NarrowStates : 0x80000000u;
    FNarrow.clear();
    FWide.clear();
    std::vector<std::uint32_t> cells(stateCount * width);
    for (std::size_t s = 0; s < stateCount; ++s)
        for (std::uint32_t c = 0; c < width; ++c) {
            const std::uint32_t target = links.Next[s * width + c];
            // The flag is set when the target ends a pattern itself or through some suffix on its
            // dictionary chain.
            const bool outputs = !trie.Own[target].empty() || links.Dict[target] >= 0;
            cells[c * states + links.Rank[s]] = links.Rank[target] | (outputs ? flag : 0);
        }
    if (narrow)
        FNarrow.assign(cells.begin(), cells.end());
    else
        FWide = std::move(cells);
}

void KeywordMatcher::Automaton::StoreOutputs(const Trie& trie, const Links& links)
{
    const std::size_t stateCount = trie.StateCount();
    // States are stored by rank, and FOutBegin[k]..FOutBegin[k + 1] spans state k's own entries.
    FDepth.assign(stateCount, 0);
    FDictLink.assign(stateCount, -1);
    FOutBegin.assign(stateCount + 1, 0);
    FOutputs.clear();
    for (std::size_t k = 0; k < stateCount; ++k) {
        const std::uint32_t old = links.Order[k];
        FDepth[k] = trie.Depth[old];
        FDictLink[k] = links.Dict[old] < 0 ? -1 : static_cast<std::int32_t>(links.Rank[links.Dict[old]]);
        FOutBegin[k] = static_cast<std::uint32_t>(FOutputs.size());
        FOutputs.insert(FOutputs.end(), trie.Own[old].begin(), trie.Own[old].end());
    }
    FOutBegin[stateCount] = static_cast<std::uint32_t>(FOutputs.size());
}

// Records (offset << 32 | state) for every character after which a pattern ends. The record is written
// at every character and kept only when the flag is set: no branch the text could make unpredictable.
template <typename Cell>
std::size_t KeywordMatcher::Automaton::Mark(const Cell* delta, const char* text, int from, int to,
                                            std::uint64_t* marks) const noexcept
{
    // The flag is bit 15 of a 16-bit cell and bit 31 of a 32-bit cell, and stateMask keeps the
    // bits below it.
    constexpr unsigned flagShift = sizeof(Cell) * 8 - 1;
    constexpr std::uint32_t stateMask = (std::uint32_t{1} << flagShift) - 1;
    // Matching starts at the root at from, so an occurrence that starts before from is not seen;
    // Find widens from by MaxLen for this reason.
    std::uint32_t state = 0;
    std::size_t count = 0;
    for (int i = from; i < to; ++i) {
        const std::uint32_t cell = delta[FColumn[static_cast<unsigned char>(text[i])] + state];
        state = cell & stateMask;
        // marks[count] is overwritten until a flagged cell advances count by one, so marks needs
        // room for to - from records, and Scan provides it.
        marks[count] = (static_cast<std::uint64_t>(i) << 32) | state;
        count += cell >> flagShift;
    }
    return count;
}

// The walk starts at state itself, whose own list may be empty, and then follows the dictionary
// links.
void KeywordMatcher::Automaton::Emit(std::uint32_t state, int end, int e, std::vector<std::uint64_t>& raw) const
{
    // Along the suffix chain the depth falls, so the start only grows: stop at the first start beyond e.
    for (auto s = static_cast<std::int32_t>(state); s >= 0; s = FDictLink[s]) {
        // For example, end 12 and depth 5 give start 7, which is dropped when e is 6.
        const int start = end - static_cast<int>(FDepth[s]);
        if (start > e)
            return;
        for (std::uint32_t k = FOutBegin[s]; k < FOutBegin[s + 1]; ++k)
            raw.push_back(PackHit(static_cast<int>(FOutputs[k]), start));
    }
}

void KeywordMatcher::Automaton::Scan(const char* text, int base, int from, int to, int s, int e,
                                     std::vector<std::uint64_t>& marks, std::vector<std::uint64_t>& raw) const
{
    if (from >= to)
        return;
    // The scratch buffer only grows.
    if (marks.size() < static_cast<std::size_t>(to - from))
        marks.resize(static_cast<std::size_t>(to - from));
    // The table in use is the narrow one exactly when FWide is empty.
    const std::size_t count = FWide.empty() ? Mark(FNarrow.data(), text, from, to, marks.data())
                                            : Mark(FWide.data(), text, from, to, marks.data());
    for (std::size_t k = 0; k < count; ++k) {
        // The mark holds a buffer index; base + i + 1 is the exclusive end as a paragraph offset.
        // For base 40 and i 5, end is 46.
        const int end = base + static_cast<int>(marks[k] >> 32) + 1;
        if (end >= s)
            Emit(static_cast<std::uint32_t>(marks[k]), end, e, raw);
    }
}

// Each entry goes to exactly one automaton, chosen by MatchCase, and keeps its list index so that
// hits name list entries.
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
        // A skipped entry keeps length 0 and appears in neither automaton.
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
}

const std::vector<KeywordHit>& KeywordMatcher::Find(const TKeywordList& list, std::string_view text, const char* upper,
                                                    const KeywordWindow& window,
                                                    const std::array<bool, 256>& separators)
{
    FRaw.clear();
    FHits.clear();
    if (window.Lead >= window.End)
        return FHits;
    // Every candidate starts at or after S - KeyLen and ends no later than E + KeyLen.
    if (!FExact.Empty()) {
        // from and to are clamped to Lead..End.
        const int from = std::max(window.Lead, window.S - FExact.MaxLen());
        const int to = std::min(window.End, window.E + FExact.MaxLen());
        // The exact automaton reads the paragraph itself, so buffer indexes are already paragraph
        // offsets and base is 0.
        FExact.Scan(text.data(), 0, from, to, window.S, window.E, FMarks, FRaw);
    }
    if (!FUpper.Empty() && upper != nullptr) {
        const int from = std::max(window.Lead, window.S - FUpper.MaxLen());
        const int to = std::min(window.End, window.E + FUpper.MaxLen());
        // upper[0] is offset Lead, so from and to are shifted down by Lead and base Lead shifts
        // the ends back up.
        FUpper.Scan(upper, window.Lead, from - window.Lead, to - window.Lead, window.S, window.E, FMarks, FRaw);
    }
    // Sorting merges the two automata's hits into entry-then-offset order; since an entry is in
    // only one automaton, no hit appears twice.
    std::sort(FRaw.begin(), FRaw.end());

    int entry = -1;
    int length = 0;
    bool skipped = false;
    bool wholeWords = false;
    int resume = 0;
    for (std::uint64_t hit : FRaw) {
        const auto index = static_cast<int>(hit >> 32);
        const auto start = static_cast<int>(static_cast<std::uint32_t>(hit));
        // On a new entry, resume is set to its first start, so that occurrence always passes the
        // overlap test.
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
        // resume moves even when the whole-word test rejects this occurrence: for "aa" in "aaa"
        // the start at 1 is skipped.
        resume = start + length;
        if (wholeWords) {
            // Lead and End count as boundaries, so text[start - 1] is read only when start is
            // above Lead, which always holds for the other starts since from is never below Lead.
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
