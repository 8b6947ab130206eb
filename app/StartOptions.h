// StartOptions.h - the command line of lexigraf, read before any window or display exists.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/TextDecoder.h"
#include "platform/UpperCase.h"

namespace Lexigraf {

// Which keyword editor a screenshot shows open over the window.
enum class ScreenshotDialog { None, Keywords, StartStop };

struct StartOptions {
    std::optional<std::string> File;       // shown in place of the sample
    std::optional<std::string> Lists;      // INI file loaded as "Load zynReriRizi INI" loads it
    std::optional<std::string> Screenshot; // PNG written of the laid-out window, then the program ends
    ScreenshotDialog Dialog = ScreenshotDialog::None;
    TextEncoding Encoding;                     // of FILE
    int CodePage = 1252;                       // the code page the lists and the text are held in
    std::optional<TpmUpperCase> UpperCase;     // the editor's UpperCaseType and the lists' CaseMode
    std::optional<TextEncoding> ListEncoding;  // of INI and plain text list files
    bool Help = false;
    bool Version = false;
    std::string Error; // a usage error; the other fields are then not to be used
};

// args without the program name.
[[nodiscard]] StartOptions ParseStartOptions(const std::vector<std::string>& args);
[[nodiscard]] std::string UsageText();

// Whether Qt can open a window: a platform plugin named in QT_QPA_PLATFORM that needs no display, or an X11 or
// Wayland display. getEnv returns nullptr for an unset variable.
[[nodiscard]] bool HasDisplay(const std::function<const char*(const char*)>& getEnv);
// Whether the display HasDisplay found answers: a connection to its X11 or Wayland socket succeeds. A set
// but dead DISPLAY would make Qt abort; this lets the program say so instead. True for platforms that need
// no display and for display names of a form it does not know.
[[nodiscard]] bool DisplayReachable(const std::function<const char*(const char*)>& getEnv);
[[nodiscard]] std::string NoDisplayText();

} // namespace Lexigraf
