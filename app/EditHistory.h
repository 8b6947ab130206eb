// EditHistory.h - the undo and redo steps of an editor view, kept as edits of its model.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/ForeignChars.h"
#include "editor/TextEdit.h"

namespace Lexigraf {

struct CaretState {
    std::int64_t Caret = 0;
    std::int64_t Anchor = 0;
};

// One edit as it was applied and the edit that takes it back, each with the characters without a code-page
// byte that its Insert holds as "?".
struct EditRecord {
    TextEdit Forward;
    TextEdit Backward;
    std::vector<ForeignChar> ForwardChars;
    std::vector<ForeignChar> BackwardChars;
};

struct EditStep {
    std::vector<EditRecord> Edits; // in the order they were applied
    CaretState Before;
    CaretState After;
    bool Typing = false;
};

// Undo replays a step's Backward edits last to first, redo its Forward edits in order, so the model
// re-scans only what each edit reaches. Steps are dropped only by Clear.
class EditHistory {
public:
    // record.Forward has just been applied; record.Backward inserts the bytes it removed (paragraph ends as
    // LF) and deletes the positions its Insert took. Typing that goes on where the last typing step
    // ended joins that step, unless BreakGroup came in between. Drops the steps that could be redone.
    void Record(EditRecord record, CaretState before, CaretState after, bool typing);
    // The next typing starts a step of its own.
    void BreakGroup() noexcept { FGroupOpen = false; }
    void Clear() noexcept;

    [[nodiscard]] bool CanUndo() const noexcept { return FDone > 0; }
    [[nodiscard]] bool CanRedo() const noexcept { return FDone < FSteps.size(); }
    // The step to take back or to apply again, counted as done or undone already; nullptr when there is none.
    [[nodiscard]] const EditStep* TakeUndo() noexcept;
    [[nodiscard]] const EditStep* TakeRedo() noexcept;

private:
    [[nodiscard]] bool JoinsTyping(const TextEdit& forward) const noexcept;
    static void Append(std::vector<ForeignChar>& chars, const std::vector<ForeignChar>& more, std::int64_t shift);

    std::vector<EditStep> FSteps;
    std::size_t FDone = 0;
    bool FGroupOpen = false;
};

} // namespace Lexigraf
