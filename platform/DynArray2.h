// DynArray2.h - growable array of records kept in fixed-size blocks, so a record never moves once stored.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <vector>

#include "platform/Exceptions.h"
#include "platform/Messages.h"

namespace Lexigraf {

template <typename Rec, std::size_t BlockSize = 64>
class TDynArray2 {
public:
    TDynArray2() = default;
    // Deleted so record arrays can not be copied: callers hold record addresses.
    TDynArray2(const TDynArray2&) = delete;
    TDynArray2& operator=(const TDynArray2&) = delete;

    [[nodiscard]] int Count() const noexcept { return FCount; }

    // n below 0 counts as 0. New records are value-initialised; records beyond n are reset.
    void SetCount(int n)
    {
        if (n < 0)
            n = 0;
        while (Capacity() < static_cast<std::size_t>(n))
            FBlocks.push_back(std::make_unique<Block>());
        for (int i = n; i < FCount; ++i)
            Slot(i) = Rec{};
        FCount = n;
    }

    // Raises EListError "List index out of bounds" outside 0..Count-1.
    [[nodiscard]] Rec* ItemPtr(int index)
    {
        CheckIndex(index);
        return &Slot(index);
    }
    [[nodiscard]] const Rec* ItemPtr(int index) const
    {
        CheckIndex(index);
        return &const_cast<TDynArray2*>(this)->Slot(index);
    }

    // Appends a copy of rec; returns its index (Count-1).
    int Add(const Rec& rec)
    {
        SetCount(FCount + 1);
        Slot(FCount - 1) = rec;
        return FCount - 1;
    }

protected:
    // Count 0, storage cut back to one block.
    void ResetStorage()
    {
        SetCount(0);
        if (FBlocks.size() > 1)
            FBlocks.resize(1);
    }

private:
    using Block = std::array<Rec, BlockSize>;

    [[nodiscard]] std::size_t Capacity() const noexcept { return FBlocks.size() * BlockSize; }
    [[nodiscard]] Rec& Slot(int index) { return (*FBlocks[index / BlockSize])[index % BlockSize]; }
    void CheckIndex(int index) const
    {
        if (index < 0 || index >= FCount)
            throw EListError(Msg::ListIndexOutOfBounds);
    }

    std::vector<std::unique_ptr<Block>> FBlocks;
    int FCount = 0;
};

} // namespace Lexigraf
