// Paragraph.h - one paragraph of the editor: its 8-bit text, its runs and its starting run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "editor/RunArray.h"

namespace Lexigraf {

class TReriRizi;

// The highlighting state of a paragraph. StartState is the run in effect at the end of the previous
// paragraph (its Offset is 0); id 0 is the editor's default, a run without attributes.
struct ParExtraInfo {
    explicit ParExtraInfo(RunPool& pool) noexcept : Runs(pool) {}
    TDynInfoArray Runs;
    std::uint32_t StartState = 0;
};

class TParagraph {
public:
    // Holds a copy of text.
    explicit TParagraph(RunPool& pool, std::string_view text = {});
    // Views text, which lies in a block the editor keeps alive for as long as the paragraph views it; the
    // byte after the text must be readable and a NUL, CR or LF (the line end the text was split at).
    struct ViewOf {
        std::string_view Text;
    };
    TParagraph(RunPool& pool, ViewOf view) noexcept
        : FData(view.Text.data()), FTextSerial(NextTextSerial(false)), FExtra(pool),
          FLength(static_cast<std::uint32_t>(view.Text.size()))
    {
    }
    ~TParagraph();
    // Deleted so paragraphs can not be copied: navigators and scans hold their addresses.
    TParagraph(const TParagraph&) = delete;
    TParagraph& operator=(const TParagraph&) = delete;

    // A text of hundreds of thousands of paragraphs allocates them all at once; they come from large
    // blocks instead of one heap allocation (and, on a virtual machine, page faults) each.
    static void* operator new(std::size_t size);
    static void* operator new(std::size_t, void* slot) noexcept { return slot; }
    static void operator delete(void*, void*) noexcept {}
    static void operator delete(void* p, std::size_t size) noexcept;

    // Slots for many paragraphs, taken from the shared blocks a batch at a time (one lock per batch, not
    // per paragraph); a paragraph placed in one is deleted as any other. Slots not taken go back.
    class SlotBatch {
    public:
        // At most want slots are taken at a time: a few paragraphs made need not take a whole batch.
        explicit SlotBatch(int want = Size) noexcept : FWant(want < Size ? want : Size) {}
        ~SlotBatch();
        SlotBatch(const SlotBatch&) = delete;
        SlotBatch& operator=(const SlotBatch&) = delete;

        [[nodiscard]] void* Take();

    private:
        static constexpr int Size = 256;
        void* FSlots[Size]; // the first FCount are taken
        int FWant;
        int FCount = 0;
        int FNext = 0;
    };

    // Bytes in the code page; never holds a line break. The byte after the text is readable: a NUL, or the
    // CR or LF the text was split at. Valid until the paragraph's text changes.
    [[nodiscard]] std::string_view Text() const noexcept { return {FData, FLength}; }
    [[nodiscard]] int ParLength() const noexcept { return static_cast<int>(FLength); }
    // Unique in the process for each text a paragraph ever held: what a search remembers about a text is
    // valid while the paragraph's serial is the same.
    [[nodiscard]] std::uint64_t TextSerial() const noexcept { return FTextSerial; }
    [[nodiscard]] int RunCount() const noexcept { return FExtra.Runs.Count(); }
    [[nodiscard]] TDynInfoArray& GetRuns() noexcept { return FExtra.Runs; }
    [[nodiscard]] const TDynInfoArray& GetRuns() const noexcept { return FExtra.Runs; }
    [[nodiscard]] const DynInfo& StartState() const noexcept { return FExtra.Runs.Pool().At(FExtra.StartState); }
    [[nodiscard]] std::uint32_t StartStateId() const noexcept { return FExtra.StartState; }
    void SetStartState(const DynInfo& r) { FExtra.StartState = FExtra.Runs.Pool().Intern(r); }
    void SetStartStateId(std::uint32_t id) noexcept { FExtra.StartState = id; }

private:
    friend class TReriRizi;
    // Odd when the paragraph owns its buffer.
    static std::uint64_t NextTextSerial(bool owns) noexcept;
    [[nodiscard]] bool OwnsText() const noexcept { return (FTextSerial & 1) != 0; }
    // Bytes the own buffer has room for, kept in front of the text; 0 for a view.
    [[nodiscard]] std::uint32_t TextCapacity() const noexcept;
    // The paragraph's own copy of its text from now on: bytes [off, off + len) become insert, which must not
    // lie in this text. A paragraph that views a shared block copies its text first. Raises bad_alloc with
    // the text as it was.
    void ReplaceText(std::size_t off, std::size_t len, std::string_view insert);
    void AssignText(std::string_view text) { ReplaceText(0, FLength, text); }

    static constexpr char NoText[1] = {};
    // A view, or when OwnsText a buffer of its own: its capacity (4 bytes), then room for that many bytes of
    // text and a NUL. FData points at the text.
    const char* FData = NoText;
    std::uint64_t FTextSerial;
    // The length fills the padding at the end of the extra info, as it would after a base class.
    [[no_unique_address]] ParExtraInfo FExtra;
    std::uint32_t FLength = 0;
};

// Millions of paragraphs: every byte here is megabytes on a large text.
static_assert(sizeof(TParagraph) <= 56, "a paragraph's fields leave no padding");

} // namespace Lexigraf
