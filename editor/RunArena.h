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
    // Arrays of up to ExactSlots slots have a class of their own each: a scanned paragraph keeps its runs
    // in an array of their exact size, most of a few runs. Above, classes double up to 1 << MaxClassBits
    // slots (32 KB); larger arrays come from operator new.
    static constexpr int ExactSlots = 32;
    static constexpr int FirstDoubledBits = 6; // 33 to 64 slots
    static constexpr int MaxClassBits = 12;
    static constexpr int ClassCount = ExactSlots + 1 + MaxClassBits - FirstDoubledBits + 1;
    struct FreeBlock {
        FreeBlock* Next;
    };
    // -1: too large for a class.
    [[nodiscard]] static int ClassOf(std::size_t n) noexcept;
    [[nodiscard]] static std::size_t ClassSlots(int cls) noexcept;

    std::vector<void*> FChunks;
    char* FBump = nullptr;
    std::size_t FBumpLeft = 0;
    FreeBlock* FFree[ClassCount] = {};
    std::size_t FLargeBytes = 0;
};

} // namespace Lexigraf
