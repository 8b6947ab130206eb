// CliPrompts.h - the keyword editor's questions answered by a command line: every answer is prepared
// before the model asks, and an error box becomes the command's error.
#pragma once

#include <deque>
#include <ostream>
#include <optional>
#include <string>
#include <vector>

#include "cli/Cli.h"
#include "keyeditor/EditorPrompts.h"
#include "platform/Exceptions.h"
#include "platform/Strings.h"

namespace Lexigraf {

class CliPrompts final : public TKeyEditorPrompts {
public:
    std::deque<std::string> FileNames;
    std::deque<std::optional<std::string>> Inputs;
    std::vector<std::string> Warnings;

    std::optional<std::string> OpenFileName(std::string_view) override { return Next(FileNames, "file name"); }
    std::optional<std::string> SaveFileName(std::string_view) override { return Next(FileNames, "file name"); }
    bool InputQuery(std::string_view, std::string_view prompt, std::string& value) override
    {
        if (Inputs.empty())
            throw Exception("no answer for \"" + std::string(prompt) + "\"");
        const std::optional<std::string> answer = Inputs.front();
        Inputs.pop_front();
        if (answer)
            value = *answer;
        return answer.has_value();
    }
    // Colours come with the commands that set them; the chooser is never opened.
    std::optional<TColor> ChooseColor(TColor) override { return std::nullopt; }
    void ShowError(std::string_view message) override { throw Exception(std::string(message)); }
    void ShowWarning(std::string_view message) override { Warnings.emplace_back(message); }

    // Writes the warnings so far as "lexigraf-cli: warning: ..." lines, one per line of each, and forgets them.
    void ReportWarnings(std::ostream& err)
    {
        for (const std::string& warning : Warnings) {
            TStringList lines;
            lines.SetText(warning);
            for (const std::string& line : lines.Lines())
                ReportError(err, "warning: " + line);
        }
        Warnings.clear();
    }

private:
    static std::optional<std::string> Next(std::deque<std::string>& queue, const char* what)
    {
        if (queue.empty())
            throw Exception(std::string("no ") + what + " given");
        std::string answer = std::move(queue.front());
        queue.pop_front();
        return answer;
    }
};

} // namespace Lexigraf
