// ParagraphStore.cpp - blocked paragraph storage with lazily refreshed prefix sums and lazily made paragraphs.
#include "editor/ParagraphStore.h"

#include <algorithm>
#include <new>

#include "editor/LineSplit.h"

namespace Lexigraf {

namespace {

constexpr std::size_t BlockTarget = 256;
constexpr std::size_t BlockLimit = 2 * BlockTarget;

std::int32_t SizeOf(const TParagraph& p)
{
    return p.ParLength() + 1;
}

} // namespace

void ParagraphStore::Invalidate(int block) noexcept
{
    FValid = std::min(FValid, block);
}

void ParagraphStore::Refresh() const
{
    const int n = static_cast<int>(FBlocks.size());
    FValid = std::min(FValid, n);
    if (FValid == n && static_cast<int>(FFirstIndex.size()) == n)
        return;
    FFirstIndex.resize(n);
    FFirstPos.resize(n);
    int index = FValid > 0 ? FFirstIndex[FValid - 1] + static_cast<int>(FBlocks[FValid - 1].Sizes.size()) : 0;
    std::int64_t pos = FValid > 0 ? FFirstPos[FValid - 1] + FBlocks[FValid - 1].Chars : 0;
    for (int b = FValid; b < n; ++b) {
        FFirstIndex[b] = index;
        FFirstPos[b] = pos;
        index += static_cast<int>(FBlocks[b].Sizes.size());
        pos += FBlocks[b].Chars;
    }
    FValid = n;
}

int ParagraphStore::FindBlock(int index) const
{
    Refresh();
    const auto it = std::upper_bound(FFirstIndex.begin(), FFirstIndex.end(), index);
    FLastBlock = static_cast<int>(it - FFirstIndex.begin()) - 1;
    return FLastBlock;
}

std::int64_t ParagraphStore::StartPos(int index) const
{
    const int b = BlockOf(index);
    std::int64_t pos = FFirstPos[b];
    const auto& sizes = FBlocks[b].Sizes;
    for (int i = 0, n = index - FFirstIndex[b]; i < n; ++i)
        pos += sizes[i];
    return pos;
}

void ParagraphStore::Locate(std::int64_t position, int& index, int& offset) const
{
    Refresh();
    position = std::clamp<std::int64_t>(position, 0, TotalLength());
    auto it = std::upper_bound(FFirstPos.begin(), FFirstPos.end(), position);
    int b = static_cast<int>(it - FFirstPos.begin()) - 1;
    // Empty blocks do not exist, but the last paragraph's end lies past its block's sizes.
    std::int64_t pos = FFirstPos[b];
    const auto& sizes = FBlocks[b].Sizes;
    int i = 0;
    while (i + 1 < static_cast<int>(sizes.size()) && position - pos >= sizes[i]) {
        pos += sizes[i];
        ++i;
    }
    index = FFirstIndex[b] + i;
    offset = static_cast<int>(position - pos);
}

void ParagraphStore::Load(RunPool& pool, std::string_view text, bool nulAfter)
{
    FBlocks.clear();
    FPool = &pool;
    FTextEnd = text.data() + text.size();
    FNulAfter = nulAfter;
    FCount = 0;
    FTotalSizes = 0;
    // Lines of code average a few dozen bytes: one guess saves most of the vector's regrowth.
    FBlocks.reserve(text.size() / 32 / BlockTarget + 1);
    ForEachLine(text, [&](std::string_view line) {
        if (FBlocks.empty() || FBlocks.back().Sizes.size() >= BlockTarget) {
            Block block;
            block.Sizes.reserve(BlockTarget);
            block.Lazy = line.data();
            FBlocks.push_back(std::move(block));
        }
        Block& block = FBlocks.back();
        if (line.size() >= INT32_MAX)
            throw std::bad_alloc();
        const auto size = static_cast<std::int32_t>(line.size()) + 1;
        block.Sizes.push_back(size);
        block.Chars += size;
    });
    for (const Block& block : FBlocks) {
        FCount += static_cast<int>(block.Sizes.size());
        FTotalSizes += block.Chars;
    }
    FValid = 0;
    FLastBlock = 0;
}

void ParagraphStore::Materialize(int b) const
{
    Block& block = FBlocks[b];
    const std::size_t count = block.Sizes.size();
    std::vector<std::unique_ptr<TParagraph>> pars;
    pars.reserve(count);
    TParagraph::SlotBatch batch;
    const char* p = block.Lazy;
    std::uint32_t runsBegin = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const std::string_view line(p, static_cast<std::size_t>(block.Sizes[i] - 1));
        const char* const after = line.data() + line.size();
        void* const slot = batch.Take();
        // Only the last line, when no line end follows it, may need a copy for a readable byte after it.
        if (after < FTextEnd || FNulAfter || line.empty()) {
            pars.emplace_back(new (slot) TParagraph(*FPool, TParagraph::ViewOf{line}));
        } else {
            try {
                pars.emplace_back(new (slot) TParagraph(*FPool, line));
            } catch (...) {
                TParagraph::operator delete(slot, sizeof(TParagraph));
                throw;
            }
        }
        TParagraph& par = *pars.back();
        if (!block.Kept.empty()) {
            const KeptLine& kept = block.Kept[i];
            par.SetStartStateId(kept.StartState);
            par.GetRuns().AssignSlots(block.KeptRuns.data() + runsBegin, static_cast<int>(kept.RunsEnd - runsBegin));
            runsBegin = kept.RunsEnd;
        } else if (i == 0) {
            par.SetStartStateId(block.FirstStart);
        }
        p = NextLine(line);
    }
    block.Pars = std::move(pars);
    block.Lazy = nullptr;
    block.FirstStart = 0;
    std::vector<KeptLine>().swap(block.Kept);
    std::vector<RunSlot>().swap(block.KeptRuns);
}

std::uint32_t ParagraphStore::StartStateOf(int index) const
{
    const int b = BlockOf(index);
    const Block& block = FBlocks[b];
    const int local = index - FFirstIndex[b];
    if (block.Lazy == nullptr)
        return block.Pars[local]->StartStateId();
    if (!block.Kept.empty())
        return block.Kept[local].StartState;
    return local == 0 ? block.FirstStart : 0;
}

void ParagraphStore::SetStartStateOf(int index, std::uint32_t id)
{
    const int b = BlockOf(index);
    Block& block = FBlocks[b];
    const int local = index - FFirstIndex[b];
    if (block.Lazy == nullptr)
        block.Pars[local]->SetStartStateId(id);
    else if (!block.Kept.empty())
        block.Kept[local].StartState = id;
    else if (local == 0)
        block.FirstStart = id;
    else {
        Materialize(b);
        block.Pars[local]->SetStartStateId(id);
    }
}

void ParagraphStore::ClearRuns()
{
    for (Block& block : FBlocks) {
        for (const auto& par : block.Pars) {
            par->GetRuns().Clear(); // capacity stays: the next scan fills about as many runs
            par->SetStartStateId(0);
        }
        block.FirstStart = 0;
        std::vector<KeptLine>().swap(block.Kept);
        std::vector<RunSlot>().swap(block.KeptRuns);
    }
}

std::size_t ParagraphStore::KeptRunBytes() const noexcept
{
    std::size_t bytes = 0;
    for (const Block& block : FBlocks)
        bytes += block.Kept.capacity() * sizeof(KeptLine) + block.KeptRuns.capacity() * sizeof(RunSlot);
    return bytes;
}

void ParagraphStore::Insert(int index, std::unique_ptr<TParagraph> paragraph)
{
    const std::int32_t size = SizeOf(*paragraph);
    int b;
    int local;
    if (FBlocks.empty()) {
        FBlocks.emplace_back();
        b = 0;
        local = 0;
    } else if (index >= FCount) {
        b = static_cast<int>(FBlocks.size()) - 1;
        local = static_cast<int>(FBlocks[b].Sizes.size());
    } else {
        b = BlockOf(index);
        local = index - FFirstIndex[b];
    }
    if (FBlocks[b].Lazy != nullptr)
        Materialize(b);
    Block& block = FBlocks[b];
    block.Pars.insert(block.Pars.begin() + local, std::move(paragraph));
    block.Sizes.insert(block.Sizes.begin() + local, size);
    block.Chars += size;
    FTotalSizes += size;
    ++FCount;
    Invalidate(b + 1);
    SplitIfLarge(b);
}

void ParagraphStore::SplitIfLarge(int b)
{
    if (FBlocks[b].Pars.size() <= BlockLimit)
        return;
    Block tail;
    Block& head = FBlocks[b];
    const std::size_t half = head.Pars.size() / 2;
    tail.Pars.assign(std::make_move_iterator(head.Pars.begin() + half), std::make_move_iterator(head.Pars.end()));
    tail.Sizes.assign(head.Sizes.begin() + half, head.Sizes.end());
    head.Pars.resize(half);
    head.Sizes.resize(half);
    for (std::int32_t s : tail.Sizes)
        tail.Chars += s;
    head.Chars -= tail.Chars;
    FBlocks.insert(FBlocks.begin() + b + 1, std::move(tail));
    Invalidate(b + 1);
}

void ParagraphStore::Erase(int index, int count)
{
    while (count > 0) {
        const int b = BlockOf(index);
        if (FBlocks[b].Lazy != nullptr)
            Materialize(b);
        Block& block = FBlocks[b];
        const int local = index - FFirstIndex[b];
        const int n = std::min(count, static_cast<int>(block.Pars.size()) - local);
        std::int64_t removed = 0;
        for (int i = local; i < local + n; ++i)
            removed += block.Sizes[i];
        block.Pars.erase(block.Pars.begin() + local, block.Pars.begin() + local + n);
        block.Sizes.erase(block.Sizes.begin() + local, block.Sizes.begin() + local + n);
        block.Chars -= removed;
        FTotalSizes -= removed;
        FCount -= n;
        count -= n;
        if (block.Pars.empty()) {
            FBlocks.erase(FBlocks.begin() + b);
            Invalidate(b);
            FLastBlock = 0;
        } else {
            Invalidate(b + 1);
        }
    }
}

void ParagraphStore::LengthChanged(int index)
{
    const int b = BlockOf(index);
    if (FBlocks[b].Lazy != nullptr)
        Materialize(b);
    Block& block = FBlocks[b];
    const int local = index - FFirstIndex[b];
    const std::int32_t size = SizeOf(*block.Pars[local]);
    block.Chars += size - block.Sizes[local];
    FTotalSizes += size - block.Sizes[local];
    block.Sizes[local] = size;
    Invalidate(b + 1);
}

} // namespace Lexigraf
