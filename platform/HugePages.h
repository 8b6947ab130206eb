// HugePages.h - memory on 2 MB pages where the system offers them. On virtual machines the first touch of
// each 4 KB page is costly: megabytes of fresh memory cost more to fault in than to fill.
#pragma once

#include <cstddef>
#include <memory>

namespace Lexigraf {

inline constexpr std::size_t HugePageSize = std::size_t{2} << 20;

struct HugeBlockFree {
    void operator()(char* p) const noexcept;
};
using HugeBlock = std::unique_ptr<char[], HugeBlockFree>;

// A block of at least bytes (rounded up to whole huge pages), marked for huge pages; only a hint, the block
// works the same without them. Raises std::bad_alloc.
[[nodiscard]] HugeBlock AllocateHugeBlock(std::size_t bytes);

// Grows the heap by about bytes, marked for huge pages, and keeps it: a program about to make that much
// of small allocations (a text's paragraphs) takes them from there. For a process that owns its heap
// (lexigraf-cli), not for a library's caller: it changes how the heap grows and is trimmed.
void PrepareHeapOnHugePages(std::size_t bytes) noexcept;

} // namespace Lexigraf
