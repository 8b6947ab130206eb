// Startup.h - what lexigraf does with its arguments once the window exists.
#pragma once

#include <exception>
#include <functional>
#include <string>

#include "app/StartOptions.h"

namespace Lexigraf {

class TForm1;

// Loads options.Lists whole (an INI file with all the sections an import writes, or an ".xml" or ".lang"
// definition imported on the fly), then shows options.File. Each failure goes to report and the start goes on:
// a bad list line leaves the lists as "Load zynReriRizi INI" leaves them, an unreadable file leaves the sample.
// An import that was not exact goes to warn, as ImportedWithDifferences words it. Returns false when something
// failed.
bool OpenStartFiles(TForm1& form, const StartOptions& options, const std::function<void(const std::exception&)>& report,
                    const std::function<void(const std::string&)>& warn);

// Lays the window out where it is (the offscreen platform, for a screenshot) and writes a PNG of all of it.
// Raises EFileError when the file cannot be written.
// With a dialog, the keyword editor on that list is shown open over the window.
void WriteScreenshot(TForm1& form, const std::string& fileName, ScreenshotDialog dialog = ScreenshotDialog::None);

} // namespace Lexigraf
