// StartOptions.cpp - reading lexigraf's arguments and telling whether a window can be shown.
#include "app/StartOptions.h"

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <string_view>

#if defined(__unix__)
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#endif

namespace Lexigraf {

namespace {

// A null pointer and an empty string both count as unset, so an exported but empty DISPLAY is
// treated like a missing one.
bool IsSet(const char* value)
{
    return value != nullptr && *value != '\0';
}

#if defined(__unix__)

// A connection to a Unix socket by path, or in the abstract namespace (Linux X servers listen on both).
bool ConnectsUnix(const std::string& path, bool abstract)
{
    // Value-initialised, so every byte of sun_path starts as zero: the abstract form keeps its
    // leading zero byte, and the path form gets its terminating zero without writing one.
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::size_t offset = abstract ? 1 : 0;
    // The size check leaves at least one zero byte in sun_path; an empty path is refused. The
    // length counts the terminating zero only for the path form, since an abstract name is exactly
    // as long as the given length.
    if (path.empty() || path.size() + offset >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path + offset, path.data(), path.size());
    const auto length =
        static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + path.size() + (abstract ? 0 : 1));
    // The socket serves only as a probe: it is closed straight after the blocking connect,
    // whatever the result.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const bool connected = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0;
    ::close(fd);
    return connected;
}

// A TCP connection (X11 forwarded over ssh listens on localhost:6010 and up), given up after a second.
bool ConnectsTcp(const std::string& host, int port)
{
    // Only the socket type is fixed, so getaddrinfo may return addresses of any family; each is
    // tried in turn until one connects. A lookup failure returns false.
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0)
        return false;
    bool connected = false;
    for (const addrinfo* a = found; a != nullptr && !connected; a = a->ai_next) {
        // Non-blocking, so a connection in progress returns EINPROGRESS at once; poll then waits
        // up to 1000 ms for the socket to become writable, and SO_ERROR tells whether the
        // connection succeeded.
        const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol);
        if (fd < 0)
            continue;
        if (::connect(fd, a->ai_addr, a->ai_addrlen) == 0) {
            connected = true;
        } else if (errno == EINPROGRESS) {
            pollfd wait{fd, POLLOUT, 0};
            int error = 0;
            socklen_t size = sizeof error;
            connected =
                ::poll(&wait, 1, 1000) == 1 && ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
        }
        ::close(fd);
    }
    ::freeaddrinfo(found);
    return connected;
}

// DISPLAY is [host]:number[.screen]; an empty host or "unix" means the local socket.
bool X11Reachable(std::string_view display)
{
    // The last colon separates host and number. For example "localhost:10.0" gives host
    // "localhost", rest "10" after the screen is cut off, and a TCP probe of port 6010.
    const std::size_t colon = display.rfind(':');
    if (colon == std::string_view::npos || display.starts_with('/'))
        return true; // a form we do not know: let Qt try
    const std::string host(display.substr(0, colon));
    std::string_view rest = display.substr(colon + 1);
    rest = rest.substr(0, rest.find('.'));
    // Only one to five digits pass, which keeps stoi in range; anything else is left for Qt to
    // judge rather than reported unreachable.
    if (rest.empty() || rest.size() > 5 || rest.find_first_not_of("0123456789") != std::string_view::npos)
        return true;
    const int number = std::stoi(std::string(rest));
    // For ":0" the host is empty, so "/tmp/.X11-unix/X0" is tried in the abstract namespace first,
    // then as a file path.
    if (host.empty() || host == "unix") {
        const std::string path = "/tmp/.X11-unix/X" + std::to_string(number);
        return ConnectsUnix(path, true) || ConnectsUnix(path, false);
    }
    return ConnectsTcp(host, 6000 + number);
}

// WAYLAND_DISPLAY is a socket name under XDG_RUNTIME_DIR, or a path.
bool WaylandReachable(std::string_view name, const char* runtimeDir)
{
    // An absolute name is used as is; a bare name needs XDG_RUNTIME_DIR, and without it the
    // display counts as unreachable.
    if (name.starts_with('/'))
        return ConnectsUnix(std::string(name), false);
    if (!IsSet(runtimeDir))
        return false;
    return ConnectsUnix(std::string(runtimeDir) + "/" + std::string(name), false);
}

#endif

} // namespace

// Options that take a value consume the next argument by advancing i. The first error stores its
// message and returns at once with what was parsed so far. A repeated option overwrites the
// earlier value, except FILE, which may appear only once.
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
            // A missing value, or a name for which TextEncodingNamed gives no encoding, is
            // reported with the list of accepted names.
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
            // Only these seven strings pass, so stoi below always receives a valid number; a
            // missing value reads as an empty string and fails here.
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
    // Checked after the loop, so --dialog may come before or after --screenshot.
    if (options.Dialog != ScreenshotDialog::None && !options.Screenshot)
        options.Error = "--dialog goes with --screenshot";
    return options;
}

std::string UsageText()
{
    return "Usage: lexigraf [TEXT OPTIONS] [--lists LISTS] [FILE]\n"
           "       lexigraf --screenshot OUT.png [--dialog keywords|startstop] [TEXT OPTIONS] [--lists LISTS] [FILE]\n"
           "\n"
           "Shows FILE (the built-in sample without it) coloured by the keyword and start-stop key lists: the\n"
           "default lists, or those of LISTS.\n"
           "\n"
           "  --lists LISTS         FILE.ini: both lists of its sections \"Keywords\" and \"Sections\", and the\n"
           "                        expressions and settings of an imported file (lexigraf-cli import);\n"
           "                        FILE.xml (a Notepad++ user language) or FILE.lang (a GtkSourceView\n"
           "                        language): imported on the fly, what is not exact said on stderr or\n"
           "                        in a message box\n"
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

// Looks only at environment variables and opens no connection. QT_QPA_PLATFORM starting with xcb
// needs DISPLAY, and one starting with wayland needs WAYLAND_DISPLAY. Any other named platform
// counts as having a display. With no platform named, either variable is enough.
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

// Unlike HasDisplay, this opens real connections. With no platform named, both Wayland and X11 are
// probed, Wayland first. Platforms other than xcb and wayland, and systems other than Unix, always
// count as reachable.
bool DisplayReachable(const std::function<const char*(const char*)>& getEnv)
{
#if defined(__unix__)
    const char* platform = getEnv("QT_QPA_PLATFORM");
    const std::string_view name = IsSet(platform) ? std::string_view(platform) : std::string_view();
    const bool x11 = name.empty() || name.starts_with("xcb");
    const bool wayland = name.empty() || name.starts_with("wayland");
    if (!x11 && !wayland)
        return true;
    const char* display = getEnv("DISPLAY");
    const char* waylandDisplay = getEnv("WAYLAND_DISPLAY");
    // When the Wayland probe fails, X11 is tried next, but only if the platform allows X11.
    if (wayland && IsSet(waylandDisplay) && WaylandReachable(waylandDisplay, getEnv("XDG_RUNTIME_DIR")))
        return true;
    return x11 && IsSet(display) && X11Reachable(display);
#else
    (void)getEnv;
    return true;
#endif
}

// Shown when neither HasDisplay nor DisplayReachable finds a display; it names the ways to run
// without one.
std::string NoDisplayText()
{
    return "lexigraf: no display to show the window on; try xvfb-run make run, "
           "lexigraf --screenshot OUT.png, or lexigraf-cli for the lists without a window";
}

} // namespace Lexigraf
