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
        } else if (arg == "--encoding" || arg == "--list-encoding") {
            const std::optional<TextEncoding> encoding =
                i + 1 < args.size() ? TextEncodingNamed(args[++i]) : std::optional<TextEncoding>();
            if (!encoding) {
                options.Error = arg + " takes auto, utf-8, utf-16le, utf-16be or cp1250 to cp1258";
                return options;
            }
            if (arg == "--encoding")
                options.Encoding = *encoding;
            else
                options.ListEncoding = *encoding;
        } else if (arg == "--code-page") {
            const std::string number = i + 1 < args.size() ? args[++i] : std::string();
            if (number != "1250" && number != "1251" && number != "1252" && number != "1253" && number != "1254" &&
                number != "1257" && number != "1258") {
                options.Error = "--code-page takes 1250, 1251, 1252, 1253, 1254, 1257 or 1258";
                return options;
            }
            options.CodePage = std::stoi(number);
        } else if (arg == "--upper-case") {
            const std::string mode = i + 1 < args.size() ? args[++i] : std::string();
            if (mode != "ascii" && mode != "ansi") {
                options.Error = "--upper-case takes ascii or ansi";
                return options;
            }
            options.UpperCase = mode == "ansi" ? pmuAnsi : pmuAscii;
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
    return "Usage: lexigraf [TEXT OPTIONS] [--lists FILE.ini] [FILE]\n"
           "       lexigraf --screenshot OUT.png [--dialog keywords|startstop] [TEXT OPTIONS] [--lists FILE.ini] [FILE]\n"
           "\n"
           "Shows FILE (the built-in sample without it) coloured by the keyword and start-stop key lists: the\n"
           "default lists, or those of FILE.ini's sections \"Keywords\" and \"Sections\".\n"
           "\n"
           "  --lists FILE.ini      load both lists at start, as \"Load zynReriRizi INI\" does\n"
           "  --encoding NAME       FILE's encoding: auto (the default: a byte-order mark, else UTF-8 when the\n"
           "                        text is valid UTF-8 with a character beyond ASCII, else the code page),\n"
           "                        utf-8, utf-16le, utf-16be or cp1250 to cp1258\n"
           "  --code-page N         the code page lists and text are matched in: 1250, 1251, 1252 (the\n"
           "                        default), 1253, 1254, 1257 or 1258\n"
           "  --upper-case MODE     ascii (the default) or ansi: caseless keywords match the code page's\n"
           "                        letters in either case\n"
           "  --list-encoding NAME  the encoding of INI and .txt list files, as --encoding (auto)\n"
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
