// TextOptions.h - how every command reads text: the code page worked in and the encoding of list files.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "platform/ListText.h"

namespace Lexigraf {

class ArgScanner;
class CodePage;

inline constexpr std::string_view EncodingNames = "auto, utf-8, utf-16le, utf-16be or cp1250 to cp1258";

// Takes "--code-page N" or "--list-encoding NAME" and puts it in effect at once, so the lists read after
// the arguments read in it; false for any other argument. Raises UsageError for a bad value.
[[nodiscard]] bool TakeTextOption(ArgScanner& scan);
// "--encoding NAME" and the like; raises UsageError naming option for a name that is none.
[[nodiscard]] TextEncoding ParseEncoding(const std::string& option, const std::string& name);

// Puts back the code page and the list encoding a command found, on every exit.
class TextSettingsScope {
public:
    TextSettingsScope();
    ~TextSettingsScope();
    TextSettingsScope(const TextSettingsScope&) = delete;
    TextSettingsScope& operator=(const TextSettingsScope&) = delete;

private:
    const CodePage& FPage;
    TextEncoding FListEncoding;
};

// Writes a list text file the save commands wrote in the code page again in encoding (nothing to do for the
// code page's own bytes), replacing it whole.
void ReencodeListFile(const std::string& fileName, const TextEncoding& encoding);

// Warns "lexigraf-cli: warning: FILE:LINE: "ENTRY" holds U+NNNN, which code page N has no byte for; it
// reads as "?"" for each such character of a list file.
void WarnLostChars(std::ostream& err, const std::string& fileName, const std::vector<LostChar>& lost);
// The warning's text without the file and line.
[[nodiscard]] std::string LostCharMessage(const LostChar& lost);

} // namespace Lexigraf
