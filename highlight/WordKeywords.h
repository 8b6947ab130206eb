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

#include "editor/RunArena.h"
#include "highlight/KeywordMatcher.h"
#include "platform/UpperCase.h"

namespace Lexigraf {

class TKeywordList;

class WordKeywords {
public:
    // Derives the tables from the list, the separators and the text's upper-case conversion; Usable() then
    // says whether the list qualifies. A list inside an update bracket never does, and neither does a
    // conversion that is no byte table.
    void Derive(const TKeywordList& list, const std::array<bool, 256>& separators, TpmUpperCase caseType);
    [[nodiscard]] bool Usable() const noexcept { return FUsable; }
    // The scope kinds: the scope and priority pairs among the keys. A run lets in all the keys of a kind or
    // none, so one entry of each kind stands for it. The kind of an entry; -1 when there are too many kinds
    // to be worth telling apart.
    [[nodiscard]] int KindOf(int entry) const noexcept { return FManyScopeKinds ? -1 : FKindOf[entry]; }
    // The kind as a bit, to test against a KindMask in one step; 0 where KindOf is -1.
    [[nodiscard]] std::uint32_t KindBit(int entry) const noexcept { return FKindBit[static_cast<std::size_t>(entry)]; }
    // Bit k: allows(entry) for the entry that stands for kind k. All bits when there are too many kinds; each
    // match is then asked on its own.
    template <typename Allows>
    [[nodiscard]] std::uint32_t KindMask(Allows allows) const
    {
        if (FManyScopeKinds)
            return ~std::uint32_t{0};
        std::uint32_t mask = 0;
        for (std::size_t k = 0; k < FScopeKinds.size(); ++k)
            if (allows(FScopeKinds[k]))
                mask |= std::uint32_t{1} << k;
        return mask;
    }

    // Appends the matches of the words and separators that begin in text[from..to), in offset order;
    // text[0..len) is the whole paragraph and text[len] the byte after it (a NUL, CR or LF); from is a word
    // boundary (0 or just after a separator, or a separator). Returns where the search stopped: at or after to,
    // the end of the last word looked at.
    int Find(const char* text, int len, int from, int to, std::vector<KeywordHit>& hits) const;
    // The next match of a word or separator that begins in [i, to), for callers that apply matches as they
    // are found: true with hit set and i past the match; false with i where the search stopped, as Find.
    bool NextHit(const char* text, int len, int& i, int to, KeywordHit& hit) const noexcept;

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
    static constexpr int MaxFoldedWord = 64;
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
        [[nodiscard]] bool Empty() const noexcept { return Mask == 0; } // a table in use has 16 slots or more
    };

    [[nodiscard]] bool DeriveTables(const TKeywordList& list);
    // Sized for every entry by Grow beforehand; false for a key already in the table.
    [[nodiscard]] bool AddWord(Table& table, const std::string& key, int entry);
    void AddScopeKind(const TKeywordList& list, int index);
    void Grow(Table& table, std::size_t keys);
    [[nodiscard]] static std::uint32_t HashByte(std::uint32_t h, unsigned char b) noexcept
    {
        return (h + b) * 0x9E3779B1u;
    }
    // A word's hash from its length, its first two bytes and its last, as typed or upper-cased (Fold): a
    // word costs its scan and one probe, whatever its length.
    template <bool Fold>
    [[nodiscard]] std::uint32_t HashWord(const unsigned char* word, int len) const noexcept
    {
        const auto at = [&](int k) -> unsigned char { return Fold ? FUpper[word[k]] : word[k]; };
        return HashByte(HashByte(HashByte(static_cast<std::uint32_t>(len), at(0)), at(len > 1 ? 1 : 0)), at(len - 1));
    }
    // The entry of the key the word matches, compared as typed or upper-cased (Fold); -1 when none.
    template <bool Fold>
    [[nodiscard]] int Lookup(const Table& table, const unsigned char* word, int len, std::uint32_t hash) const noexcept
    {
        for (std::uint32_t at = hash & table.Mask;; at = (at + 1) & table.Mask) {
            const Slot& slot = table.Slots[at];
            if (slot.Entry < 0)
                return -1;
            if (slot.Hash != hash || slot.KeyLen != static_cast<std::uint32_t>(len))
                continue;
            const auto* key = reinterpret_cast<const unsigned char*>(FKeyBytes.data()) + slot.KeyAt;
            int k = 0;
            while (k < len && (Fold ? FUpper[word[k]] : word[k]) == key[k])
                ++k;
            if (k == len)
                return slot.Entry;
        }
    }
    [[nodiscard]] int LookupWord(const unsigned char* word, int len) const noexcept
    {
        int entry = -1;
        if (!FExact.Empty())
            entry = Lookup<false>(FExact, word, len, HashWord<false>(word, len));
        if (entry < 0 && !FFolded.Empty())
            entry = Lookup<true>(FFolded, word, len, HashWord<true>(word, len));
        return entry;
    }

    std::array<bool, 256> FSeparators{};
    bool FUsable = false;

    std::array<std::uint8_t, 256> FByteKind{};
    bool FByteAfterEndsWords = false;
    std::array<std::int32_t, 256> FSeparatorKey{}; // entry matched by a separator byte, -1 when none
    std::array<unsigned char, 256> FUpper{};
    Table FExact;
    Table FFolded;
    std::string FKeyBytes;
    std::vector<int> FScopeKinds; // one entry of each kind; empty when there are too many
    std::vector<std::int8_t> FKindOf; // per entry
    // Per entry: 1 << its kind, 0 when it has none.
    std::vector<std::uint32_t> FKindBit;
    bool FManyScopeKinds = false;
    int FMinLen = 0;
    int FMaxLen = 0;
};

inline bool WordKeywords::NextHit(const char* text, int len, int& i, int to, KeywordHit& hit) const noexcept
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    while (i < to) {
        const std::uint8_t kind = FByteKind[bytes[i]];
        if (kind != WordByte) {
            ++i;
            if (kind == KeySeparator) {
                hit = {FSeparatorKey[bytes[i - 1]], i - 1, 1};
                return true;
            }
            continue;
        }
        const int start = i;
        // Where the bytes that may follow a paragraph are separators, the one after it ends its last word.
        if (FByteAfterEndsWords) {
            while (FByteKind[bytes[++i]] == WordByte) {
            }
        } else {
            while (++i < len && FByteKind[bytes[i]] == WordByte) {
            }
        }
        const int wordLen = i - start;
        if (wordLen < FMinLen || wordLen > FMaxLen)
            continue;
        if (const int entry = LookupWord(bytes + start, wordLen); entry >= 0) {
            hit = {entry, start, wordLen};
            return true;
        }
    }
    return false;
}

// Merges an accepted word match into runs written in offset order, as applying it alone would change them:
// the runs below its start go out first, its run takes the place of a run at its start, and the run in
// effect (curId) goes back at its end unless a run stands there or the text ends there (the end, len, of
// the last paragraph). runs[next..count) are the runs not out yet, slotOf gives a run's slot; out has room
// for them and two more. Returns n.
template <typename Run, typename SlotOf>
inline int MergeMatch(RunSlot* out, int n, const Run* runs, std::size_t count, std::size_t& next, SlotOf slotOf,
                      const KeywordHit& hit, std::uint32_t id, std::uint32_t curId, bool lastPar, int len) noexcept
{
    while (next < count && runs[next].Offset < hit.Offset)
        out[n++] = slotOf(runs[next++]);
    if (next < count && runs[next].Offset == hit.Offset)
        ++next;
    if (n > 0 && out[n - 1].Offset == hit.Offset)
        out[n - 1].Attr = id; // the run an earlier match put back at its end
    else
        out[n++] = {hit.Offset, id};
    const int end = hit.Offset + hit.Length;
    if (!(next < count && runs[next].Offset == end) && !(lastPar && end >= len))
        out[n++] = {end, curId};
    return n;
}

} // namespace Lexigraf
