// EditHistory.cpp - undo steps: recording, joining typed characters, taking steps back and forth.
#include "app/EditHistory.h"

namespace Lexigraf {

void EditHistory::Record(const TextEdit& forward, std::string deleted, std::int64_t insertedLength,
                         CaretState before, CaretState after, bool typing)
{
    if (typing && JoinsTyping(forward)) {
        // Typed text holds no line ends, so the two edits make one stretch: the second starts where the
        // first one's text ends and deletes what followed the first one's deleted part.
        EditStep& step = FSteps.back();
        EditRecord& record = step.Edits.back();
        record.Forward.DeleteLength += forward.DeleteLength;
        record.Forward.Insert += forward.Insert;
        record.Backward.DeleteLength += insertedLength;
        record.Backward.Insert += deleted;
        step.After = after;
        return;
    }
    FSteps.resize(FDone);
    EditStep step;
    step.Edits.push_back({forward, {forward.Position, insertedLength, std::move(deleted)}});
    step.Before = before;
    step.After = after;
    step.Typing = typing;
    FSteps.push_back(std::move(step));
    FDone = FSteps.size();
    FGroupOpen = typing;
}

bool EditHistory::JoinsTyping(const TextEdit& forward) const noexcept
{
    if (!FGroupOpen || FDone != FSteps.size() || FSteps.empty())
        return false;
    const EditStep& last = FSteps.back();
    if (!last.Typing || last.Edits.size() != 1)
        return false;
    const EditRecord& record = last.Edits.back();
    return forward.Position == record.Forward.Position + record.Backward.DeleteLength;
}

void EditHistory::Clear() noexcept
{
    FSteps.clear();
    FDone = 0;
    FGroupOpen = false;
}

const EditStep* EditHistory::TakeUndo() noexcept
{
    FGroupOpen = false;
    if (FDone == 0)
        return nullptr;
    return &FSteps[--FDone];
}

const EditStep* EditHistory::TakeRedo() noexcept
{
    FGroupOpen = false;
    if (FDone == FSteps.size())
        return nullptr;
    return &FSteps[FDone++];
}

} // namespace Lexigraf
