// KeywordMatcher.h - finds the occurrences of every keyword of a list in one pass over a paragraph window.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace Lexigraf {

class TKeywordList;

// Paragraph offsets of one keyword search. Characters Lead..End are searched; an occurrence must end at
// or after S and begin no later than E. Lead and End also count as word boundaries.
struct KeywordWindow {
    int Lead = 0;
    int S = 0;
    int E = 0;
    int End = 0;
};

struct KeywordHit {
    int Index = 0;  // entry index in the list
    int Offset = 0; // in the paragraph
    int Length = 0;
};

// Two Aho-Corasick automata over the entries' match forms: one for the MatchCase entries, run on the
// paragraph text, one for the others, run on the upper-cased copy. The raw occurrences are put in the
// order of a per-entry search (entry, then offset) and filtered as that search would: an entry's
// occurrences never overlap (the search resumes KeyLen characters after each occurrence's start, accepted
// or not), entries with ContextNum 0 are skipped, WholeWords is tested on the paragraph's own characters.
class KeywordMatcher {
public:
    KeywordMatcher() = default;
    // Deleted so matchers can not be copied: their tables are large and owned by one highlighter.
    KeywordMatcher(const KeywordMatcher&) = delete;
    KeywordMatcher& operator=(const KeywordMatcher&) = delete;

    // Takes MatchKey, KeyLen and MatchCase of every entry. Entries whose KeyLen is not above 0 or differs
    // from their MatchKey's length are never matched. Its owner builds it again when the list changes.
    void Build(const TKeywordList& list);

    // The accepted occurrences in window, ordered by entry, then offset. text is the whole paragraph;
    // upper holds the upper-cased characters Lead..End of the window (upper[0] is offset Lead), or is
    // nullptr when the list has only MatchCase entries. ContextNum and WholeWords are read from list,
    // which must be the list the matcher was built from. The result is valid until the next call.
    [[nodiscard]] const std::vector<KeywordHit>& Find(const TKeywordList& list, std::string_view text,
                                                      const char* upper, const KeywordWindow& window,
                                                      const std::array<bool, 256>& separators);

private:
    class Automaton {
    public:
        void Build(const std::vector<std::string_view>& patterns, const std::vector<int>& entries);
        [[nodiscard]] bool Empty() const noexcept { return FMaxLen == 0; }
        [[nodiscard]] int MaxLen() const noexcept { return FMaxLen; }
        // Appends (entry << 32 | start) for every occurrence in text[from..to) that ends at or after s
        // and starts no later than e; text[i] is the character at paragraph offset base + i. marks is
        // scratch space.
        void Scan(const char* text, int base, int from, int to, int s, int e, std::vector<std::uint64_t>& marks,
                  std::vector<std::uint64_t>& raw) const;

    private:
        struct Trie;
        struct Links;
        // The build's phases: the trie of the patterns, its suffix links, the packed transition table, and
        // the outputs of each state.
        static Trie InsertPatterns(const std::vector<std::string_view>& patterns, const std::vector<int>& entries);
        static Links LinkSuffixes(const Trie& trie);
        void PackTransitions(const Trie& trie, const Links& links);
        void StoreOutputs(const Trie& trie, const Links& links);

        template <typename Cell>
        [[nodiscard]] std::size_t Mark(const Cell* delta, const char* text, int from, int to,
                                       std::uint64_t* marks) const noexcept;
        void Emit(std::uint32_t state, int end, int e, std::vector<std::uint64_t>& raw) const;

        // Byte -> its character class times the state count: the start of the class's column. Bytes that
        // occur in no pattern share class 0, which leads back to the root.
        std::array<std::uint32_t, 256> FColumn{};
        // Column-major transitions, states numbered breadth-first so the shallow (hot) ones sit together.
        // A cell holds the next state with a flag bit set when that state, or a suffix of it, ends a
        // pattern. Narrow cells while the states fit in 15 bits.
        std::vector<std::uint16_t> FNarrow;
        std::vector<std::uint32_t> FWide;
        std::vector<std::uint32_t> FDepth;
        std::vector<std::uint32_t> FOutBegin; // per state + 1: own outputs in FOutputs
        std::vector<std::int32_t> FDictLink;  // nearest proper suffix state with own outputs, -1 when none
        std::vector<std::uint32_t> FOutputs;  // entry indices
        int FMaxLen = 0;
    };

    Automaton FExact;
    Automaton FUpper;
    std::vector<std::int32_t> FLength; // per entry: KeyLen when matched, else 0
    // Reused from call to call, so a scan allocates nothing once they have grown.
    std::vector<std::uint64_t> FMarks;
    std::vector<std::uint64_t> FRaw;
    std::vector<KeywordHit> FHits;
};

} // namespace Lexigraf
