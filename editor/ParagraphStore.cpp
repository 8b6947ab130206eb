// ParagraphStore.cpp - blocked paragraph storage with lazily refreshed prefix sums and lazily made paragraphs.
#include "editor/ParagraphStore.h"

#include <algorithm>
#include <array>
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

void ParagraphStore::BlocksChanged() noexcept
{
    FSumsValid = false;
    FLastValid = false;
}

void ParagraphStore::BuildSums() const
{
    const std::size_t n = FBlocks.size();
    FIndexTree.assign(n + 1, 0);
    FPosTree.assign(n + 1, 0);
    for (std::size_t i = 1; i <= n; ++i) {
        FIndexTree[i] += static_cast<int>(FBlocks[i - 1].Sizes.size());
        FPosTree[i] += FBlocks[i - 1].Chars;
        const std::size_t parent = i + (i & (~i + 1));
        if (parent <= n) {
            FIndexTree[parent] += FIndexTree[i];
            FPosTree[parent] += FPosTree[i];
        }
    }
    FSumsValid = true;
}

void ParagraphStore::Grew(int b, int count, std::int64_t chars) noexcept
{
    FLastValid = false;
    if (!FSumsValid)
        return;
    const auto n = static_cast<unsigned>(FBlocks.size());
    for (auto i = static_cast<unsigned>(b) + 1; i <= n; i += i & (~i + 1)) {
        FIndexTree[i] += count;
        FPosTree[i] += chars;
    }
}

namespace {

// The block where a sum over the blocks passes target, and what the blocks before it hold: the Fenwick
// tree's descent. Every block holds more than nothing, and target is below the total.
template <typename T>
int Descend(const std::vector<T>& tree, T target, T& before)
{
    const std::size_t n = tree.size() - 1;
    std::size_t step = 1;
    while (step * 2 <= n)
        step *= 2;
    std::size_t at = 0;
    before = 0;
    for (; step > 0; step /= 2) {
        if (at + step <= n && before + tree[at + step] <= target) {
            at += step;
            before += tree[at];
        }
    }
    return static_cast<int>(at);
}

// What the blocks before block b hold.
template <typename T>
T SumBefore(const std::vector<T>& tree, int b)
{
    T sum = 0;
    for (auto i = static_cast<unsigned>(b); i > 0; i -= i & (~i + 1))
        sum += tree[i];
    return sum;
}

} // namespace

int ParagraphStore::FindBlock(int index, int& first) const
{
    if (!FSumsValid)
        BuildSums();
    const int b = Descend(FIndexTree, index, first);
    FLastBlock = b;
    FLastFirst = first;
    FLastFirstPos = SumBefore(FPosTree, b);
    FLastValid = true;
    return b;
}

std::int64_t ParagraphStore::StartPos(int index) const
{
    int first = 0;
    const int b = BlockOf(index, first);
    std::int64_t pos = FLastFirstPos;
    const auto& sizes = FBlocks[b].Sizes;
    for (int i = 0, n = index - first; i < n; ++i)
        pos += sizes[i];
    return pos;
}

void ParagraphStore::Locate(std::int64_t position, int& index, int& offset) const
{
    if (!FSumsValid)
        BuildSums();
    position = std::clamp<std::int64_t>(position, 0, TotalLength());
    std::int64_t pos = 0;
    const int b = Descend(FPosTree, position, pos);
    // Empty blocks do not exist, but the last paragraph's end lies past its block's sizes.
    const auto& sizes = FBlocks[b].Sizes;
    const int count = static_cast<int>(sizes.size());
    int i = 0;
    // Eight lines at a time first: a block holds a few hundred, and an edit looks up two positions.
    while (i + 8 < count) {
        std::int64_t eight = 0;
        for (int k = 0; k < 8; ++k)
            eight += sizes[i + k];
        if (position - pos < eight)
            break;
        pos += eight;
        i += 8;
    }
    while (i + 1 < count && position - pos >= sizes[i]) {
        pos += sizes[i];
        ++i;
    }
    index = SumBefore(FIndexTree, b) + i;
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
    for (std::size_t b = 0; b < FBlocks.size(); ++b) {
        Block& block = FBlocks[b];
        FCount += static_cast<int>(block.Sizes.size());
        FTotalSizes += block.Chars;
        // Each line takes its length plus one byte, or two for a CR LF; the text's last line has no end.
        const std::ptrdiff_t bytes =
            b + 1 < FBlocks.size() ? FBlocks[b + 1].Lazy - block.Lazy : FTextEnd - block.Lazy + 1;
        block.CrLf = bytes != block.Chars;
    }
    BlocksChanged();
}

void ParagraphStore::MakeChunk(int b, std::size_t chunk) const
{
    Block& block = FBlocks[b];
    const std::size_t count = block.Sizes.size();
    if (block.Chunks.empty()) {
        block.Chunks.resize((count + ChunkSize - 1) / ChunkSize);
        block.Chunks[0].Text = block.Lazy;
    }
    // Where the chunk's text begins: found from the nearest chunk before it whose beginning is known. The
    // chunks walked over have no paragraphs yet, so their lines are as loaded.
    const TextLines lines = LinesOf(block);
    if (block.Chunks[chunk].Text == nullptr) {
        std::size_t known = chunk;
        while (block.Chunks[known].Text == nullptr)
            --known;
        const char* p = block.Chunks[known].Text;
        for (std::size_t i = known * ChunkSize; i < chunk * ChunkSize; ++i) {
            if (i % ChunkSize == 0)
                block.Chunks[i / ChunkSize].Text = p;
            p = lines.After(p, block.Sizes[i] - 1);
        }
        block.Chunks[chunk].Text = p;
    }
    const std::size_t from = chunk * ChunkSize;
    const std::size_t to = std::min(count, from + ChunkSize);
    // Made aside and moved in at once: a failure leaves the chunk unmade. The last chunk makes the block
    // whole, so the room for all its objects is taken first too.
    auto made = std::make_unique<ChunkPars>();
    std::vector<std::unique_ptr<TParagraph>> whole;
    if (block.Made + (to - from) == count)
        whole.resize(count);
    TParagraph::SlotBatch batch(static_cast<int>(to - from));
    const char* p = block.Chunks[chunk].Text;
    for (std::size_t i = from; i < to; ++i) {
        const std::string_view line(p, static_cast<std::size_t>(block.Sizes[i] - 1));
        const char* const after = line.data() + line.size();
        void* const slot = batch.Take();
        std::unique_ptr<TParagraph>& par = (*made)[i - from];
        // Only the last line, when no line end follows it, may need a copy for a readable byte after it.
        if (after < FTextEnd || FNulAfter || line.empty()) {
            par.reset(new (slot) TParagraph(*FPool, TParagraph::ViewOf{line}));
        } else {
            try {
                par.reset(new (slot) TParagraph(*FPool, line));
            } catch (...) {
                TParagraph::operator delete(slot, sizeof(TParagraph));
                throw;
            }
        }
        if (!block.Kept.empty()) {
            const std::uint32_t runsBegin = i > 0 ? block.Kept[i - 1].RunsEnd : 0;
            const KeptLine& kept = block.Kept[i];
            par->SetStartStateId(kept.StartState);
            par->GetRuns().AssignSlots(block.KeptRuns.data() + runsBegin, static_cast<int>(kept.RunsEnd - runsBegin));
        } else if (i == 0) {
            par->SetStartStateId(block.FirstStart);
        }
        p = lines.After(line.data(), static_cast<int>(line.size()));
    }
    block.Chunks[chunk].Pars = std::move(made);
    // The next chunk's beginning, while this one's lines are as loaded: an edit may change them now.
    if (chunk + 1 < block.Chunks.size() && block.Chunks[chunk + 1].Text == nullptr)
        block.Chunks[chunk + 1].Text = p;
    block.Made += static_cast<std::uint32_t>(to - from);
    if (block.Made < count)
        return;
    for (std::size_t i = 0; i < count; ++i)
        whole[i] = std::move((*block.Chunks[i / ChunkSize].Pars)[i % ChunkSize]);
    block.Pars.swap(whole);
    block.Lazy = nullptr;
    block.FirstStart = 0;
    block.Made = 0;
    std::vector<KeptLine>().swap(block.Kept);
    std::vector<RunSlot>().swap(block.KeptRuns);
    std::vector<LazyChunk>().swap(block.Chunks);
}

void ParagraphStore::Materialize(int b) const
{
    const std::size_t chunks = (FBlocks[b].Sizes.size() + ChunkSize - 1) / ChunkSize;
    for (std::size_t chunk = 0; chunk < chunks && FBlocks[b].Lazy != nullptr; ++chunk)
        if (FBlocks[b].Chunks.empty() || FBlocks[b].Chunks[chunk].Pars == nullptr)
            MakeChunk(b, chunk);
}

TParagraph* ParagraphStore::Held(int b, int local) const noexcept
{
    const Block& block = FBlocks[b];
    if (block.Lazy == nullptr)
        return block.Pars[local].get();
    if (block.Chunks.empty())
        return nullptr;
    const LazyChunk& chunk = block.Chunks[static_cast<std::size_t>(local) / ChunkSize];
    return chunk.Pars == nullptr ? nullptr : (*chunk.Pars)[static_cast<std::size_t>(local) % ChunkSize].get();
}

std::uint32_t ParagraphStore::StartStateOf(int index) const
{
    int first = 0;
    const int b = BlockOf(index, first);
    const Block& block = FBlocks[b];
    const int local = index - first;
    if (const TParagraph* par = Held(b, local))
        return par->StartStateId();
    if (!block.Kept.empty())
        return block.Kept[local].StartState;
    return local == 0 ? block.FirstStart : 0;
}

void ParagraphStore::SetStartStateOf(int index, std::uint32_t id)
{
    int first = 0;
    const int b = BlockOf(index, first);
    Block& block = FBlocks[b];
    const int local = index - first;
    if (TParagraph* par = Held(b, local))
        par->SetStartStateId(id);
    else if (!block.Kept.empty())
        block.Kept[local].StartState = id;
    else if (local == 0)
        block.FirstStart = id;
    else
        At(index)->SetStartStateId(id);
}

void ParagraphStore::ClearRuns()
{
    const auto clear = [](TParagraph* par) {
        if (par == nullptr)
            return;
        par->GetRuns().Clear(); // capacity stays: the next scan fills about as many runs
        par->SetStartStateId(0);
    };
    for (Block& block : FBlocks) {
        for (const auto& par : block.Pars)
            clear(par.get());
        for (const LazyChunk& chunk : block.Chunks)
            if (chunk.Pars != nullptr)
                for (const auto& par : *chunk.Pars)
                    clear(par.get());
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
        BlocksChanged();
        b = 0;
        local = 0;
    } else if (index >= FCount) {
        b = static_cast<int>(FBlocks.size()) - 1;
        local = static_cast<int>(FBlocks[b].Sizes.size());
    } else {
        int first = 0;
        b = BlockOf(index, first);
        local = index - first;
    }
    if (FBlocks[b].Lazy != nullptr)
        Materialize(b);
    Block& block = FBlocks[b];
    block.Pars.insert(block.Pars.begin() + local, std::move(paragraph));
    block.Sizes.insert(block.Sizes.begin() + local, size);
    block.Chars += size;
    FTotalSizes += size;
    ++FCount;
    Grew(b, 1, size);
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
    BlocksChanged();
}

void ParagraphStore::Erase(int index, int count)
{
    while (count > 0) {
        int first = 0;
        const int b = BlockOf(index, first);
        if (FBlocks[b].Lazy != nullptr)
            Materialize(b);
        Block& block = FBlocks[b];
        const int local = index - first;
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
            BlocksChanged();
        } else {
            Grew(b, -n, -removed);
        }
    }
}

void ParagraphStore::LengthChanged(int index)
{
    // The edit made the paragraph's chunk, and a chunk's text is found from where it begins: the rest of a
    // block may stay without paragraphs.
    const TParagraph& par = *At(index);
    int first = 0;
    const int b = BlockOf(index, first);
    Block& block = FBlocks[b];
    const int local = index - first;
    const std::int32_t size = SizeOf(par);
    const std::int32_t delta = size - block.Sizes[local];
    block.Chars += delta;
    FTotalSizes += delta;
    block.Sizes[local] = size;
    Grew(b, 0, delta);
}

} // namespace Lexigraf
