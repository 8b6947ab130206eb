// RunArray.cpp - the attribute pool and the per-paragraph run arrays.
#include "editor/RunArray.h"

#include <algorithm>
#include <cstring>

#include "platform/Exceptions.h"
#include "platform/Messages.h"

namespace Lexigraf {

namespace {

constexpr std::size_t AttrBytes = RunAttrEnd - RunAttrBegin;

// Contexts beyond Level are never read; clearing them lets equal runs share one record.
DynInfo Normalized(const DynInfo& r)
{
    DynInfo n = r;
    n.Offset = 0;
    const int level = std::clamp<int>(n.Level, -1, MaxLevel);
    for (int i = level + 1; i < ContextSlots; ++i)
        n.Contexts[i] = 0;
    return n;
}

std::uint64_t HashAttr(const DynInfo& r) noexcept
{
    unsigned char bytes[AttrBytes];
    std::memcpy(bytes, reinterpret_cast<const unsigned char*>(&r) + RunAttrBegin, AttrBytes);
    std::uint64_t h = 0x9E3779B97F4A7C15ull;
    std::size_t i = 0;
    for (; i + 8 <= AttrBytes; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, bytes + i, 8);
        h = (h ^ word) * 0xFF51AFD7ED558CCDull;
        h ^= h >> 32;
    }
    for (; i < AttrBytes; ++i)
        h = (h ^ bytes[i]) * 0x100000001B3ull;
    return h ^ (h >> 29);
}

bool SameAttr(const DynInfo& a, const DynInfo& b) noexcept
{
    return std::memcmp(reinterpret_cast<const unsigned char*>(&a) + RunAttrBegin,
                       reinterpret_cast<const unsigned char*>(&b) + RunAttrBegin, AttrBytes) == 0;
}

} // namespace

bool SameRun(const DynInfo& a, const DynInfo& b) noexcept
{
    return SameAttr(Normalized(a), Normalized(b));
}

RunPool::RunPool()
{
    Clear();
}

void RunPool::Clear()
{
    FRecords.clear();
    FHashes.clear();
    FTable.assign(1024, 0);
    (void)Intern(DynInfo{});
}

std::uint32_t RunPool::Intern(const DynInfo& r)
{
    const DynInfo n = Normalized(r);
    const std::uint64_t hash = HashAttr(n);
    const std::size_t mask = FTable.size() - 1;
    std::size_t slot = hash & mask;
    while (FTable[slot] != 0) {
        const std::uint32_t id = FTable[slot] - 1;
        if (FHashes[id] == hash && SameAttr(FRecords[id], n))
            return id;
        slot = (slot + 1) & mask;
    }
    const auto id = static_cast<std::uint32_t>(FRecords.size());
    FRecords.push_back(n);
    FHashes.push_back(hash);
    FTable[slot] = id + 1;
    if (FRecords.size() * 2 > FTable.size())
        Grow();
    return id;
}

void RunPool::Grow()
{
    std::vector<std::uint32_t> table(FTable.size() * 2, 0);
    const std::size_t mask = table.size() - 1;
    for (std::uint32_t id = 0; id < FRecords.size(); ++id) {
        std::size_t slot = FHashes[id] & mask;
        while (table[slot] != 0)
            slot = (slot + 1) & mask;
        table[slot] = id + 1;
    }
    FTable.swap(table);
}

std::size_t RunPool::MemoryBytes() const noexcept
{
    return FRecords.size() * (sizeof(DynInfo) + sizeof(std::uint64_t)) + FTable.capacity() * sizeof(std::uint32_t);
}

void TDynInfoArray::CheckIndex(int index) const
{
    if (index < 0 || index >= Count())
        throw EListError(Msg::ListIndexOutOfBounds);
}

DynInfo TDynInfoArray::Get(int index) const
{
    CheckIndex(index);
    DynInfo r = FPool->At(FSlots[index].Attr);
    r.Offset = FSlots[index].Offset;
    return r;
}

void TDynInfoArray::Set(int index, const DynInfo& r)
{
    CheckIndex(index);
    FSlots[index] = RunSlot{r.Offset, FPool->Intern(r)};
}

void TDynInfoArray::Insert(int index, const DynInfo& r)
{
    InsertId(index, r.Offset, FPool->Intern(r));
}

void TDynInfoArray::InsertId(int index, std::int32_t offset, std::uint32_t id)
{
    if (index < 0 || index > Count())
        throw EListError(Msg::ListIndexOutOfBounds);
    FSlots.insert(FSlots.begin() + index, RunSlot{offset, id});
}

void TDynInfoArray::Delete(int index)
{
    CheckIndex(index);
    FSlots.erase(FSlots.begin() + index);
}

void TDynInfoArray::DeleteRange(int first, int count)
{
    if (count <= 0)
        return;
    if (first < 0 || first + count > Count())
        throw EListError(Msg::ListIndexOutOfBounds);
    FSlots.erase(FSlots.begin() + first, FSlots.begin() + first + count);
}

int TDynInfoArray::LowerBound(std::int32_t off) const noexcept
{
    const auto it = std::lower_bound(FSlots.begin(), FSlots.end(), off,
                                     [](const RunSlot& s, std::int32_t o) { return s.Offset < o; });
    return static_cast<int>(it - FSlots.begin());
}

int TDynInfoArray::UpperBound(std::int32_t off) const noexcept
{
    const auto it = std::upper_bound(FSlots.begin(), FSlots.end(), off,
                                     [](std::int32_t o, const RunSlot& s) { return o < s.Offset; });
    return static_cast<int>(it - FSlots.begin());
}

void TDynInfoArray::ShiftOffsets(int index, std::int32_t delta) noexcept
{
    for (int i = std::max(index, 0); i < Count(); ++i)
        FSlots[i].Offset += delta;
}

} // namespace Lexigraf
