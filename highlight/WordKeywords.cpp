// WordKeywords.cpp - the keyword pass's one-pass search.
#include "highlight/WordKeywords.h"

#include <algorithm>
#include <cstring>

#include "editor/DynInfo.h"
#include "keywords/KeywordList.h"

namespace Lexigraf {

namespace {

constexpr std::uint8_t PositionalBits = StartOfPar | FirstWordOfPar | FirstNonBlank;

} // namespace

void WordKeywords::Derive(const TKeywordList& list, const std::array<bool, 256>& separators, TpmUpperCase caseType)
{
    FSeparators = separators;
    // This is cleared before any early return, so a skipped or failed derivation never leaves an
    // earlier list's tables marked usable.
    FUsable = false;
    if (list.Updating() || !IsByteTable(caseType))
        return;
    // FUpper must be filled before DeriveTables, because the key checks and every folded hash and
    // lookup read it.
    FUpper = UpperTable(GetUpperFunc(caseType));
    FUsable = DeriveTables(list);
}

// Returns false as soon as any counted key falls outside the one-pass shape; the tables are then
// left partly built and Usable() stays false. Each accepted key goes either into FSeparatorKey
// (one-byte, not whole-word) or into one of the two hash tables, chosen by MatchCase.
bool WordKeywords::DeriveTables(const TKeywordList& list)
{
    // Bytes a separator turns into: a non-case key holding one could match across a separator.
    std::array<bool, 256> upperOfSeparator{};
    for (int c = 0; c < 256; ++c) {
        // Every byte starts out as a word byte or a plain separator; bytes claimed by a one-byte
        // key become KeySeparator below.
        FByteKind[c] = FSeparators[c] ? PlainSeparator : WordByte;
        if (FSeparators[c])
            upperOfSeparator[FUpper[c]] = true;
    }
    // The byte after a paragraph's text is a NUL, or the CR or LF it was split at.
    FByteAfterEndsWords = FSeparators[0] && FSeparators['\r'] && FSeparators['\n'];
    // All the derived state is reset so that a second Derive starts afresh. FKindOf gets one slot
    // per entry, left at -1 for the entries skipped below.
    FSeparatorKey.fill(-1);
    FExact = {};
    FFolded = {};
    FKeyBytes.clear();
    FMinLen = 0;
    FMaxLen = 0;
    FScopeKinds.clear();
    FManyScopeKinds = false;
    FKindOf.assign(static_cast<std::size_t>(list.GetCount()), -1);

    // The keys are counted per table first, so Grow sizes each table once. Skipped entries are
    // counted too, which can only make a table larger.
    std::size_t exactKeys = 0;
    std::size_t foldedKeys = 0;
    for (const auto& entry : list.KeyList())
        ++((entry->Options & MatchCase) != 0 ? exactKeys : foldedKeys);
    Grow(FExact, exactKeys);
    Grow(FFolded, foldedKeys);

    const int count = list.GetCount();
    for (int i = 0; i < count; ++i) {
        const TKeyInfoLen& entry = *list.KeyList()[i];
        // The general matcher never matches these, and never reports entries with ContextNum 0.
        if (entry.KeyLen <= 0 || entry.KeyLen != static_cast<std::int32_t>(entry.MatchKey.size()) ||
            entry.ContextNum == 0)
            continue;
        if (entry.Priority == TopPriority || (entry.Options & PositionalBits) != 0)
            return false;
        AddScopeKind(list, i);
        const bool matchCase = (entry.Options & MatchCase) != 0;
        const bool wholeWords = (entry.Options & WholeWords) != 0;
        // Compares text byte c as this key sees it: as typed with MatchCase, otherwise through
        // FUpper.
        const auto matches = [&](int c, unsigned char key) {
            return (matchCase ? static_cast<unsigned char>(c) : FUpper[c]) == key;
        };
        // Every byte that can match such a key must be a separator, and no separator may serve two
        // keys. Example: a key "A" without MatchCase, where FUpper['a'] == 'A', needs both 'a' and
        // 'A' to be separators; if 'a' is a word byte, the list is rejected.
        if (entry.KeyLen == 1 && !wholeWords) {
            // A one-byte key that only separators can match.
            const auto key = static_cast<unsigned char>(entry.MatchKey[0]);
            for (int c = 0; c < 256; ++c) {
                if (!matches(c, key))
                    continue;
                if (!FSeparators[c] || FSeparatorKey[c] >= 0)
                    return false;
                FSeparatorKey[c] = i;
                FByteKind[c] = KeySeparator;
            }
            continue;
        }
        // Longer words are rare enough for the general path.
        if (!wholeWords || entry.KeyLen > MaxFoldedWord)
            return false;
        // A whole-word key whose every byte only word bytes can match.
        for (char k : entry.MatchKey) {
            const auto key = static_cast<unsigned char>(k);
            // Example: with '-' a separator, the key "a-b" could only match across a separator, so
            // it rejects the list.
            if (matchCase ? FSeparators[key] : upperOfSeparator[key])
                return false;
        }
        // False for a duplicate in the same table: two entries would then match the same word.
        if (!AddWord(matchCase ? FExact : FFolded, entry.MatchKey, i))
            return false;
        // KeyLen is above 0 here, so 0 can mark "not set yet". NextHit skips words shorter than
        // FMinLen or longer than FMaxLen without a lookup.
        FMinLen = FMinLen == 0 ? entry.KeyLen : std::min(FMinLen, entry.KeyLen);
        FMaxLen = std::max(FMaxLen, entry.KeyLen);
    }
    // A key with MatchCase and one without that match the same text: both would be found.
    for (const Slot& slot : FExact.Slots) {
        if (slot.Entry < 0 || FFolded.Empty())
            continue;
        // Each exact key is looked up in the folded table as text would be, by its upper-cased
        // bytes. Example: an exact "IF" and a folded "if" would both match the text "IF".
        const auto* key = reinterpret_cast<const unsigned char*>(FKeyBytes.data()) + slot.KeyAt;
        const auto len = static_cast<int>(slot.KeyLen);
        if (Lookup<true>(FFolded, key, len, HashWord<true>(key, len)) >= 0)
            return false;
    }
    // This is computed only once every kind is known. It stays 0 for every entry once there are
    // too many kinds, and with at most 8 kinds the shift always fits in 32 bits.
    FKindBit.assign(FKindOf.size(), 0);
    for (std::size_t i = 0; i < FKindOf.size(); ++i)
        if (!FManyScopeKinds && FKindOf[i] >= 0)
            FKindBit[i] = std::uint32_t{1} << FKindOf[i];
    return true;
}

// A kind is a distinct (Scope, Priority) pair, and the first entry seen of a kind stands for it in
// FScopeKinds. The search is linear over at most 8 kinds.
void WordKeywords::AddScopeKind(const TKeywordList& list, int index)
{
    constexpr std::size_t MostKinds = 8;
    if (FManyScopeKinds)
        return;
    const TKeyInfoLen& entry = *list.KeyList()[index];
    for (std::size_t k = 0; k < FScopeKinds.size(); ++k) {
        const TKeyInfoLen& other = *list.KeyList()[FScopeKinds[k]];
        if (other.Scope == entry.Scope && other.Priority == entry.Priority) {
            FKindOf[index] = static_cast<std::int8_t>(k);
            return;
        }
    }
    // A ninth kind stops the tracking for good. Kinds already given in FKindOf stay, but KindOf
    // then returns -1 and FKindBit stays 0.
    if (FScopeKinds.size() == MostKinds) {
        FManyScopeKinds = true;
        FScopeKinds.clear();
        return;
    }
    FKindOf[index] = static_cast<std::int8_t>(FScopeKinds.size());
    FScopeKinds.push_back(index);
}

void WordKeywords::Grow(Table& table, std::size_t keys)
{
    if (keys == 0) {
        table = {};
        return;
    }
    // The size is a power of two, at least 16 and at least twice the key count. Linear probing
    // then always meets an empty slot, which is where Lookup stops. Example: 20 keys give 16, then
    // 32 (still below 40), then 64.
    std::size_t size = 16;
    while (size < keys * 2)
        size *= 2;
    table.Slots.assign(size, Slot{});
    table.Mask = static_cast<std::uint32_t>(size - 1);
}

bool WordKeywords::AddWord(Table& table, const std::string& key, int entry)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(key.data());
    const int len = static_cast<int>(key.size());
    const std::uint32_t hash = HashWord<false>(bytes, len);
    if (Lookup<false>(table, bytes, len, hash) >= 0)
        return false;
    // This probes linearly to the first free slot; Grow's sizing ensures there is one.
    std::uint32_t at = hash & table.Mask;
    while (table.Slots[at].Entry >= 0)
        at = (at + 1) & table.Mask;
    // The slot keeps an offset into FKeyBytes rather than a pointer, so appending later keys
    // cannot invalidate it.
    table.Slots[at] = {hash, entry, static_cast<std::uint32_t>(FKeyBytes.size()), static_cast<std::uint32_t>(len)};
    FKeyBytes += key;
    return true;
}

int WordKeywords::Find(const char* text, int len, int from, int to, std::vector<KeywordHit>& hits) const
{
    KeywordHit hit;
    while (NextHit(text, len, from, to, hit))
        hits.push_back(hit);
    // from has been moved by NextHit to where the search stopped.
    return from;
}

} // namespace Lexigraf
