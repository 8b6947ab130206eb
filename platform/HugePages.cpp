// HugePages.cpp - huge-page blocks, and a heap grown ahead on huge pages.
#include "platform/HugePages.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <new>

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

namespace Lexigraf {

void HugeBlockFree::operator()(char* p) const noexcept
{
    std::free(p);
}

HugeBlock AllocateHugeBlock(std::size_t bytes)
{
    const std::size_t size = (bytes + HugePageSize - 1) / HugePageSize * HugePageSize;
    void* block = std::aligned_alloc(HugePageSize, size == 0 ? HugePageSize : size);
    if (block == nullptr)
        throw std::bad_alloc();
    (void)madvise(block, size, MADV_HUGEPAGE);
    return HugeBlock(static_cast<char*>(block));
}

void PrepareHeapOnHugePages(std::size_t bytes) noexcept
{
    // glibc's largest threshold for taking a block from the heap rather than from its own mapping.
    constexpr std::size_t Most = std::size_t{32} << 20;
    bytes = std::min(bytes, Most - HugePageSize);
    if (bytes < 4 * HugePageSize)
        return;
    // A block of this size now comes from the heap, and freeing it gives nothing back to the system.
    (void)mallopt(M_MMAP_THRESHOLD, static_cast<int>(Most));
    (void)mallopt(M_TRIM_THRESHOLD, static_cast<int>(2 * Most));
    void* const block = std::malloc(bytes);
    if (block == nullptr)
        return;
    const auto from = reinterpret_cast<std::uintptr_t>(block);
    const auto to = reinterpret_cast<std::uintptr_t>(sbrk(0));
    const std::uintptr_t first = (from + HugePageSize - 1) / HugePageSize * HugePageSize;
    // Another arena or a mapping of its own: the heap did not grow here, and nothing is marked.
    if (to > first + HugePageSize && to - from <= 2 * bytes)
        (void)madvise(reinterpret_cast<void*>(first), (to - first) / HugePageSize * HugePageSize, MADV_HUGEPAGE);
    std::free(block);
}

} // namespace Lexigraf
