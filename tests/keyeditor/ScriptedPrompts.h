// ScriptedPrompts.h - answers the editor's questions from prepared queues and records what it was asked.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "keyeditor/EditorPrompts.h"

namespace Lexigraf::TestSupport {

class ScriptedPrompts final : public TKeyEditorPrompts {
public:
    // Each dialog call consumes one answer from the front of its queue.
    std::deque<std::optional<std::string>> FileNames;  // nullopt answers Cancel
    std::deque<std::optional<std::string>> Inputs;     // nullopt answers Cancel
    std::deque<std::optional<TColor>> Colors;          // nullopt answers Cancel
    // These record what the editor asked. Filters holds each file-dialog filter, Questions holds
    // "caption: prompt [value]", and ColorsOffered holds each chooser's initial colour.
    std::vector<std::string> Filters;
    std::vector<std::string> Questions;
    std::vector<std::string> Errors;
    std::vector<std::string> Warnings;
    std::vector<TColor> ColorsOffered;

    // Open and save dialogs share the FileNames queue, so their answers must be queued in call
    // order.
    std::optional<std::string> OpenFileName(std::string_view filter) override { return NextFile(filter); }
    std::optional<std::string> SaveFileName(std::string_view filter) override { return NextFile(filter); }
    // The question is logged with the value as it was passed in. Value is replaced only when an
    // answer arrives; on Cancel or an empty queue it is left as it was and false is returned.
    bool InputQuery(std::string_view caption, std::string_view prompt, std::string& value) override
    {
        Questions.push_back(std::string(caption) + ": " + std::string(prompt) + " [" + value + "]");
        const auto answer = Next(Inputs, "input");
        if (answer)
            value = *answer;
        return answer.has_value();
    }
    std::optional<TColor> ChooseColor(TColor initial) override
    {
        ColorsOffered.push_back(initial);
        return Next(Colors, "colour");
    }
    void ShowError(std::string_view message) override { Errors.emplace_back(message); }
    void ShowWarning(std::string_view message) override { Warnings.emplace_back(message); }

private:
    std::optional<std::string> NextFile(std::string_view filter)
    {
        Filters.emplace_back(filter);
        return Next(FileNames, "file name");
    }
    // An empty queue records a non-fatal test failure and answers as Cancel, so the editor code
    // under test keeps running.
    template <typename T>
    static std::optional<T> Next(std::deque<std::optional<T>>& queue, const char* what)
    {
        if (queue.empty()) {
            ADD_FAILURE() << "the editor asked for a " << what << " nobody prepared";
            return std::nullopt;
        }
        auto answer = queue.front();
        queue.pop_front();
        return answer;
    }
};

} // namespace Lexigraf::TestSupport
