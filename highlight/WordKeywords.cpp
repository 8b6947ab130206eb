// WordKeywords.cpp - the keyword pass's one-pass search.
#include "highlight/WordKeywords.h"

#include <algorithm>
#include <cstring>

#include "editor/DynInfo.h"
#include "keywords/KeywordList.h"
#include "platform/CodePage.h"

namespace Lexigraf {

namespace {

constexpr std::uint8_t PositionalBits = StartOfPar | FirstWordOfPar | FirstNonBlank;

// An upper-case routine the tables may be derived from: one that maps each byte on its own.
bool ByteWise(TpmUpperCase caseType) noexcept
{
    return caseType == pmuAscii || caseType == pmuAnsi;
}

} // namespace

void WordKeywords::Update(const TKeywordList& list, const std::array<bool, 256>& separators,
                          std::uint64_t separatorsVersion, TpmUpperCase caseType)
{
    const TUpperFunc upper = GetUpperFunc(caseType);
    const std::uint32_t serial = caseType == pmuAnsi ? CodePage::ActiveSerial() : 0;
    if (FList == &list && FGeneration == list.Generation() && FCount == list.GetCount() && !list.Updating() &&
        FCaseType == caseType && FUpperFunc == upper && FCodePageSerial == serial && FSeparatorsVersion == separatorsVersion)
        return;
    FList = &list;
    FGeneration = list.Generation();
    FCount = list.GetCount();
    FCaseType = caseType;
    FUpperFunc = upper;
    FCodePageSerial = serial;
    FSeparators = separators;
    FSeparatorsVersion = separatorsVersion;
    FUsable = !list.Updating() && ByteWise(caseType) && Derive(list);
    // Inside an update bracket the entries may change without a new generation: derive again next time.
    if (list.Updating())
        FList = nullptr;
}

bool WordKeywords::Derive(const TKeywordList& list)
{
    for (int c = 0; c < 256; ++c)
        FUpper[c] = static_cast<unsigned char>(c);
    FUpperFunc(reinterpret_cast<char*>(FUpper.data()), FUpper.size());
    // Bytes a separator turns into: a non-case key holding one could match across a separator.
    std::array<bool, 256> upperOfSeparator{};
    for (int c = 0; c < 256; ++c) {
        FByteKind[c] = FSeparators[c] ? PlainSeparator : WordByte;
        if (FSeparators[c])
            upperOfSeparator[FUpper[c]] = true;
    }
    FSeparatorKey.fill(-1);
    FExact = {};
    FFolded = {};
    FKeyBytes.clear();
    FMinLen = 0;
    FMaxLen = 0;
    FScopeKinds.clear();
    FManyScopeKinds = false;
    FKindOf.assign(static_cast<std::size_t>(list.GetCount()), -1);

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
        const auto matches = [&](int c, unsigned char key) {
            return (matchCase ? static_cast<unsigned char>(c) : FUpper[c]) == key;
        };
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
        if (!wholeWords)
            return false;
        // A whole-word key whose every byte only word bytes can match.
        for (char k : entry.MatchKey) {
            const auto key = static_cast<unsigned char>(k);
            if (matchCase ? FSeparators[key] : upperOfSeparator[key])
                return false;
        }
        if (!AddWord(matchCase ? FExact : FFolded, entry.MatchKey, i))
            return false;
        FMinLen = FMinLen == 0 ? entry.KeyLen : std::min(FMinLen, entry.KeyLen);
        FMaxLen = std::max(FMaxLen, entry.KeyLen);
    }
    // A key with MatchCase and one without that match the same text: both would be found.
    for (const Slot& slot : FExact.Slots) {
        if (slot.Entry < 0 || FFolded.Empty())
            continue;
        std::string folded(FKeyBytes, slot.KeyAt, slot.KeyLen);
        std::uint32_t hash = 0;
        for (char& c : folded) {
            c = static_cast<char>(FUpper[static_cast<unsigned char>(c)]);
            hash = HashByte(hash, static_cast<unsigned char>(c));
        }
        if (Lookup(FFolded, folded.data(), static_cast<int>(folded.size()), hash, false) >= 0)
            return false;
    }
    return true;
}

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
    std::size_t size = 16;
    while (size < keys * 2)
        size *= 2;
    table.Slots.assign(size, Slot{});
    table.Mask = static_cast<std::uint32_t>(size - 1);
}

bool WordKeywords::AddWord(Table& table, const std::string& key, int entry)
{
    std::uint32_t hash = 0;
    for (char c : key)
        hash = HashByte(hash, static_cast<unsigned char>(c));
    const int len = static_cast<int>(key.size());
    if (Lookup(table, key.data(), len, hash, false) >= 0)
        return false;
    std::uint32_t at = hash & table.Mask;
    while (table.Slots[at].Entry >= 0)
        at = (at + 1) & table.Mask;
    table.Slots[at] = {hash, entry, static_cast<std::uint32_t>(FKeyBytes.size()), static_cast<std::uint32_t>(len)};
    FKeyBytes += key;
    return true;
}

int WordKeywords::Lookup(const Table& table, const char* word, int len, std::uint32_t hash, bool folded) const
{
    for (std::uint32_t at = hash & table.Mask;; at = (at + 1) & table.Mask) {
        const Slot& slot = table.Slots[at];
        if (slot.Entry < 0)
            return -1;
        if (slot.Hash != hash || slot.KeyLen != static_cast<std::uint32_t>(len))
            continue;
        const char* key = FKeyBytes.data() + slot.KeyAt;
        bool same = true;
        for (int k = 0; k < len && same; ++k)
            same = (folded ? static_cast<char>(FUpper[static_cast<unsigned char>(word[k])]) : word[k]) == key[k];
        if (same)
            return slot.Entry;
    }
}

int WordKeywords::Find(const char* text, int len, int from, int to, std::vector<KeywordHit>& hits) const
{
    if (FExact.Empty())
        return FindIn<false, true>(text, len, from, to, hits);
    if (FFolded.Empty())
        return FindIn<true, false>(text, len, from, to, hits);
    return FindIn<true, true>(text, len, from, to, hits);
}

template <bool Exact, bool Folded>
int WordKeywords::FindIn(const char* text, int len, int from, int to, std::vector<KeywordHit>& hits) const
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    int i = from;
    while (i < to) {
        const std::uint8_t kind = FByteKind[bytes[i]];
        if (kind != WordByte) {
            if (kind == KeySeparator)
                hits.push_back({FSeparatorKey[bytes[i]], i, 1});
            ++i;
            continue;
        }
        const int start = i;
        while (++i < len && FByteKind[bytes[i]] == WordByte) {
        }
        const int wordLen = i - start;
        if (wordLen < FMinLen || wordLen > FMaxLen)
            continue;
        std::uint32_t exactHash = 0;
        std::uint32_t foldedHash = 0;
        for (int k = start; k < i; ++k) {
            if constexpr (Exact)
                exactHash = HashByte(exactHash, bytes[k]);
            if constexpr (Folded)
                foldedHash = HashByte(foldedHash, FUpper[bytes[k]]);
        }
        int entry = -1;
        if constexpr (Exact)
            entry = Lookup(FExact, text + start, wordLen, exactHash, false);
        if constexpr (Folded)
            if (entry < 0)
                entry = Lookup(FFolded, text + start, wordLen, foldedHash, true);
        if (entry >= 0)
            hits.push_back({entry, start, wordLen});
    }
    return i;
}

} // namespace Lexigraf
