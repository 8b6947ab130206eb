// main.cpp - Lexigraf: reads its arguments, then the application object, the main window and the event loop.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/Application.h"
#include "app/DialogServices.h"
#include "app/MainWindow.h"
#include "app/StartOptions.h"
#include "app/Startup.h"
#include "platform/CodePage.h"
#include "platform/ListText.h"

namespace {

// The message is converted from the active code page to UTF-8 before it is printed; it is called
// only after main has set the code page.
void PrintError(const std::exception& error)
{
    std::fprintf(stderr, "lexigraf: %s\n", Lexigraf::CodePage::Active().ToUtf8(error.what()).c_str());
}

void PrintWarning(const std::string& warning)
{
    std::fprintf(stderr, "lexigraf: %s\n", Lexigraf::CodePage::Active().ToUtf8(warning).c_str());
}

} // namespace

int main(int argc, char* argv[])
{
    using namespace Lexigraf;
    // argv[0], the program name, is left out, so the option parser sees only the user's arguments.
    const StartOptions options = ParseStartOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (!options.Error.empty()) {
        // Bad arguments end with exit code 2, and the usage text follows the error so the user
        // sees the valid forms.
        std::fprintf(stderr, "lexigraf: %s\n%s", options.Error.c_str(), UsageText().c_str());
        return 2;
    }
    if (options.Help || options.Version) {
        // When both flags are given, help wins and the version line is not printed.
        std::fputs(options.Help ? UsageText().c_str() : "lexigraf " LEXIGRAF_VERSION "\n", stdout);
        return 0;
    }
    if (options.Screenshot) {
        // Screenshot mode renders offscreen, so the display check below is skipped, and a headless
        // run works.
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
#if defined(__unix__) && !defined(__APPLE__)
    // Qt would abort without an X11 or Wayland display; say what works instead.
    else if (const auto getEnv = [](const char* name) { return static_cast<const char*>(std::getenv(name)); };
             !HasDisplay(getEnv) || !DisplayReachable(getEnv)) {
        std::fprintf(stderr, "%s\n", NoDisplayText().c_str());
        return 1;
    }
#endif

    // Before any list is built: the lists hold the code page's bytes.
    CodePage::SetActive(CodePage::Windows(options.CodePage));
    if (options.ListEncoding)
        SetListEncoding(*options.ListEncoding);
    // The application object is created only after the code page and list encoding are set.
    Application application(argc, argv);
    TForm1 form1;
    if (options.Screenshot) {
        // In screenshot mode, errors and warnings go to stderr, and a failed start file ends the
        // run with exit code 1.
        if (!OpenStartFiles(form1, options, PrintError, PrintWarning))
            return 1;
        try {
            WriteScreenshot(form1, *options.Screenshot, options.Dialog);
        } catch (const std::exception& error) {
            PrintError(error);
            return 1;
        }
        return 0;
    }
    // In the interactive path, errors and warnings appear in dialogs, and a failed start file does
    // not stop the program.
    form1.show();
    (void)OpenStartFiles(
        form1, options, [](const std::exception& error) { ShowException(error); },
        [&form1](const std::string& warning) { Dialogs().ShowWarning(&form1, QtFromCodePage(warning)); });
    return Application::exec();
}
