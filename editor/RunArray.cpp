// RunArray.cpp - the attribute pool and the per-paragraph run arrays.
#include "editor/RunArray.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <new>
#include <utility>

#include "platform/Exceptions.h"
#include "platform/Messages.h"

namespace Lexigraf {

namespace {


// Contexts beyond Level are never read; clearing them lets equal runs share one record.
DynInfo Normalized(const DynInfo& r)
{
    DynInfo n = r;
    n.Offset = 0;
    // Level is clamped to -1..MaxLevel before it bounds the loop, so a Level of -1 or lower clears
    // every context, and a Level above MaxLevel keeps only the contexts up to MaxLevel.
    const int level = std::clamp<int>(n.Level, -1, MaxLevel);
    for (int i = level + 1; i < ContextSlots; ++i)
        n.Contexts[i] = 0;
    return n;
}

// The fixed part of a run, from RunAttrBegin up to Contexts; SameAttr compares it byte for byte,
// and Offset is not part of it.
constexpr std::size_t HeadBytes = offsetof(DynInfo, Contexts) - RunAttrBegin;

int ClampedLevel(const DynInfo& r) noexcept
{
    return std::clamp<int>(r.Level, -1, MaxLevel);
}

// Reads only what normalisation keeps, so a run need not be copied to be looked up.
std::uint64_t HashAttr(const DynInfo& r) noexcept
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(&r);
    std::uint64_t a;
    std::uint64_t b;
    std::memcpy(&a, bytes + RunAttrBegin, 8);
    std::memcpy(&b, bytes + RunAttrBegin + 8, 8);
    const int level = ClampedLevel(r);
    // Packs the one context that Level selects (0 at level -1), Cursor, StartLen and StopLen into
    // 16-bit fields. Contexts below Level change equality but not the hash, which is allowed
    // because SameAttr settles every probe match.
    const std::uint64_t c = static_cast<std::uint16_t>(level >= 0 ? r.Contexts[level] : 0) |
                            static_cast<std::uint64_t>(static_cast<std::uint16_t>(r.Cursor)) << 16 |
                            static_cast<std::uint64_t>(static_cast<std::uint16_t>(r.StartLen)) << 32 |
                            static_cast<std::uint64_t>(static_cast<std::uint16_t>(r.StopLen)) << 48;
    std::uint64_t h = (a ^ 0x9E3779B97F4A7C15ull) * 0xFF51AFD7ED558CCDull;
    h = (h ^ (h >> 29) ^ b) * 0xC4CEB9FE1A85EC53ull;
    h = (h ^ (h >> 32) ^ c) * 0xFF51AFD7ED558CCDull;
    return h ^ (h >> 31);
}

// Equal after normalisation: Offset and the Contexts beyond Level do not count.
bool SameAttr(const DynInfo& a, const DynInfo& b) noexcept
{
    const auto* pa = reinterpret_cast<const unsigned char*>(&a);
    const auto* pb = reinterpret_cast<const unsigned char*>(&b);
    if (std::memcmp(pa + RunAttrBegin, pb + RunAttrBegin, HeadBytes) != 0)
        return false;
    const int level = ClampedLevel(a);
    // At level -1 no context bytes are compared.
    return std::memcmp(a.Contexts, b.Contexts, sizeof(std::int16_t) * static_cast<std::size_t>(level + 1)) == 0 &&
           a.StartLen == b.StartLen && a.StopLen == b.StopLen;
}

} // namespace

bool SameRun(const DynInfo& a, const DynInfo& b) noexcept
{
    return SameAttr(a, b);
}

RunPool::RunPool()
{
    Clear();
}

void RunPool::Clear()
{
    FRecords.clear();
    FCount = 0;
    // Unique across pools, so an id kept for a pool that is gone never passes for one of a new pool.
    static std::uint64_t epochs = 0;
    FEpoch = ++epochs;
    FHashes.clear();
    // The table size stays a power of two (1024, then doubled by Grow), which the masks in Intern
    // and Grow rely on. Entries hold id+1, so 0 marks an empty slot.
    FTable.assign(1024, 0);
    FLast = 0;
    (void)Intern(DynInfo{});
}

std::uint32_t RunPool::Intern(const DynInfo& r)
{
    // Runs are often interned several times in a row, so the last id is checked before hashing.
    // The FCount guard covers the call inside Clear, when no record exists yet.
    if (FCount > 0 && SameAttr(At(FLast), r))
        return FLast;
    const std::uint64_t hash = HashAttr(r);
    const std::size_t mask = FTable.size() - 1;
    std::size_t slot = hash & mask;
    // Linear probing ends at the first empty slot, which is where a new id goes. The table is
    // never more than half full, so an empty slot always exists.
    while (FTable[slot] != 0) {
        const std::uint32_t id = FTable[slot] - 1;
        if (FHashes[id] == hash && SameAttr(At(id), r))
            return FLast = id;
        slot = (slot + 1) & mask;
    }
    const std::uint32_t id = FCount;
    // A new block starts at every multiple of RecordBlockSize. Blocks are held by pointer, so
    // records never move while the pool grows.
    if ((id & (RecordBlockSize - 1)) == 0)
        FRecords.push_back(std::make_unique<std::array<DynInfo, RecordBlockSize>>());
    (*FRecords.back())[id & (RecordBlockSize - 1)] = Normalized(r);
    ++FCount;
    FHashes.push_back(hash);
    FTable[slot] = id + 1;
    // Keeps the load at or under one half. For example, 1024 slots become 2048 when the 513th id
    // is added.
    if (FCount * 2 > FTable.size())
        Grow();
    return FLast = id;
}

void RunPool::Grow()
{
    // Ids are distinct, so they are re-placed by their stored hash alone, without comparing any
    // records.
    std::vector<std::uint32_t> table(FTable.size() * 2, 0);
    const std::size_t mask = table.size() - 1;
    for (std::uint32_t id = 0; id < FCount; ++id) {
        std::size_t slot = FHashes[id] & mask;
        while (table[slot] != 0)
            slot = (slot + 1) & mask;
        table[slot] = id + 1;
    }
    FTable.swap(table);
}

std::size_t RunPool::MemoryBytes() const noexcept
{
    // Counts every record block in full, even the partly used last one, and counts the table by
    // capacity.
    return FRecords.size() * sizeof(DynInfo) * RecordBlockSize + FCount * sizeof(std::uint64_t) + FTable.capacity() * sizeof(std::uint32_t) +
           FArena.MemoryBytes();
}

void TDynInfoArray::CheckIndex(int index) const
{
    if (index < 0 || index >= Count())
        throw EListError(Msg::ListIndexOutOfBounds);
}

DynInfo TDynInfoArray::Get(int index) const
{
    CheckIndex(index);
    // Pooled records have Offset 0, so the slot's own offset is put back.
    DynInfo r = FPool->At(IdAt(index));
    r.Offset = OffsetAt(index);
    return r;
}

void TDynInfoArray::Set(int index, const DynInfo& r)
{
    CheckIndex(index);
    const bool after = static_cast<std::size_t>(index) >= FGapStart;
    // Slots past the gap store their offset less FAfterShift. For example, with a shift of 4,
    // offset 20 is stored as 16.
    FData[Phys(index)] = RunSlot{after ? r.Offset - FAfterShift : r.Offset, FPool->Intern(r)};
}

void TDynInfoArray::Insert(int index, const DynInfo& r)
{
    InsertId(index, r.Offset, FPool->Intern(r));
}

void TDynInfoArray::InsertId(int index, std::int32_t offset, std::uint32_t id)
{
    const RunSlot slot{offset, id};
    Replace(index, 0, &slot, 1);
}

namespace {
void ShiftSlots(RunSlot* first, RunSlot* last, std::int32_t delta) noexcept
{
    if (delta == 0)
        return;
    for (RunSlot* p = first; p != last; ++p)
        p->Offset += delta;
}
} // namespace

// Moves the gap so that it begins before logical index to; the slots that pass to its other side take
// on or give up the shift of those after it.
void TDynInfoArray::MoveGap(std::uint32_t to) noexcept
{
    if (to == FGapStart)
        return;
    RunSlot* data = FData;
    if (to < FGapStart) {
        // The n slots in [to, FGapStart) move behind the gap, where reads add FAfterShift, so it
        // is taken off them once they are there. For example, with shift 5, offset 10 is stored as
        // 5 and still reads as 10.
        const std::uint32_t n = FGapStart - to;
        if (FGapLen > 0)
            std::memmove(data + to + FGapLen, data + to, n * sizeof(RunSlot));
        ShiftSlots(data + to + FGapLen, data + FGapStart + FGapLen, -FAfterShift);
        CountMoved(n);
    } else {
        // Slots that pass in front of the gap get the shift added first, because offsets before
        // the gap are stored as they are.
        const std::uint32_t n = to - FGapStart;
        ShiftSlots(data + FGapStart + FGapLen, data + to + FGapLen, FAfterShift);
        if (FGapLen > 0)
            std::memmove(data + FGapStart, data + FGapStart + FGapLen, n * sizeof(RunSlot));
        CountMoved(n);
    }
    FGapStart = to;
}

// Makes the gap at least needed slots wide; it grows with the array, so growing costs a constant per run.
void TDynInfoArray::WidenGap(std::uint32_t needed)
{
    if (FGapLen >= needed)
        return;
    const std::size_t count = FSize - FGapLen;
    const std::size_t tail = FSize - FGapStart - FGapLen;
    // Live slots plus at least half as many again. For example, 20 live slots with 1 needed give
    // 30 slots and a gap of 10.
    const std::size_t newSize = count + std::max({std::size_t{needed}, count / 2, std::size_t{8}});
    // Indices and offsets are handled as int, so larger arrays are refused.
    if (newSize > INT32_MAX)
        throw std::bad_alloc();
    // The gap has all the room there is: a wider one needs new storage.
    RunArena& arena = FPool->Arena();
    RunSlot* fresh = arena.Allocate(newSize);
    if (FData != nullptr) {
        std::memcpy(fresh, FData, FGapStart * sizeof(RunSlot));
        // The tail keeps its stored offsets and FAfterShift unchanged, only at the new end.
        std::memcpy(fresh + newSize - tail, FData + FSize - tail, tail * sizeof(RunSlot));
        arena.Deallocate(FData, FSize);
    }
    FData = fresh;
    CountMoved(tail);
    FSize = static_cast<std::uint32_t>(newSize);
    FGapLen = static_cast<std::uint32_t>(newSize - count);
}

void TDynInfoArray::CloseGap() noexcept
{
    // With the gap at the end no slot follows it, so the shift can be reset without changing any
    // offset.
    MoveGap(FSize - FGapLen);
    FAfterShift = 0; // nothing is after the gap
}

void TDynInfoArray::SwapSlots(TDynInfoArray& other) noexcept
{
    // Closing both gaps folds each shift into its stored offsets, so FAfterShift (0 on both) needs
    // no swap. Each array keeps its own FPool.
    CloseGap();
    other.CloseGap();
    std::swap(FData, other.FData);
    std::swap(FSize, other.FSize);
    std::swap(FGapStart, other.FGapStart);
    std::swap(FGapLen, other.FGapLen);
}

void TDynInfoArray::AssignSlots(const RunSlot* first, int count)
{
    const auto n = static_cast<std::uint32_t>(std::max(count, 0));
    // Storage grows only to exactly n, and a smaller count reuses what is there. memmove is used
    // because first may point into that storage.
    if (n > FSize) {
        RunArena& arena = FPool->Arena();
        RunSlot* fresh = arena.Allocate(n);
        std::memcpy(fresh, first, n * sizeof(RunSlot));
        if (FData != nullptr)
            arena.Deallocate(FData, FSize);
        FData = fresh;
        FSize = n;
    } else if (n > 0) {
        std::memmove(FData, first, n * sizeof(RunSlot));
    }
    // Every slot is placed before the gap, and the leftover space becomes the gap at the end.
    FGapStart = n;
    FGapLen = FSize - n;
    FAfterShift = 0;
}

std::span<const RunSlot> TDynInfoArray::Slots() noexcept
{
    CloseGap();
    return {FData, FGapStart};
}

void TDynInfoArray::ReleaseStorage() noexcept
{
    if (FData != nullptr)
        FPool->Arena().Deallocate(FData, FSize);
    FData = nullptr;
    FSize = 0;
    Clear();
}

void TDynInfoArray::Replace(int first, int count, const RunSlot* with, int withCount)
{
    // Written as first > Count()-count so that first+count cannot overflow.
    if (first < 0 || count < 0 || first > Count() - count)
        throw EListError(Msg::ListIndexOutOfBounds);
    // The replaced runs join the gap, the new ones come out of it.
    MoveGap(static_cast<std::uint32_t>(first));
    // After MoveGap, the replaced slots are the first ones past the gap, so widening it by count
    // drops them without touching their stored offsets.
    FGapLen += static_cast<std::uint32_t>(count);
    if (withCount <= 0)
        return;
    WidenGap(static_cast<std::uint32_t>(withCount));
    // The new slots land before the gap, so they keep the plain offsets the caller gave.
    std::copy(with, with + withCount, FData + FGapStart);
    FGapStart += static_cast<std::uint32_t>(withCount);
    FGapLen -= static_cast<std::uint32_t>(withCount);
}

void TDynInfoArray::Delete(int index)
{
    CheckIndex(index);
    Replace(index, 1, nullptr, 0);
}

void TDynInfoArray::DeleteRange(int first, int count)
{
    // A zero or negative count is a no-op, even when first is out of range.
    if (count <= 0)
        return;
    Replace(first, count, nullptr, 0);
}

namespace {
// A binary search over the slots before the gap, then, when it ends at the gap, over those after it (for
// the offset less their shift); the result as a logical index.
template <typename Search>
int SearchAroundGap(const RunSlot* data, std::size_t size, std::size_t gapStart, std::size_t gapLen,
                    std::int32_t afterShift, Search search, std::int32_t off) noexcept
{
    const RunSlot* gap = data + gapStart;
    const RunSlot* it = search(data, gap, off);
    if (it != gap)
        return static_cast<int>(it - data);
    // Reached only when every slot before the gap is below (or not above) off. For example, with
    // shift 3, a stored 7 after the gap means 10, and a search for 10 looks for 7.
    const RunSlot* after = gap + gapLen;
    // Computed in 64 bits so that subtracting the shift cannot overflow int32.
    const std::int64_t stored = std::int64_t{off} - afterShift;
    return static_cast<int>(gapStart + static_cast<std::size_t>(search(after, data + size, stored) - after));
}
} // namespace

int TDynInfoArray::LowerBound(std::int32_t off) const noexcept
{
    return SearchAroundGap(
        FData, FSize, FGapStart, FGapLen, FAfterShift,
        [](const RunSlot* first, const RunSlot* last, std::int64_t o) {
            // The first run whose offset is at least off.
            return std::lower_bound(first, last, o, [](const RunSlot& s, std::int64_t v) { return s.Offset < v; });
        },
        off);
}

int TDynInfoArray::UpperBound(std::int32_t off) const noexcept
{
    return SearchAroundGap(
        FData, FSize, FGapStart, FGapLen, FAfterShift,
        [](const RunSlot* first, const RunSlot* last, std::int64_t o) {
            // The first run whose offset is greater than off.
            return std::upper_bound(first, last, o, [](std::int64_t v, const RunSlot& s) { return v < s.Offset; });
        },
        off);
}

void TDynInfoArray::ShiftOffsets(int index, std::int32_t delta) noexcept
{
    // Moving the gap to index puts every run from there on behind it, so one change to FAfterShift
    // moves all their offsets. For example, offsets 0, 5, 12 shifted from index 1 by 3 read 0, 8,
    // 15.
    MoveGap(static_cast<std::uint32_t>(std::clamp(index, 0, Count())));
    FAfterShift += delta;
}

void TDynInfoArray::Swap(TDynInfoArray& other) noexcept
{
    // Unlike SwapSlots, this swaps the pool and the pending shift as well, so gaps stay where they
    // are.
    std::swap(FPool, other.FPool);
    std::swap(FData, other.FData);
    std::swap(FSize, other.FSize);
    std::swap(FGapStart, other.FGapStart);
    std::swap(FGapLen, other.FGapLen);
    std::swap(FAfterShift, other.FAfterShift);
}

} // namespace Lexigraf
