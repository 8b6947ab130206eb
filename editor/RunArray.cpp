// RunArray.cpp - the attribute pool and the per-paragraph run arrays.
#include "editor/RunArray.h"

#include <algorithm>
#include <cstring>

#include "platform/Exceptions.h"
#include "platform/Messages.h"

namespace Lexigraf {

namespace {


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
    FTable.assign(1024, 0);
    FLast = 0;
    (void)Intern(DynInfo{});
}

std::uint32_t RunPool::Intern(const DynInfo& r)
{
    if (FCount > 0 && SameAttr(At(FLast), r))
        return FLast;
    const std::uint64_t hash = HashAttr(r);
    const std::size_t mask = FTable.size() - 1;
    std::size_t slot = hash & mask;
    while (FTable[slot] != 0) {
        const std::uint32_t id = FTable[slot] - 1;
        if (FHashes[id] == hash && SameAttr(At(id), r))
            return FLast = id;
        slot = (slot + 1) & mask;
    }
    const std::uint32_t id = FCount;
    if ((id & (RecordBlockSize - 1)) == 0)
        FRecords.push_back(std::make_unique<std::array<DynInfo, RecordBlockSize>>());
    (*FRecords.back())[id & (RecordBlockSize - 1)] = Normalized(r);
    ++FCount;
    FHashes.push_back(hash);
    FTable[slot] = id + 1;
    if (FCount * 2 > FTable.size())
        Grow();
    return FLast = id;
}

void RunPool::Grow()
{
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

void TDynInfoArray::Replace(int first, int count, const RunSlot* with, int withCount)
{
    if (first < 0 || count < 0 || first + count > Count())
        throw EListError(Msg::ListIndexOutOfBounds);
    const auto oldSize = FSlots.size();
    const int added = withCount - count;
    if (added != 0) {
        const std::size_t tail = oldSize - static_cast<std::size_t>(first + count);
        for (int i = 0; i < added; ++i)
            FSlots.push_back(RunSlot{});
        RunSlot* data = FSlots.data();
        std::memmove(data + first + withCount, data + first + count, tail * sizeof(RunSlot));
        if (added < 0)
            FSlots.resize(oldSize - static_cast<std::size_t>(-added));
    }
    std::copy(with, with + withCount, FSlots.data() + first);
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
