// RunArena.h - storage for the run arrays of one editor: size classes carved from large chunks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Lexigraf {

struct RunSlot {
    std::int32_t Offset;
    std::uint32_t Attr;
};

// A first scan gives hundreds of thousands of paragraphs a run array each. Taking them from 2 MB chunks
// that the system may back with huge pages costs a few page faults instead of one per 4 KB, which is most
// of the first scan's time on a virtual machine. Freed arrays go to a free list per size class.
class RunArena {
public:
    RunArena() = default;
    ~RunArena();
    RunArena(const RunArena&) = delete;
    RunArena& operator=(const RunArena&) = delete;

    [[nodiscard]] RunSlot* Allocate(std::size_t n);
    void Deallocate(RunSlot* p, std::size_t n) noexcept;
    // Chunks plus the arrays too large for a size class.
    [[nodiscard]] std::size_t MemoryBytes() const noexcept { return FChunks.size() * ChunkSize + FLargeBytes; }

    static constexpr std::size_t ChunkSize = std::size_t{2} << 20;

private:
    static constexpr int MinClassBits = 2; // 4 slots, 32 bytes
    static constexpr int MaxClassBits = 12; // 4096 slots, 32 KB; larger arrays come from operator new
    struct FreeBlock {
        FreeBlock* Next;
    };
    [[nodiscard]] static int ClassOf(std::size_t n) noexcept;

    std::vector<void*> FChunks;
    char* FBump = nullptr;
    std::size_t FBumpLeft = 0;
    FreeBlock* FFree[MaxClassBits + 1] = {};
    std::size_t FLargeBytes = 0;
};

// The allocator of the run vectors: all arrays of one editor share its arena.
template <typename T>
struct RunAllocator {
    using value_type = T;
    using propagate_on_container_swap = std::true_type;
    using propagate_on_container_copy_assignment = std::true_type;
    using propagate_on_container_move_assignment = std::true_type;

    explicit RunAllocator(RunArena& arena) noexcept : Arena(&arena) {}
    template <typename U>
    RunAllocator(const RunAllocator<U>& other) noexcept : Arena(other.Arena)
    {
    }
    [[nodiscard]] T* allocate(std::size_t n)
    {
        static_assert(sizeof(T) == sizeof(RunSlot));
        return reinterpret_cast<T*>(Arena->Allocate(n));
    }
    void deallocate(T* p, std::size_t n) noexcept { Arena->Deallocate(reinterpret_cast<RunSlot*>(p), n); }
    friend bool operator==(const RunAllocator& a, const RunAllocator& b) noexcept { return a.Arena == b.Arena; }

    RunArena* Arena;
};

using RunSlotVector = std::vector<RunSlot, RunAllocator<RunSlot>>;

} // namespace Lexigraf
