// ParagraphStore.h - the paragraphs of an editor in blocks, so that splitting or joining paragraphs and
// finding a position cost the square root of the document, not the document.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "editor/Paragraph.h"

namespace Lexigraf {

class ParagraphStore {
public:
    ParagraphStore() = default;
    ParagraphStore(const ParagraphStore&) = delete;
    ParagraphStore& operator=(const ParagraphStore&) = delete;

    [[nodiscard]] int Count() const noexcept { return FCount; }
    // No range check: callers check against Count.
    [[nodiscard]] TParagraph* At(int index) const
    {
        const int b = BlockOf(index);
        return FBlocks[b].Pars[index - FFirstIndex[b]].get();
    }
    [[nodiscard]] std::int64_t StartPos(int index) const;
    // Characters plus one position per paragraph end between paragraphs.
    [[nodiscard]] std::int64_t TotalLength() const noexcept { return FTotalSizes - 1; }
    // Position clamped to 0..TotalLength; the end of a paragraph belongs to it.
    void Locate(std::int64_t position, int& index, int& offset) const;

    void Reset(std::vector<std::unique_ptr<TParagraph>> paragraphs);
    void Insert(int index, std::unique_ptr<TParagraph> paragraph);
    void Erase(int index, int count);
    // The text of paragraph index changed length.
    void LengthChanged(int index);

    template <typename F>
    void ForEach(F&& f) const
    {
        for (const Block& block : FBlocks)
            for (const auto& par : block.Pars)
                f(*par);
    }

private:
    struct Block {
        std::vector<std::unique_ptr<TParagraph>> Pars;
        std::vector<std::int32_t> Sizes; // length + 1 per paragraph
        std::int64_t Chars = 0;          // sum of Sizes
    };
    [[nodiscard]] int BlockOf(int index) const
    {
        // Scans and edits stay in one block for long; only a jump needs the search.
        if (FValid == static_cast<int>(FBlocks.size()) && FLastBlock < FValid) {
            const int first = FFirstIndex[FLastBlock];
            if (index >= first && index < first + static_cast<int>(FBlocks[FLastBlock].Pars.size()))
                return FLastBlock;
        }
        return FindBlock(index);
    }
    [[nodiscard]] int FindBlock(int index) const;
    void Refresh() const;
    void Invalidate(int block) noexcept;
    void SplitIfLarge(int block);

    std::vector<Block> FBlocks;
    int FCount = 0;
    std::int64_t FTotalSizes = 0;
    // Prefix sums over blocks, valid for blocks below FValid.
    mutable std::vector<int> FFirstIndex;
    mutable std::vector<std::int64_t> FFirstPos;
    mutable int FValid = 0;
    mutable int FLastBlock = 0;
};

} // namespace Lexigraf
