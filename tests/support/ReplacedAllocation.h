// ReplacedAllocation.h - replaces the program's operator new and delete with ones that go through
// TestAllocate, so a test can refuse allocations. Include it in exactly one file of a test program, which
// defines TestAllocate.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <new>

// Returns a block of size bytes or throws std::bad_alloc; MallocOrThrow is the plain way to get one.
void* TestAllocate(std::size_t size);

inline void* MallocOrThrow(std::size_t size)
{
    if (void* block = std::malloc(size == 0 ? 1 : size))
        return block;
    throw std::bad_alloc();
}

// Every form that pairs with the replaced delete is replaced too: a library may allocate through the
// nothrow or array forms (std::stable_sort takes its buffer with nothrow new), and an allocator left to
// the runtime would meet free() here.
void* operator new(std::size_t size)
{
    return TestAllocate(size);
}
void* operator new[](std::size_t size)
{
    return TestAllocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    try {
        return TestAllocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept
{
    return operator new(size, tag);
}
// Kept out of line: inlined, g++ would see free() meet a pointer from new and warn.
[[gnu::noinline]] void operator delete(void* block) noexcept
{
    std::free(block);
}
[[gnu::noinline]] void operator delete(void* block, std::size_t) noexcept
{
    std::free(block);
}
[[gnu::noinline]] void operator delete[](void* block) noexcept
{
    std::free(block);
}
[[gnu::noinline]] void operator delete[](void* block, std::size_t) noexcept
{
    std::free(block);
}
[[gnu::noinline]] void operator delete(void* block, const std::nothrow_t&) noexcept
{
    std::free(block);
}
[[gnu::noinline]] void operator delete[](void* block, const std::nothrow_t&) noexcept
{
    std::free(block);
}
