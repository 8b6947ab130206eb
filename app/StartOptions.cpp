// StartOptions.cpp - reading lexigraf's arguments and telling whether a window can be shown.
#include "app/StartOptions.h"

#include <string_view>

namespace Lexigraf {

namespace {

bool IsSet(const char* value)
{
    return value != nullptr && *value != '\0';
}

} // namespace

StartOptions ParseStartOptions(const std::vector<std::string>& args)
{
    StartOptions options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--help" || arg == "-h") {
            options.Help = true;
        } else if (arg == "--version") {
            options.Version = true;
        } else if (arg == "--lists" || arg == "--screenshot") {
            if (i + 1 == args.size()) {
                options.Error = arg + " needs a file name";
                return options;
            }
            (arg == "--lists" ? options.Lists : options.Screenshot) = args[++i];
        } else if (arg == "--dialog") {
            const std::string kind = i + 1 < args.size() ? args[++i] : std::string();
            if (kind != "keywords" && kind != "startstop") {
                options.Error = "--dialog takes keywords or startstop";
                return options;
            }
            options.Dialog = kind == "keywords" ? ScreenshotDialog::Keywords : ScreenshotDialog::StartStop;
        } else if (arg.size() > 1 && arg[0] == '-') {
            options.Error = "unknown option " + arg;
            return options;
        } else if (options.File) {
            options.Error = "more than one FILE";
            return options;
        } else {
            options.File = arg;
        }
    }
    if (options.Dialog != ScreenshotDialog::None && !options.Screenshot)
        options.Error = "--dialog goes with --screenshot";
    return options;
}

std::string UsageText()
{
    return "Usage: lexigraf [--lists FILE.ini] [FILE]\n"
           "       lexigraf --screenshot OUT.png [--dialog keywords|startstop] [--lists FILE.ini] [FILE]\n"
           "\n"
           "Shows FILE (Windows-1252 text; the built-in sample without it) coloured by the keyword and\n"
           "start-stop key lists: the default lists, or those of FILE.ini's sections \"Keywords\" and \"Sections\".\n"
           "\n"
           "  --lists FILE.ini      load both lists at start, as \"Load zynReriRizi INI\" does\n"
           "  --screenshot OUT.png  write a PNG of the whole window without a display and exit\n"
           "  --dialog KIND         with --screenshot: show the keyword editor (keywords or startstop) open\n"
           "  --help                show this text\n"
           "  --version             show the version\n";
}

bool HasDisplay(const std::function<const char*(const char*)>& getEnv)
{
    const char* platform = getEnv("QT_QPA_PLATFORM");
    if (IsSet(platform)) {
        const std::string_view name(platform);
        if (name.starts_with("xcb"))
            return IsSet(getEnv("DISPLAY"));
        if (name.starts_with("wayland"))
            return IsSet(getEnv("WAYLAND_DISPLAY"));
        return true;
    }
    return IsSet(getEnv("DISPLAY")) || IsSet(getEnv("WAYLAND_DISPLAY"));
}

std::string NoDisplayText()
{
    return "lexigraf: no display to show the window on; try xvfb-run make run, "
           "lexigraf --screenshot OUT.png, or lexigraf-cli for the lists without a window";
}

} // namespace Lexigraf
