// Paragraph.cpp - paragraphs are allocated from shared blocks, reused through a free list.
#include "editor/Paragraph.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

#include <sys/mman.h>

namespace Lexigraf {

namespace {

// Blocks stay for the life of the program: a closed document's paragraphs serve the next one.
class ParagraphSlab {
public:
    void* Allocate()
    {
        void* slot = nullptr;
        (void)AllocateMany(&slot, 1); // one slot or bad_alloc
        return slot;
    }

    // Up to count slots into slots under one lock; returns how many (all of them unless memory ran out).
    int AllocateMany(void** slots, int count)
    {
        std::lock_guard<std::mutex> lock(FMutex);
        int taken = 0;
        for (; taken < count && FFree != nullptr; ++taken) {
            slots[taken] = FFree;
            FFree = FFree->Next;
        }
        for (; taken < count; ++taken) {
            if (FLeft == 0) {
                try {
                    NewBlock();
                } catch (const std::bad_alloc&) {
                    if (taken == 0)
                        throw;
                    return taken;
                }
            }
            slots[taken] = FNext;
            FNext += SlotSize;
            --FLeft;
        }
        return taken;
    }

    void ReleaseMany(void* const* slots, int count) noexcept
    {
        std::lock_guard<std::mutex> lock(FMutex);
        for (int i = 0; i < count; ++i) {
            auto* slot = static_cast<FreeSlot*>(slots[i]);
            slot->Next = FFree;
            FFree = slot;
        }
    }

    void Release(void* p) noexcept { ReleaseMany(&p, 1); }

    static constexpr std::size_t SlotSize = (sizeof(TParagraph) + alignof(TParagraph) - 1) / alignof(TParagraph) *
                                            alignof(TParagraph);

private:
    // Called with the lock held.
    void NewBlock()
    {
        void* block = std::aligned_alloc(BlockSize, BlockSize);
        if (block == nullptr)
            throw std::bad_alloc();
        // Only a hint: without huge pages the block works the same.
        (void)madvise(block, BlockSize, MADV_HUGEPAGE);
        FBlocks.push_back(block);
        FNext = static_cast<char*>(block);
        FLeft = BlockSize / SlotSize;
    }

    static constexpr std::size_t BlockSize = std::size_t{2} << 20;
    struct FreeSlot {
        FreeSlot* Next;
    };
    std::mutex FMutex;
    std::vector<void*> FBlocks;
    char* FNext = nullptr;
    std::size_t FLeft = 0;
    FreeSlot* FFree = nullptr;
};

ParagraphSlab& Slab()
{
    static ParagraphSlab* slab = new ParagraphSlab; // never destroyed: paragraphs may outlive statics
    return *slab;
}

} // namespace

std::uint64_t TParagraph::NextTextSerial(bool owns) noexcept
{
    static std::atomic<std::uint64_t> serial{0};
    return (serial.fetch_add(1, std::memory_order_relaxed) + 1) * 2 + (owns ? 1 : 0);
}

namespace {
constexpr std::size_t CapacityBytes = sizeof(std::uint32_t);

char* BufferOf(const char* text) noexcept
{
    return const_cast<char*>(text) - CapacityBytes;
}
} // namespace

std::uint32_t TParagraph::TextCapacity() const noexcept
{
    if (!OwnsText())
        return 0;
    std::uint32_t capacity;
    std::memcpy(&capacity, BufferOf(FData), CapacityBytes);
    return capacity;
}

TParagraph::TParagraph(RunPool& pool, std::string_view text) : FTextSerial(NextTextSerial(false)), FExtra(pool)
{
    if (!text.empty())
        ReplaceText(0, 0, text);
}

TParagraph::~TParagraph()
{
    if (OwnsText())
        std::free(BufferOf(FData));
}

void TParagraph::ReplaceText(std::size_t off, std::size_t len, std::string_view insert)
{
    // Lengths are ints to the paragraph's readers.
    constexpr std::size_t MaxLength = INT32_MAX - 1;
    const std::size_t length = FLength - len + insert.size();
    if (length > MaxLength)
        throw std::bad_alloc();
    char* data = const_cast<char*>(FData);
    const std::size_t oldCapacity = TextCapacity();
    if (oldCapacity == 0 || length > oldCapacity) {
        // Room to grow by half again: typing into a long line copies it now and then, not at every key.
        const std::size_t grown = std::max(length, oldCapacity * 3 / 2);
        const std::size_t capacity = std::max<std::size_t>(oldCapacity == 0 ? length : std::min(grown, MaxLength), 1);
        auto* buffer = static_cast<char*>(std::malloc(CapacityBytes + capacity + 1));
        if (buffer == nullptr)
            throw std::bad_alloc();
        const auto stored = static_cast<std::uint32_t>(capacity);
        std::memcpy(buffer, &stored, CapacityBytes);
        char* const fresh = buffer + CapacityBytes;
        std::memcpy(fresh, FData, off);
        std::memcpy(fresh + off, insert.data(), insert.size());
        std::memcpy(fresh + off + insert.size(), FData + off + len, FLength - off - len);
        if (oldCapacity > 0)
            std::free(BufferOf(data));
        data = fresh;
    } else {
        std::memmove(data + off + insert.size(), data + off + len, FLength - off - len);
        std::memcpy(data + off, insert.data(), insert.size());
    }
    data[length] = '\0';
    FData = data;
    FLength = static_cast<std::uint32_t>(length);
    FTextSerial = NextTextSerial(true);
}

void* TParagraph::operator new(std::size_t size)
{
    // A class derived from TParagraph would not fit a slot.
    if (size != sizeof(TParagraph))
        return ::operator new(size);
    return Slab().Allocate();
}

TParagraph::SlotBatch::~SlotBatch()
{
    Slab().ReleaseMany(FSlots + FNext, FCount - FNext);
}

void* TParagraph::SlotBatch::Take()
{
    if (FNext == FCount) {
        FCount = Slab().AllocateMany(FSlots, FWant);
        FNext = 0;
    }
    return FSlots[FNext++];
}

void TParagraph::operator delete(void* p, std::size_t size) noexcept
{
    if (size != sizeof(TParagraph)) {
        ::operator delete(p);
        return;
    }
    Slab().Release(p);
}

} // namespace Lexigraf
