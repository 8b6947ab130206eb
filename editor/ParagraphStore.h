// ParagraphStore.h - the paragraphs of an editor in blocks, so that splitting or joining paragraphs costs the
// square root of the document and finding a position its logarithm, not the document.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "editor/Paragraph.h"
#include "editor/TextLines.h"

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
        int first = 0;
        const int b = BlockOf(index, first);
        const Block& block = FBlocks[b];
        const auto local = static_cast<std::size_t>(index - first);
        if (block.Lazy != nullptr) {
            const std::size_t chunk = local / ChunkSize;
            if (block.Chunks.empty() || block.Chunks[chunk].Pars == nullptr)
                MakeChunk(b, chunk);
            // Making the last chunk makes the block whole.
            if (block.Lazy != nullptr)
                return (*block.Chunks[chunk].Pars)[local % ChunkSize].get();
        }
        return block.Pars[local].get();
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

    // The start state of paragraph index, read and set without making its block's paragraphs. Setting it
    // changes nothing else: runs kept for the paragraph stay as they are.
    [[nodiscard]] std::uint32_t StartStateOf(int index) const;
    void SetStartStateOf(int index, std::uint32_t id);

    // A scan of a whole text keeps the runs of a block that has no paragraph objects in the block itself,
    // 8 bytes a paragraph beside the runs instead of a paragraph object each; the objects are made, runs
    // and all, when one of them is asked for. When index begins such a block and none of its paragraphs was
    // scanned, scans the block's paragraphs through
    //     bool scan(const TextLines& lines, std::uint32_t startState, KeptLine* kept,
    //               std::vector<RunSlot>& runs, std::uint32_t& endState)
    // (as TPlusHighlighter::ScanLinesFast; false: beyond that scan), keeps the runs, hands the end state to
    // the next paragraph and returns the paragraphs scanned, with chars their length plus one each. 0 when
    // it did not scan the block: then nothing is kept.
    template <typename Scan>
    int ScanKept(int index, Scan&& scan, std::int64_t& chars);

    // Calls f(text, startState, runs) for each paragraph in order, without making paragraph objects for
    // the blocks that keep their runs or were not asked for yet (those have no runs and start state 0 but
    // for the first). The byte after each text is readable, as after TParagraph::Text.
    template <typename F>
    void ForEachParagraph(F&& f) const;
    // Every run and start state dropped, storage kept where paragraphs have it.
    void ClearRuns();
    // Bytes of the runs that blocks keep.
    [[nodiscard]] std::size_t KeptRunBytes() const noexcept;

private:
    // Paragraph objects are made a chunk of a block at a time: an edit in a block that keeps its runs
    // pays for its chunk, not for the block.
    static constexpr std::size_t ChunkSize = 8;
    using ChunkPars = std::array<std::unique_ptr<TParagraph>, ChunkSize>;
    // A chunk of a block that is not made whole yet: where its text begins (known for each made chunk and
    // the one after it), and its objects once made. An edit's first use of a block costs its chunk, not
    // a slot for every paragraph of the block.
    struct LazyChunk {
        const char* Text = nullptr;
        std::unique_ptr<ChunkPars> Pars;
    };
    struct Block {
        std::vector<std::int32_t> Sizes; // length + 1 per paragraph
        std::int64_t Chars = 0;          // sum of Sizes
        // A paragraph object per paragraph once the block has them all (Lazy is null then); empty before.
        std::vector<std::unique_ptr<TParagraph>> Pars;
        const char* Lazy = nullptr; // the first line of a block some paragraphs of which have no object yet
        // Some line of the lazy block ends at CR LF. Where not, each line begins right after the one before
        // and its line end, so the lines are found from their sizes without reading the text.
        bool CrLf = false;
        // While Lazy is set: the first paragraph's start state, the runs of every paragraph once the block
        // is scanned (then Kept has one entry per paragraph), and once a chunk is made, how many paragraphs
        // have objects and every chunk (empty before).
        std::uint32_t FirstStart = 0;
        std::uint32_t Made = 0;
        std::vector<KeptLine> Kept;
        std::vector<RunSlot> KeptRuns;
        std::vector<LazyChunk> Chunks;
    };
    // The lines of a lazy block.
    [[nodiscard]] TextLines LinesOf(const Block& block) const noexcept
    {
        return TextLines{.First = block.Lazy,
                         .Sizes = block.Sizes.data(),
                         .Count = static_cast<int>(block.Sizes.size()),
                         .TextEnd = FTextEnd,
                         .CrLf = block.CrLf};
    }
    // The block that holds paragraph index, and the index of its first paragraph.
    [[nodiscard]] int BlockOf(int index, int& first) const
    {
        // Scans and edits stay in one block for long; only a jump needs the search.
        if (FLastValid && index >= FLastFirst &&
            index < FLastFirst + static_cast<int>(FBlocks[FLastBlock].Sizes.size())) {
            first = FLastFirst;
            return FLastBlock;
        }
        return FindBlock(index, first);
    }
    [[nodiscard]] int FindBlock(int index, int& first) const;
    // Makes the objects of one chunk of a block without them; Materialize, of all its chunks.
    void MakeChunk(int block, std::size_t chunk) const;
    void Materialize(int block) const;
    // The paragraph's object, when it has one.
    [[nodiscard]] TParagraph* Held(int block, int local) const noexcept;
    // Block b gained count paragraphs and chars positions (either may be negative).
    void Grew(int b, int count, std::int64_t chars) noexcept;
    // Blocks were added or removed: the sums are made again when next asked for.
    void BlocksChanged() noexcept;
    void BuildSums() const;
    void SplitIfLarge(int block);

    // Blocks without paragraphs get them on first use, also in const calls.
    mutable std::vector<Block> FBlocks;
    int FCount = 0;
    std::int64_t FTotalSizes = 0;
    RunPool* FPool = nullptr;
    const char* FTextEnd = nullptr; // of the text the lazy blocks view
    bool FNulAfter = false;
    // Paragraphs and positions before each block, as Fenwick trees over the blocks (1-based): a sum, a
    // search and an edit's update each cost the logarithm of the block count, where sums kept per block
    // would cost an edit a pass over every block after it (tens of microseconds on a gigabyte text).
    mutable std::vector<int> FIndexTree;
    mutable std::vector<std::int64_t> FPosTree;
    mutable bool FSumsValid = false;
    // The block found last, with its first paragraph and position.
    mutable bool FLastValid = false;
    mutable int FLastBlock = 0;
    mutable int FLastFirst = 0;
    mutable std::int64_t FLastFirstPos = 0;
    // A block's lines and runs while ScanKept scans it (room, not sizes), so each block's own are exactly
    // its size.
    std::vector<KeptLine> FKeptLines;
    std::vector<RunSlot> FKeptRuns;
};

template <typename Scan>
int ParagraphStore::ScanKept(int index, Scan&& scan, std::int64_t& chars)
{
    int first = 0;
    const int b = BlockOf(index, first);
    Block& block = FBlocks[b];
    const bool lastBlock = b + 1 == static_cast<int>(FBlocks.size());
    // The text's last line has no readable byte after it unless a NUL follows the text.
    if (block.Lazy == nullptr || !block.Chunks.empty() || !block.Kept.empty() || index != first ||
        (lastBlock && !FNulAfter))
        return 0;
    const int count = static_cast<int>(block.Sizes.size());
    if (FKeptLines.size() < block.Sizes.size())
        FKeptLines.resize(block.Sizes.size());
    std::uint32_t state = 0;
    TextLines lines = LinesOf(block);
    lines.EndsText = lastBlock;
    if (!scan(lines, block.FirstStart, FKeptLines.data(), FKeptRuns, state))
        return 0;
    const std::uint32_t runCount = count > 0 ? FKeptLines[static_cast<std::size_t>(count) - 1].RunsEnd : 0;
    block.Kept.assign(FKeptLines.begin(), FKeptLines.begin() + count);
    block.KeptRuns.assign(FKeptRuns.begin(), FKeptRuns.begin() + runCount);
    if (!lastBlock)
        SetStartStateOf(index + count, state);
    chars = block.Chars;
    return count;
}

template <typename F>
void ParagraphStore::ForEachParagraph(F&& f) const
{
    for (int b = 0; b < static_cast<int>(FBlocks.size()); ++b) {
        Block& block = FBlocks[b];
        if (block.Lazy != nullptr && b + 1 == static_cast<int>(FBlocks.size()) && !FNulAfter)
            Materialize(b);
        if (block.Lazy == nullptr) {
            for (const auto& par : block.Pars)
                f(par->Text(), par->StartStateId(), par->GetRuns().Slots());
            continue;
        }
        // Read into locals first: f could change the members for all the compiler knows.
        const TextLines lines = LinesOf(block);
        const char* p = lines.First;
        if (block.Chunks.empty() && !block.Kept.empty()) {
            const KeptLine* const kept = block.Kept.data();
            const RunSlot* const runs = block.KeptRuns.data();
            std::uint32_t runsBegin = 0;
            for (int i = 0; i < lines.Count; ++i) {
                const int length = lines.Sizes[i] - 1;
                f(std::string_view(p, static_cast<std::size_t>(length)), kept[i].StartState,
                  std::span<const RunSlot>(runs + runsBegin, kept[i].RunsEnd - runsBegin));
                runsBegin = kept[i].RunsEnd;
                p = lines.After(p, length);
            }
            continue;
        }
        for (std::size_t i = 0; i < block.Sizes.size(); ++i) {
            // A chunk is made whole or not at all; the text of one that is not is found from where it begins.
            if (!block.Chunks.empty()) {
                const LazyChunk& chunk = block.Chunks[i / ChunkSize];
                // Known for every chunk after a made one.
                if (i % ChunkSize == 0 && chunk.Text != nullptr)
                    p = chunk.Text;
                if (chunk.Pars != nullptr) {
                    TParagraph& par = *(*chunk.Pars)[i % ChunkSize];
                    f(par.Text(), par.StartStateId(), par.GetRuns().Slots());
                    continue;
                }
            }
            const std::string_view line(p, static_cast<std::size_t>(block.Sizes[i] - 1));
            if (block.Kept.empty()) {
                f(line, i == 0 ? block.FirstStart : 0u, std::span<const RunSlot>());
            } else {
                const std::uint32_t runsBegin = i > 0 ? block.Kept[i - 1].RunsEnd : 0;
                f(line, block.Kept[i].StartState,
                  std::span<const RunSlot>(block.KeptRuns.data() + runsBegin, block.Kept[i].RunsEnd - runsBegin));
            }
            p = lines.After(line.data(), static_cast<int>(line.size()));
        }
    }
}

} // namespace Lexigraf
