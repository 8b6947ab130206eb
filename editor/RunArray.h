// RunArray.h - a paragraph's runs, stored as (offset, pooled attributes) pairs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

#include "editor/DynInfo.h"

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
    [[nodiscard]] const DynInfo& At(std::uint32_t id) const noexcept { return FRecords[id]; }
    [[nodiscard]] std::size_t Size() const noexcept { return FRecords.size(); }
    [[nodiscard]] std::size_t MemoryBytes() const noexcept;
    // Back to the default run alone; every id handed out before becomes invalid.
    void Clear();

private:
    void Grow();
    std::deque<DynInfo> FRecords;
    std::vector<std::uint32_t> FTable; // open addressing; 0 = empty slot, else id + 1
    std::vector<std::uint64_t> FHashes;
};

struct RunSlot {
    std::int32_t Offset;
    std::uint32_t Attr;
};

// Ordered by Offset; several runs may share an offset, and the last of them is the one in effect.
// Reads and writes go through the pool, so writes change the paragraph.
class TDynInfoArray {
public:
    explicit TDynInfoArray(RunPool& pool) noexcept : FPool(&pool) {}

    [[nodiscard]] int Count() const noexcept { return static_cast<int>(FSlots.size()); }
    [[nodiscard]] DynInfo Get(int index) const;      // raises EListError for a bad index
    void Set(int index, const DynInfo& r);           // r.Offset becomes the run's offset
    void Insert(int index, const DynInfo& r);        // 0 <= index <= Count
    void Delete(int index);
    void DeleteRange(int first, int count);
    void Clear() noexcept { FSlots.clear(); }

    [[nodiscard]] std::int32_t OffsetAt(int index) const noexcept { return FSlots[index].Offset; }
    // The pooled attributes of run index (its Offset field is 0); no bounds check.
    [[nodiscard]] const DynInfo& AttrAt(int index) const noexcept { return FPool->At(FSlots[index].Attr); }
    [[nodiscard]] std::uint32_t IdAt(int index) const noexcept { return FSlots[index].Attr; }
    void InsertId(int index, std::int32_t offset, std::uint32_t id);
    // First run whose Offset is not below off / is above off.
    [[nodiscard]] int LowerBound(std::int32_t off) const noexcept;
    [[nodiscard]] int UpperBound(std::int32_t off) const noexcept;
    // Adds delta to the offsets of runs from index on.
    void ShiftOffsets(int index, std::int32_t delta) noexcept;

    [[nodiscard]] RunPool& Pool() const noexcept { return *FPool; }
    [[nodiscard]] std::size_t MemoryBytes() const noexcept { return FSlots.capacity() * sizeof(RunSlot); }
    void ShrinkToFit() { FSlots.shrink_to_fit(); }
    // How many runs to make room for at the first insert; the scan sets it from the paragraph length.
    void SetFirstCapacity(std::uint32_t n) noexcept { FFirstCapacity = n; }

private:
    void CheckIndex(int index) const;
    RunPool* FPool;
    std::vector<RunSlot> FSlots;
    std::uint32_t FFirstCapacity = 8;
};

} // namespace Lexigraf
