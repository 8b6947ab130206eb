// RunArray.h - a paragraph's runs, stored as (offset, pooled attributes) pairs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <array>
#include <memory>
#include <initializer_list>
#include <span>
#include <vector>

#include "editor/DynInfo.h"
#include "editor/RunArena.h"

namespace Lexigraf {

// Interns the attribute part of runs. A document repeats a few hundred distinct attribute records
// millions of times; a run then costs 8 bytes instead of 60. Records never move once stored.
class RunPool {
public:
    RunPool();
    // Deleted so pools can not be copied: arrays hold ids into it.
    RunPool(const RunPool&) = delete;
    RunPool& operator=(const RunPool&) = delete;

    // Id of r's attributes (Offset ignored, Contexts beyond Level cleared); id 0 is the default run.
    [[nodiscard]] std::uint32_t Intern(const DynInfo& r);
    // The pooled record; its Offset is 0.
    [[nodiscard]] const DynInfo& At(std::uint32_t id) const noexcept
    {
        return (*FRecords[id >> RecordBlockBits])[id & (RecordBlockSize - 1)];
    }
    [[nodiscard]] std::size_t Size() const noexcept { return FCount; }
    // Records, lookup table and the arena with the run arrays.
    [[nodiscard]] std::size_t MemoryBytes() const noexcept;
    // Back to the default run alone; every id handed out before becomes invalid. The arena stays.
    void Clear();
    [[nodiscard]] RunArena& Arena() noexcept { return FArena; }
    // Changes at every Clear: ids kept from before are stale.
    [[nodiscard]] std::uint64_t Epoch() const noexcept { return FEpoch; }
    // Slots moved by changes to the pool's arrays (closing or moving a gap, growing): what changes cost
    // beyond themselves. Kept here, not per array, as every paragraph has an array.
    [[nodiscard]] std::uint64_t MovedSlots() const noexcept { return FMoved; }
    void CountMoved(std::size_t n) noexcept { FMoved += n; }

private:
    void Grow();
    RunArena FArena; // first: the arrays that use it are gone before it is
    // Records in fixed blocks: they never move, and finding one is a shift and a mask.
    static constexpr int RecordBlockBits = 8;
    static constexpr std::uint32_t RecordBlockSize = 1u << RecordBlockBits;
    std::vector<std::unique_ptr<std::array<DynInfo, RecordBlockSize>>> FRecords;
    std::uint32_t FCount = 0;
    std::vector<std::uint32_t> FTable; // open addressing; 0 = empty slot, else id + 1
    std::vector<std::uint64_t> FHashes;
    std::uint32_t FLast = 0;
    std::uint64_t FEpoch = 0; // the last id handed out: runs often come in equal pairs
    std::uint64_t FMoved = 0;
};

// Ordered by Offset. The editor's run operations leave one run per offset; where several share one (a bare
// InsertRun), the last of them is the one in effect.
// Reads and writes go through the pool, so writes change the paragraph.
//
// The slots keep a gap where the last change was: a pass that inserts runs left to right into a long
// paragraph (one keyword entry's matches, then the next entry's) moves each run once per pass instead of
// once per insertion, so a line dense with hits costs its length per pass, not per hit. The slots after
// the gap hold their offsets less a shift they all share, so an edit shifts the runs after it at the
// cost of moving the gap there, not of the paragraph's runs.
class TDynInfoArray {
public:
    explicit TDynInfoArray(RunPool& pool) noexcept : FPool(&pool) {}
    ~TDynInfoArray() { ReleaseStorage(); }
    // Deleted so arrays can not be copied: a paragraph holds one, its storage comes from the pool's arena.
    TDynInfoArray(const TDynInfoArray&) = delete;
    TDynInfoArray& operator=(const TDynInfoArray&) = delete;

    [[nodiscard]] int Count() const noexcept { return static_cast<int>(FSize - FGapLen); }
    [[nodiscard]] DynInfo Get(int index) const;      // raises EListError for a bad index
    void Set(int index, const DynInfo& r);           // r.Offset becomes the run's offset
    void Insert(int index, const DynInfo& r);        // 0 <= index <= Count
    void Delete(int index);
    void DeleteRange(int first, int count);
    // Keeps the storage.
    void Clear() noexcept
    {
        FGapStart = 0;
        FGapLen = FSize;
        FAfterShift = 0;
    }

    [[nodiscard]] std::int32_t OffsetAt(int index) const noexcept
    {
        const auto i = static_cast<std::uint32_t>(index);
        return i < FGapStart ? FData[i].Offset : FData[i + FGapLen].Offset + FAfterShift;
    }
    // The pooled attributes of run index (its Offset field is 0); no bounds check.
    [[nodiscard]] const DynInfo& AttrAt(int index) const noexcept { return FPool->At(FData[Phys(index)].Attr); }
    [[nodiscard]] std::uint32_t IdAt(int index) const noexcept { return FData[Phys(index)].Attr; }
    void InsertId(int index, std::int32_t offset, std::uint32_t id);
    // Replaces runs first .. first+count-1 by the given slots; costs the distance from the last change.
    void Replace(int first, int count, const RunSlot* with, int withCount);
    void Replace(int first, int count, std::initializer_list<RunSlot> with)
    {
        Replace(first, count, with.begin(), static_cast<int>(with.size()));
    }
    // First run whose Offset is not below off / is above off.
    [[nodiscard]] int LowerBound(std::int32_t off) const noexcept;
    [[nodiscard]] int UpperBound(std::int32_t off) const noexcept;
    // Adds delta to the offsets of runs from index on; costs the distance from the last change.
    void ShiftOffsets(int index, std::int32_t delta) noexcept;
    // Exchanges the runs, gap and all, with another array of the same pool: nothing moves.
    void Swap(TDynInfoArray& other) noexcept;

    [[nodiscard]] RunPool& Pool() const noexcept { return *FPool; }
    // Exchanges the runs and their storage with another array of the same pool, each without a gap. The scan builds a paragraph's runs in a roomy array and
    // hands the paragraph an exact copy.
    void SwapSlots(TDynInfoArray& other) noexcept;
    // Replaces every run by the count slots from first, in offset order; the storage is sized for them
    // unless it has room already.
    void AssignSlots(const RunSlot* first, int count);
    // The runs in order, without a gap.
    [[nodiscard]] std::span<const RunSlot> Slots() noexcept;
    // Slots the storage has room for.
    [[nodiscard]] std::size_t Capacity() const noexcept { return FSize; }
    // Drops the runs and gives the storage back to the arena.
    void ReleaseStorage() noexcept;

private:
    void CheckIndex(int index) const;
    [[nodiscard]] std::size_t Phys(int index) const noexcept
    {
        const auto i = static_cast<std::uint32_t>(index);
        return i < FGapStart ? i : i + FGapLen;
    }
    void MoveGap(std::uint32_t to) noexcept;
    void WidenGap(std::uint32_t needed);
    void CloseGap() noexcept;
    void CountMoved(std::size_t n) noexcept { FPool->CountMoved(n); }

    // Every paragraph has an array: 32 bytes, counts in 32 bits (a paragraph's offsets are 32-bit too).
    RunPool* FPool;
    // FSize slots, all of the storage: the runs, with FGapLen unused slots from FGapStart. Room the runs do not
    // use is always in the gap, so the storage's size needs no field of its own.
    RunSlot* FData = nullptr;
    std::uint32_t FSize = 0;
    std::uint32_t FGapStart = 0;
    std::uint32_t FGapLen = 0;
    std::int32_t FAfterShift = 0; // added to the offsets of the slots after the gap
};

} // namespace Lexigraf
