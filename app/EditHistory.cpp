// EditHistory.cpp - undo steps: recording, joining typed characters, taking steps back and forth.
#include "app/EditHistory.h"

namespace Lexigraf {

void EditHistory::Record(EditRecord record, CaretState before, CaretState after, bool typing)
{
    if (typing && JoinsTyping(record.Forward)) {
        // Typed text holds no line ends, so the two edits make one stretch: the second starts where the
        // first one's text ends and deletes what followed the first one's deleted part.
        EditStep& step = FSteps.back();
        EditRecord& joined = step.Edits.back();
        Append(joined.ForwardChars, record.ForwardChars, static_cast<std::int64_t>(joined.Forward.Insert.size()));
        Append(joined.BackwardChars, record.BackwardChars, static_cast<std::int64_t>(joined.Backward.Insert.size()));
        joined.Forward.DeleteLength += record.Forward.DeleteLength;
        joined.Forward.Insert += record.Forward.Insert;
        joined.Backward.DeleteLength += record.Backward.DeleteLength;
        joined.Backward.Insert += record.Backward.Insert;
        step.After = after;
        return;
    }
    FSteps.resize(FDone);
    EditStep step;
    step.Edits.push_back(std::move(record));
    step.Before = before;
    step.After = after;
    step.Typing = typing;
    FSteps.push_back(std::move(step));
    FDone = FSteps.size();
    FGroupOpen = typing;
}

void EditHistory::Append(std::vector<ForeignChar>& chars, const std::vector<ForeignChar>& more, std::int64_t shift)
{
    for (const ForeignChar& c : more)
        chars.push_back({c.Offset + shift, c.Char});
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
