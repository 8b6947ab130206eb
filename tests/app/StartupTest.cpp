// StartupTest.cpp - lexigraf's arguments: the files it opens at start, --screenshot, --version and the
// message without a display.
#include <gtest/gtest.h>

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "app/Application.h"
#include "app/MainWindow.h"
#include "app/SampleText.h"
#include "app/StartOptions.h"
#include "app/ReriRiziView.h"
#include "app/Startup.h"
#include "editor/Paragraph.h"
#include "platform/CodePage.h"
#include "tests/app/CannedDialogs.h"

namespace Lexigraf {
namespace {

// The expected result of parsing args. A nullptr field means the option is absent and is compared
// as "(none)"; for error rows, only the error itself is checked.
struct ParseRow {
    const char* name;
    std::vector<std::string> args;
    const char* file;
    const char* lists;
    const char* screenshot;
    bool help;
    bool version;
    bool error;
};

// Options may come in any order around the single file name. An option missing its argument, an
// unknown option or a second file name must each set Error.
TEST(ParseStartOptions, Rows)
{
    const ParseRow rows[] = {
        {"nothing", {}, nullptr, nullptr, nullptr, false, false, false},
        {"a file", {"code.lsp"}, "code.lsp", nullptr, nullptr, false, false, false},
        {"lists then file", {"--lists", "my.ini", "code.lsp"}, "code.lsp", "my.ini", nullptr, false, false, false},
        {"screenshot in any order",
         {"code.lsp", "--screenshot", "out.png", "--lists", "my.ini"},
         "code.lsp",
         "my.ini",
         "out.png",
         false,
         false,
         false},
        {"help", {"--help"}, nullptr, nullptr, nullptr, true, false, false},
        {"version", {"--version"}, nullptr, nullptr, nullptr, false, true, false},
        {"lists without its file", {"--lists"}, nullptr, nullptr, nullptr, false, false, true},
        {"unknown option", {"--colour"}, nullptr, nullptr, nullptr, false, false, true},
        {"two files", {"a.lsp", "b.lsp"}, nullptr, nullptr, nullptr, false, false, true},
    };
    // An absent optional reads as "(none)", so a nullptr expectation and a missing value compare
    // equal as strings.
    const auto text = [](const std::optional<std::string>& value) { return value.value_or("(none)"); };
    for (const ParseRow& row : rows) {
        SCOPED_TRACE(row.name);
        const StartOptions options = ParseStartOptions(row.args);
        // Streaming Error prints the parser's message when a row fails.
        EXPECT_EQ(!options.Error.empty(), row.error) << options.Error;
        if (row.error)
            continue;
        EXPECT_EQ(text(options.File), row.file ? row.file : "(none)");
        EXPECT_EQ(text(options.Lists), row.lists ? row.lists : "(none)");
        EXPECT_EQ(text(options.Screenshot), row.screenshot ? row.screenshot : "(none)");
        EXPECT_EQ(options.Help, row.help);
        EXPECT_EQ(options.Version, row.version);
    }
}

// An environment of the given variables (nullptr: unset); every other variable is unset.
std::function<const char*(const char*)> Environment(std::vector<std::pair<std::string, const char*>> variables)
{
    // A lookup searches the pairs in order, so with duplicate names the first one wins. The values
    // are kept as pointers, not copied, so the strings they point to must outlive the returned
    // function.
    return [variables = std::move(variables)](const char* name) -> const char* {
        for (const auto& [variable, value] : variables)
            if (variable == name)
                return value;
        return nullptr;
    };
}

// One environment for HasDisplay: the QT_QPA_PLATFORM, DISPLAY and WAYLAND_DISPLAY values, with
// nullptr for unset, and the expected answer.
struct DisplayRow {
    const char* name;
    const char* platform;
    const char* display;
    const char* wayland;
    bool has;
};

// A named platform is checked only against its own variable: xcb against DISPLAY, wayland against
// WAYLAND_DISPLAY, while offscreen needs neither. With no platform named, either variable is
// enough.
TEST(HasDisplay, Rows)
{
    const DisplayRow rows[] = {
        {"nothing set", nullptr, nullptr, nullptr, false},
        {"empty display", nullptr, "", nullptr, false},
        {"X11", nullptr, ":0", nullptr, true},
        {"Wayland", nullptr, nullptr, "wayland-0", true},
        {"offscreen platform", "offscreen", nullptr, nullptr, true},
        {"xcb without X11", "xcb", nullptr, "wayland-0", false},
        {"wayland without Wayland", "wayland", ":0", nullptr, false},
    };
    for (const DisplayRow& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(HasDisplay(Environment(
                      {{"QT_QPA_PLATFORM", row.platform}, {"DISPLAY", row.display}, {"WAYLAND_DISPLAY", row.wayland}})),
                  row.has);
    }
}

// A socket that listens, as a display server's would; closed with the object.
class ListeningSocket {
public:
    // The path is cut to fit sun_path less one byte. Because address is zero-initialised, the copy
    // always stays terminated. A failed bind or listen only fails the expectation, and the object
    // is still built.
    explicit ListeningSocket(const std::string& unixPath)
    {
        FFd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, unixPath.c_str(), sizeof address.sun_path - 1);
        EXPECT_EQ(::bind(FFd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        EXPECT_EQ(::listen(FFd, 1), 0);
    }
    // On the loopback address, at a port the system chooses.
    ListeningSocket()
    {
        // sin_port stays 0 from the zero-initialisation, so the system picks a free port.
        // getsockname then reads it back into Port.
        FFd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(::bind(FFd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        EXPECT_EQ(::listen(FFd, 1), 0);
        socklen_t size = sizeof address;
        ::getsockname(FFd, reinterpret_cast<sockaddr*>(&address), &size);
        Port = ntohs(address.sin_port);
    }
    // Closes the descriptor. Copies are deleted so that two objects never close the same one.
    ~ListeningSocket() { ::close(FFd); }
    ListeningSocket(const ListeningSocket&) = delete;
    ListeningSocket& operator=(const ListeningSocket&) = delete;

    // Stays 0 for a socket built on a path.
    int Port = 0;

private:
    int FFd = -1;
};

TEST(DisplayReachable, ConnectsToTheDisplaysSocket)
{
    const QTemporaryDir dir;
    const std::string socketPath = QFile::encodeName(dir.filePath(QStringLiteral("wayland-7"))).toStdString();
    const ListeningSocket wayland(socketPath);
    const ListeningSocket tcp;
    // The display number must be at least 1, so the listener's port has to lie above 6000.
    ASSERT_GT(tcp.Port, 6000);
    const std::string forwarded = "127.0.0.1:" + std::to_string(tcp.Port - 6000) + ".0";
    const std::string runtimeDir = QFile::encodeName(dir.path()).toStdString();
    const struct {
        const char* name;
        const char* platform;
        std::string display;
        std::string wayland;
        bool reachable;
    } rows[] = {
        {"no X server at :6543", nullptr, ":6543", "", false},
        {"no X server, xcb named", "xcb", "unix:6543.0", "", false},
        {"X11 over TCP, as ssh forwards it", nullptr, forwarded, "", true},
        {"Wayland socket by name", nullptr, "", "wayland-7", true},
        {"Wayland socket by path", "wayland", "", socketPath, true},
        {"dead Wayland, dead X11", nullptr, ":6543", "wayland-9", false},
        {"xcb ignores Wayland", "xcb", ":6543", "wayland-7", false},
        {"offscreen needs nothing", "offscreen", ":6543", "", true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // An empty string in a row means unset. The pointers returned point into rows, which
        // outlive each call.
        const auto orUnset = [](const std::string& value) { return value.empty() ? nullptr : value.c_str(); };
        EXPECT_EQ(DisplayReachable(Environment({{"QT_QPA_PLATFORM", row.platform},
                                                {"DISPLAY", orUnset(row.display)},
                                                {"WAYLAND_DISPLAY", orUnset(row.wayland)},
                                                {"XDG_RUNTIME_DIR", runtimeDir.c_str()}})),
                  row.reachable);
    }
}

// Joins the list's keywords in order with single spaces, so two lists can be compared as one
// string.
std::string KeywordNames(const TKeywordList& list)
{
    std::string names;
    for (int i = 0; i < list.GetCount(); ++i)
        names += (i ? " " : "") + list.Item(i).Keyword;
    return names;
}

// FScope is declared after FDialogs, so it is built after the dialogs it routes to and destroyed
// before them. Each test gets its own temporary directory.
class StartupTest : public testing::Test {
protected:
    // Writes the bytes unchanged into the temporary directory and returns the full path. A failed
    // open fails the expectation but still returns the path.
    std::string WriteFile(const char* name, const std::string& bytes)
    {
        const QString path = QDir(FDir.path()).filePath(QString::fromLatin1(name));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes.data(), static_cast<qint64>(bytes.size()));
        return path.toStdString();
    }
    // The path a file of that name would have, without creating it.
    std::string PathOf(const char* name) const
    {
        return QDir(FDir.path()).filePath(QString::fromLatin1(name)).toStdString();
    }

    // Opens options' files in form, with errors shown as the program shows them.
    bool Open(TForm1& form, const StartOptions& options)
    {
        // Exceptions go through ShowException, as the program shows them. Warnings are converted
        // from the code page and shown as warnings on form, and both end up in FDialogs.
        return OpenStartFiles(
            form, options, [](const std::exception& error) { ShowException(error); },
            [&form](const std::string& warning) { Dialogs().ShowWarning(&form, QtFromCodePage(warning)); });
    }

    QTemporaryDir FDir;
    CannedDialogs FDialogs;
    DialogServicesScope FScope{FDialogs};
};

// The file's closing CR LF is read as a single paragraph end, and byte 0x80 is kept as it is. The
// lists file's keyword gives "frob" foreground 65280, which the run in force at position 1, just
// after "(", must carry.
TEST_F(StartupTest, FileReplacesTheSampleAndListsColourIt)
{
    const std::string code = "(frob x)\n(setq y \x80)\r\n";
    StartOptions options;
    options.File = WriteFile("code.lsp", code);
    // A lists file without a "[Sections]" part leaves the start-stop list empty.
    options.Lists = WriteFile("my.ini", "[Keywords]\nfrob=2,0,1,0,-1,65280,0,0,\n");
    TForm1 form;
    EXPECT_TRUE(Open(form, options));
    EXPECT_TRUE(FDialogs.Messages.isEmpty());
    TReriRizi& editor = form.Chain().ReriRizi1;
    EXPECT_EQ(editor.TextRange(0, editor.TextLength()), "(frob x)\n(setq y \x80)\n");
    EXPECT_EQ(KeywordNames(form.Keywords()), "frob");
    EXPECT_EQ(form.StartStopKeys().Count(), 0) << "no \"Sections\" in the file";
    editor.EnsureScanned(0);
    EXPECT_EQ(editor.ItemPtr(0)->GetRuns().Get(editor.ItemPtr(0)->GetRuns().UpperBound(1) - 1).Foreground, 65280);
}

// FILE in UTF-8, a list in UTF-8, the 1251 code page and --upper-case ansi: a caseless Cyrillic keyword
// matches the capitals, and the window shows what the code page lacks as it was read.
TEST_F(StartupTest, Utf8FileAndListInTheCodePageOfTheOptions)
{
    // The ASSERT comes before SetActive, so whenever the code page is changed, the restore at the
    // end of the test also runs. The active code page is set before the form is built, so that
    // reading the files uses it.
    const StartOptions options = ParseStartOptions(
        {"--code-page", "1251", "--upper-case", "ansi", "--lists", WriteFile("my.ini", "[Keywords]\n\xD0\xBF\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82=2,0,1,0,-1,65280,0,0,\n"),
         WriteFile("code.lsp", "(\xD0\x9F\xD0\xA0\xD0\x98\xD0\x92\xD0\x95\xD0\xA2 \xE6\x97\xA5)")});
    ASSERT_EQ(options.Error, "");
    EXPECT_EQ(options.CodePage, 1251);
    CodePage::SetActive(CodePage::Windows(options.CodePage));
    TForm1 form;
    EXPECT_TRUE(Open(form, options));
    TReriRizi& editor = form.Chain().ReriRizi1;
    // The character the code page lacks is stored as "?", while ShownText gives back the character
    // as it was read.
    EXPECT_EQ(editor.TextRange(0, editor.TextLength()), "(\xCF\xD0\xC8\xC2\xC5\xD2 ?)");
    editor.EnsureScanned(0);
    const TDynInfoArray& runs = editor.ItemPtr(0)->GetRuns();
    EXPECT_EQ(runs.Get(runs.UpperBound(1) - 1).Foreground, 65280) << "caseless keyword in either case";
    EXPECT_EQ(form.ReriRizi1->ShownText(0, editor.TextLength()),
              QStringLiteral("(\u041F\u0420\u0418\u0412\u0415\u0422 \u65E5)"));
    CodePage::SetActive(CodePage::Windows1252());
}

TEST_F(StartupTest, UnreadableFileIsShownAndTheSampleStays)
{
    StartOptions options;
    options.File = PathOf("missing.lsp");
    TForm1 form;
    // A file that cannot be read makes Open return false. It gives one message naming the path and
    // leaves the sample text in place.
    EXPECT_FALSE(Open(form, options));
    ASSERT_EQ(FDialogs.Messages.size(), 1);
    EXPECT_TRUE(FDialogs.Messages[0].contains(QString::fromStdString(*options.File)))
        << FDialogs.Messages[0].toStdString();
    TReriRizi& editor = form.Chain().ReriRizi1;
    EXPECT_EQ(editor.TextRange(0, editor.TextLength()), std::string(SampleText()));
}

// The line for "define" has a field that is not a number. Opening at startup and the load command
// must give the same message and leave both lists as they were.
TEST_F(StartupTest, BadListLineIsShownAndLeavesTheListsAsTheLoadCommandDoes)
{
    StartOptions options;
    options.Lists = WriteFile("bad.ini", "[Keywords]\nsetq=2,0,1,0,-1,16711680,0,0,\ndefine=2,x,1,0,-1,255,0,0,\n"
                                         "[Sections]\nPEMLA|=1,0,1,0,-1,33023,3,0,0,\n");
    options.File = WriteFile("code.lsp", "(setq a 1)");
    TForm1 started;
    EXPECT_FALSE(Open(started, options));

    TForm1 clicked;
    // The canned file dialog is given the same lists path, so that the load command reads the same
    // file.
    FDialogs.FileNames = {QString::fromStdString(*options.Lists)};
    RunHandler([&] { clicked.Button1Click(); });
    ASSERT_EQ(FDialogs.Messages.size(), 2);
    EXPECT_EQ(FDialogs.Messages[0], FDialogs.Messages[1]);
    EXPECT_EQ(KeywordNames(started.Keywords()), KeywordNames(clicked.Keywords()));
    // These counts are the ones the form starts with, unchanged by the failed load.
    EXPECT_EQ(started.Keywords().GetCount(), 316) << "the keyword list is untouched";
    EXPECT_EQ(started.StartStopKeys().Count(), clicked.StartStopKeys().Count());
    EXPECT_EQ(started.StartStopKeys().Count(), 6) << "the start-stop list is untouched";
    TReriRizi& editor = started.Chain().ReriRizi1;
    EXPECT_EQ(editor.TextRange(0, editor.TextLength()), "(setq a 1)") << "the file still opens";
}

// The exit code and the output of one run of the program, decoded as UTF-8.
struct ProgramRun {
    int Exit;
    QString Out;
    QString Err;
};

// Runs the built program with the given environment and waits up to 60 seconds. A timeout fails
// the expectation, but the results are still read.
ProgramRun RunProgram(const QStringList& args, const QProcessEnvironment& environment)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(LEXIGRAF_PROGRAM), args);
    EXPECT_TRUE(process.waitForFinished(60000));
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

// Copies the test's environment without the three variables that HasDisplay reads, so the program
// finds no display.
QProcessEnvironment WithoutDisplay()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        environment.remove(QString::fromLatin1(name));
    return environment;
}

// Counts pixels equal to colour exactly, with no tolerance. Since qRgb sets full alpha, only
// opaque pixels can match.
int CountColour(const QImage& image, QRgb colour)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += image.pixel(x, y) == colour ? 1 : 0;
    return count;
}

// With no display, --screenshot must still write the sample's window at 743 by 471 pixels, with
// more than 50 pure red and more than 50 pure blue pixels.
TEST_F(StartupTest, ScreenshotOfTheSampleShowsItsColoursWithoutADisplay)
{
    const QString out = QDir(FDir.path()).filePath(QStringLiteral("window.png"));
    const ProgramRun run = RunProgram({QStringLiteral("--screenshot"), out}, WithoutDisplay());
    ASSERT_EQ(run.Exit, 0) << run.Err.toStdString();
    const QImage image(out);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(743, 471));
    EXPECT_GT(CountColour(image, qRgb(255, 0, 0)), 50) << "the parentheses in red";
    EXPECT_GT(CountColour(image, qRgb(0, 0, 255)), 50) << "setq in blue";
}

// Another editor's definition is imported on the fly; what did not come over exactly is said on stderr.
TEST_F(StartupTest, ScreenshotWithADefinitionShowsItsColours)
{
    const QString out = QDir(FDir.path()).filePath(QStringLiteral("words.png"));
    const QString data = QStringLiteral(LEXIGRAF_TEST_DATA "/interchange/");
    const ProgramRun run =
        RunProgram({QStringLiteral("--screenshot"), out, QStringLiteral("--lists"),
                    data + QStringLiteral("udl-keywords.xml"), data + QStringLiteral("udl-keywords.txt")},
                   WithoutDisplay());
    ASSERT_EQ(run.Exit, 0) << run.Err.toStdString();
    EXPECT_TRUE(run.Err.contains(QStringLiteral("udl-keywords.xml:13: approx: Keywords3"))) << run.Err.toStdString();
    const QImage image(out);
    ASSERT_FALSE(image.isNull());
    EXPECT_GT(CountColour(image, qRgb(0, 0, 255)), 20) << "if and else in KEYWORDS1's blue";
    EXPECT_GT(CountColour(image, qRgb(0x80, 0, 0)), 10) << "the operators";
}

// Each failure must exit with status 1 and a message on stderr. An unknown option exits with 2
// instead.
TEST_F(StartupTest, ProgramFailuresExitWithAMessage)
{
    const ProgramRun unwritable = RunProgram(
        {QStringLiteral("--screenshot"), QString::fromStdString(PathOf("no/such/dir.png"))}, WithoutDisplay());
    EXPECT_EQ(unwritable.Exit, 1);
    EXPECT_TRUE(unwritable.Err.contains(QStringLiteral("lexigraf: Cannot create file")))
        << unwritable.Err.toStdString();
    EXPECT_TRUE(unwritable.Err.contains(QStringLiteral("dir.png")));

    const ProgramRun missing = RunProgram({QStringLiteral("--screenshot"), QString::fromStdString(PathOf("out.png")),
                                           QString::fromStdString(PathOf("missing.lsp"))},
                                          WithoutDisplay());
    EXPECT_EQ(missing.Exit, 1);
    EXPECT_TRUE(missing.Err.contains(QStringLiteral("missing.lsp"))) << missing.Err.toStdString();

    // With no display, stderr is a single line that names all three ways to run the program.
    const ProgramRun noDisplay = RunProgram({}, WithoutDisplay());
    EXPECT_EQ(noDisplay.Exit, 1);
    EXPECT_EQ(noDisplay.Err.count(QLatin1Char('\n')), 1) << "one line";
    for (const char* way : {"xvfb-run make run", "lexigraf --screenshot", "lexigraf-cli"})
        EXPECT_TRUE(noDisplay.Err.contains(QLatin1String(way))) << way;

    // A display that is set but answers nowhere gives the same line, not Qt's abort.
    QProcessEnvironment deadDisplay = WithoutDisplay();
    // Nothing is expected to answer at display ":6543", so the program must find the display
    // unreachable and print exactly the no-display line.
    deadDisplay.insert(QStringLiteral("DISPLAY"), QStringLiteral(":6543"));
    const ProgramRun unreachable = RunProgram({}, deadDisplay);
    EXPECT_EQ(unreachable.Exit, 1);
    EXPECT_EQ(unreachable.Err, noDisplay.Err);

    const ProgramRun usage = RunProgram({QStringLiteral("--frob")}, WithoutDisplay());
    EXPECT_EQ(usage.Exit, 2);
}

// Both options must work without any display variable set.
TEST_F(StartupTest, VersionAndHelpNeedNoDisplay)
{
    const ProgramRun version = RunProgram({QStringLiteral("--version")}, WithoutDisplay());
    EXPECT_EQ(version.Exit, 0);
    // The version line is exact: the program name, LEXIGRAF_VERSION and one newline.
    EXPECT_EQ(version.Out, QStringLiteral("lexigraf " LEXIGRAF_VERSION "\n"));
    const ProgramRun help = RunProgram({QStringLiteral("--help")}, WithoutDisplay());
    EXPECT_EQ(help.Exit, 0);
    EXPECT_TRUE(help.Out.contains(QStringLiteral("--screenshot OUT.png")));
}

} // namespace
} // namespace Lexigraf
