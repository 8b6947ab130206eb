// ParagraphStore.h - the paragraphs of an editor in blocks, so that splitting or joining paragraphs and
// finding a position cost the square root of the document, not the document.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "editor/Paragraph.h"

namespace Lexigraf {

class ParagraphStore {
public:
    ParagraphStore() = default;
    ParagraphStore(const ParagraphStore&) = delete;
    ParagraphStore& operator=(const ParagraphStore&) = delete;

    [[nodiscard]] int Count() const noexcept { return FCount; }
    // No range check: callers check against Count. The paragraph's block gets its paragraphs now if it has
    // none yet (raises bad_alloc when they do not fit).
    [[nodiscard]] TParagraph* At(int index) const
    {
        const int b = BlockOf(index);
        if (FBlocks[b].Lazy != nullptr)
            Materialize(b);
        return FBlocks[b].Pars[index - FFirstIndex[b]].get();
    }
    [[nodiscard]] std::int64_t StartPos(int index) const;
    // Characters plus one position per paragraph end between paragraphs.
    [[nodiscard]] std::int64_t TotalLength() const noexcept { return FTotalSizes - 1; }
    // Position clamped to 0..TotalLength; the end of a paragraph belongs to it.
    void Locate(std::int64_t position, int& index, int& offset) const;

    // Splits text into lines (at CR LF, lone CR and lone LF) for paragraphs of pool that view them. Only the
    // line lengths are taken now; a block's paragraphs are made when one of them is first asked for, so a
    // text opens at the cost of finding its line ends. text must stay valid while the store views it, and
    // the byte after it be a readable NUL when nulAfter (else the last line is copied when it is made).
    void Load(RunPool& pool, std::string_view text, bool nulAfter);
    void Insert(int index, std::unique_ptr<TParagraph> paragraph);
    void Erase(int index, int count);
    // The text of paragraph index changed length.
    void LengthChanged(int index);

    template <typename F>
    void ForEach(F&& f) const
    {
        for (int b = 0; b < static_cast<int>(FBlocks.size()); ++b) {
            if (FBlocks[b].Lazy != nullptr)
                Materialize(b);
            for (const auto& par : FBlocks[b].Pars)
                f(*par);
        }
    }

private:
    struct Block {
        std::vector<std::unique_ptr<TParagraph>> Pars; // empty while Lazy is set
        std::vector<std::int32_t> Sizes;              // length + 1 per paragraph
        std::int64_t Chars = 0;                       // sum of Sizes
        const char* Lazy = nullptr;                   // the first line of a block without paragraphs yet
    };
    [[nodiscard]] int BlockOf(int index) const
    {
        // Scans and edits stay in one block for long; only a jump needs the search.
        if (FValid == static_cast<int>(FBlocks.size()) && FLastBlock < FValid) {
            const int first = FFirstIndex[FLastBlock];
            if (index >= first && index < first + static_cast<int>(FBlocks[FLastBlock].Sizes.size()))
                return FLastBlock;
        }
        return FindBlock(index);
    }
    [[nodiscard]] int FindBlock(int index) const;
    void Materialize(int block) const;
    void Refresh() const;
    void Invalidate(int block) noexcept;
    void SplitIfLarge(int block);

    // Blocks without paragraphs get them on first use, also in const calls.
    mutable std::vector<Block> FBlocks;
    int FCount = 0;
    std::int64_t FTotalSizes = 0;
    RunPool* FPool = nullptr;
    const char* FTextEnd = nullptr; // of the text the lazy blocks view
    bool FNulAfter = false;
    // Prefix sums over blocks, valid for blocks below FValid.
    mutable std::vector<int> FFirstIndex;
    mutable std::vector<std::int64_t> FFirstPos;
    mutable int FValid = 0;
    mutable int FLastBlock = 0;
};

} // namespace Lexigraf
