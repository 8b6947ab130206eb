// WordKeywords.h - the keyword pass's one-pass search, for lists whose accepted matches can never overlap.
//
// Such a list has only whole-word keys made of bytes no separator can turn into, and one-byte keys that
// only separators can match; no two keys match the same text, no key has top priority or a positional
// option. Every match is then a whole word or a lone separator, so a paragraph is split into words at
// the separators and each word is looked up in a hash table; separators come from a byte table. The
// matches come out in offset order, and since they never overlap, applying them in that order gives the
// runs the general matcher's order (entry, then offset) gives.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "highlight/KeywordMatcher.h"
#include "platform/UpperCase.h"

namespace Lexigraf {

class TKeywordList;

class WordKeywords {
public:
    // Derives the tables when the list, its generation, the separators or the text's upper-case routine
    // changed since the last call; Usable() then says whether the list qualifies. A list inside an update
    // bracket never does, and neither does a user-defined upper-case routine (it need not work byte by byte).
    // separatorsVersion changes whenever the separators do.
    void Update(const TKeywordList& list, const std::array<bool, 256>& separators, std::uint64_t separatorsVersion,
                TpmUpperCase caseType);
    [[nodiscard]] bool Usable() const noexcept { return FUsable; }
    // One entry of each scope and priority pair among the keys: a run lets in all the keys of a kind or
    // none. Empty, with ManyScopeKinds, when there are too many pairs to be worth it.
    [[nodiscard]] const std::vector<int>& ScopeKinds() const noexcept { return FScopeKinds; }
    [[nodiscard]] bool ManyScopeKinds() const noexcept { return FManyScopeKinds; }
    // The index in ScopeKinds of the entry's scope and priority; -1 when there are too many kinds.
    [[nodiscard]] int KindOf(int entry) const noexcept { return FManyScopeKinds ? -1 : FKindOf[entry]; }

    // Appends the matches of the words and separators that begin in text[from..to), in offset order;
    // text[0..len) is the whole paragraph, and from is a word boundary (0 or just after a separator, or a
    // separator). Returns where the search stopped: at or after to, the end of the last word looked at.
    int Find(const char* text, int len, int from, int to, std::vector<KeywordHit>& hits) const;

    // The end of the word that goes on at off (off itself when text[off - 1] was a separator or off is 0).
    [[nodiscard]] int WordEnd(const char* text, int len, int off) const noexcept
    {
        if (off == 0 || FByteKind[static_cast<unsigned char>(text[off - 1])] != WordByte)
            return off;
        while (off < len && FByteKind[static_cast<unsigned char>(text[off])] == WordByte)
            ++off;
        return off;
    }

private:
    static constexpr std::uint8_t WordByte = 0;
    static constexpr std::uint8_t PlainSeparator = 1;
    static constexpr std::uint8_t KeySeparator = 2;

    struct Slot {
        std::uint32_t Hash = 0;
        std::int32_t Entry = -1; // -1: empty
        std::uint32_t KeyAt = 0; // in FKeyBytes
        std::uint32_t KeyLen = 0;
    };
    // One table per way of comparing: keys with MatchCase see the bytes as typed, the others upper-cased.
    struct Table {
        std::vector<Slot> Slots;
        std::uint32_t Mask = 0;
        [[nodiscard]] bool Empty() const noexcept { return Slots.empty(); }
    };

    [[nodiscard]] bool Derive(const TKeywordList& list);
    template <bool Exact, bool Folded>
    int FindIn(const char* text, int len, int from, int to, std::vector<KeywordHit>& hits) const;
    // Sized for every entry by Grow beforehand; false for a key already in the table.
    [[nodiscard]] bool AddWord(Table& table, const std::string& key, int entry);
    void AddScopeKind(const TKeywordList& list, int index);
    void Grow(Table& table, std::size_t keys);
    [[nodiscard]] static std::uint32_t HashByte(std::uint32_t h, unsigned char b) noexcept
    {
        return (h + b) * 0x9E3779B1u;
    }
    [[nodiscard]] int Lookup(const Table& table, const char* word, int len, std::uint32_t hash, bool folded) const;

    // What the tables were derived from.
    const TKeywordList* FList = nullptr;
    std::uint64_t FGeneration = 0;
    int FCount = -1;
    std::array<bool, 256> FSeparators{};
    std::uint64_t FSeparatorsVersion = 0;
    TpmUpperCase FCaseType = pmuAscii;
    TUpperFunc FUpperFunc = nullptr;
    std::uint32_t FCodePageSerial = 0;
    bool FUsable = false;

    std::array<std::uint8_t, 256> FByteKind{};
    std::array<std::int32_t, 256> FSeparatorKey{}; // entry matched by a separator byte, -1 when none
    std::array<unsigned char, 256> FUpper{};
    Table FExact;
    Table FFolded;
    std::string FKeyBytes;
    std::vector<int> FScopeKinds;
    std::vector<std::int8_t> FKindOf; // per entry
    bool FManyScopeKinds = false;
    int FMinLen = 0;
    int FMaxLen = 0;
};

} // namespace Lexigraf
