// EditorPrompts.h - every question the keyword editor asks its user, behind one interface.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "keywords/KeyInfo.h"

namespace Lexigraf {

// The window answers with its choosers and boxes, the tests and lexigraf-cli with prepared answers.
// Entry texts are code-page bytes; file names are the system's own.
class TKeyEditorPrompts {
public:
    TKeyEditorPrompts() = default;
    virtual ~TKeyEditorPrompts() = default;
    // Deleted so prompts can not be copied.
    TKeyEditorPrompts(const TKeyEditorPrompts&) = delete;
    TKeyEditorPrompts& operator=(const TKeyEditorPrompts&) = delete;

    // Filters come as "Description (*.a)|*.a|All files|*.*". Nothing when the user cancels.
    // OpenFileName offers only existing files; SaveFileName asks before replacing one and adds no extension.
    [[nodiscard]] virtual std::optional<std::string> OpenFileName(std::string_view filter) = 0;
    [[nodiscard]] virtual std::optional<std::string> SaveFileName(std::string_view filter) = 0;
    // A one-line input box preset to value; false when cancelled, value then unchanged.
    [[nodiscard]] virtual bool InputQuery(std::string_view caption, std::string_view prompt, std::string& value) = 0;
    // The colour chooser opened on initial; nothing when cancelled.
    [[nodiscard]] virtual std::optional<TColor> ChooseColor(TColor initial) = 0;
    // An error message box; returns once it is closed.
    virtual void ShowError(std::string_view message) = 0;
    // A message about a command that did its work but could not do all of it.
    virtual void ShowWarning(std::string_view message) = 0;
};

} // namespace Lexigraf
