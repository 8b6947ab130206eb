// RunArena.cpp - size-class allocation of run arrays from huge-page chunks.
#include "editor/RunArena.h"

#include <bit>
#include <cstdlib>
#include <new>

#include <sys/mman.h>

namespace Lexigraf {

RunArena::~RunArena()
{
    for (void* chunk : FChunks)
        std::free(chunk);
}

int RunArena::ClassOf(std::size_t n) noexcept
{
    if (n <= ExactSlots)
        return n == 0 ? 1 : static_cast<int>(n);
    const int bits = std::bit_width(n - 1);
    return bits > MaxClassBits ? -1 : ExactSlots + 1 + bits - FirstDoubledBits;
}

std::size_t RunArena::ClassSlots(int cls) noexcept
{
    return cls <= ExactSlots ? static_cast<std::size_t>(cls)
                             : std::size_t{1} << (cls - ExactSlots - 1 + FirstDoubledBits);
}

RunSlot* RunArena::Allocate(std::size_t n)
{
    const int cls = ClassOf(n);
    if (cls < 0) {
        FLargeBytes += n * sizeof(RunSlot);
        return static_cast<RunSlot*>(::operator new(n * sizeof(RunSlot)));
    }
    if (FreeBlock* block = FFree[cls]) {
        FFree[cls] = block->Next;
        return reinterpret_cast<RunSlot*>(block);
    }
    const std::size_t bytes = ClassSlots(cls) * sizeof(RunSlot);
    if (FBumpLeft < bytes) {
        // The tail of the old chunk is too small for this class; it stays unused.
        void* chunk = std::aligned_alloc(ChunkSize, ChunkSize);
        if (chunk == nullptr)
            throw std::bad_alloc();
        FChunks.push_back(chunk);
        // Only a hint: without huge pages the chunk works the same.
        (void)madvise(chunk, ChunkSize, MADV_HUGEPAGE);
        FBump = static_cast<char*>(chunk);
        FBumpLeft = ChunkSize;
    }
    auto* p = reinterpret_cast<RunSlot*>(FBump);
    FBump += bytes;
    FBumpLeft -= bytes;
    return p;
}

void RunArena::Deallocate(RunSlot* p, std::size_t n) noexcept
{
    const int cls = ClassOf(n);
    if (cls < 0) {
        FLargeBytes -= n * sizeof(RunSlot);
        ::operator delete(p);
        return;
    }
    auto* block = reinterpret_cast<FreeBlock*>(p);
    block->Next = FFree[cls];
    FFree[cls] = block;
}

} // namespace Lexigraf
