// TextOptions.cpp - the code page and list encoding options, and the warnings of list characters lost.
#include "cli/TextOptions.h"

#include <algorithm>
#include <cstdio>
#include <ostream>

#include "cli/Cli.h"
#include "platform/CodePage.h"
#include "platform/SafeSave.h"
#include "platform/Strings.h"

namespace Lexigraf {

namespace {

// The Windows code pages of left-to-right scripts.
constexpr int CodePages[] = {1250, 1251, 1252, 1253, 1254, 1257, 1258};

} // namespace

// Throws UsageError that names the option and lists EncodingNames; otherwise returns the encoding
// that TextEncodingNamed found for name.
TextEncoding ParseEncoding(const std::string& option, const std::string& name)
{
    const std::optional<TextEncoding> encoding = TextEncodingNamed(name);
    if (!encoding)
        throw UsageError(option + " takes " + std::string(EncodingNames) + ", not '" + name + "'");
    return *encoding;
}

bool TakeTextOption(ArgScanner& scan)
{
    if (scan.IsValueOption("--code-page")) {
        const std::string value = scan.OptionValue();
        // The value must equal a number's decimal text exactly, so "1252" is accepted but "01252"
        // or " 1252" is rejected.
        const auto known = std::find_if(std::begin(CodePages), std::end(CodePages),
                                        [&](int number) { return std::to_string(number) == value; });
        if (known == std::end(CodePages))
            throw UsageError("--code-page takes 1250, 1251, 1252, 1253, 1254, 1257 or 1258, not '" + value + "'");
        // The page takes effect at once, so lists read after the arguments are decoded in it.
        CodePage::SetActive(CodePage::Windows(*known));
        return true;
    }
    if (scan.IsValueOption("--list-encoding")) {
        SetListEncoding(ParseEncoding("--list-encoding", scan.OptionValue()));
        return true;
    }
    return false;
}

// Holds the active page by reference, so the destructor can compare it by address.
TextSettingsScope::TextSettingsScope() : FPage(CodePage::Active()), FListEncoding(ListEncoding()) {}

TextSettingsScope::~TextSettingsScope()
{
    // The code page is put back only when a different CodePage object is now active; the list
    // encoding is always put back.
    if (&CodePage::Active() != &FPage)
        CodePage::SetActive(FPage);
    SetListEncoding(FListEncoding);
}

void ReencodeListFile(const std::string& fileName, const TextEncoding& encoding)
{
    const bool pageBytes = encoding.Form == TextForm::CodePageBytes || encoding.Form == TextForm::Auto;
    // Code-page bytes (or Auto) for page 0 or the active page are the bytes the file already
    // holds, e.g. cp1252 while 1252 is active: nothing is rewritten.
    if (pageBytes && (encoding.CodePage == 0 || encoding.CodePage == CodePage::Active().Number()))
        return;
    SaveFileAtomically(fileName, EncodeListText(ReadTextFile(fileName), encoding));
}

std::string LostCharMessage(const LostChar& lost)
{
    const std::size_t eq = lost.LineText.find('=');
    // The entry is the line before its first '=', or the whole line if there is none: "word=gloss"
    // gives "word".
    const std::string entry = lost.LineText.substr(0, eq == std::string::npos ? lost.LineText.size() : eq);
    char code[16];
    // Prints at least four hex digits: 0xE9 gives "U+00E9", 0x1F600 gives "U+1F600".
    std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(lost.Char));
    return "\"" + entry + "\" holds " + code + ", which code page " + std::to_string(CodePage::Active().Number()) +
           " has no byte for; it reads as \"?\"";
}

void WarnLostChars(std::ostream& err, const std::string& fileName, const std::vector<LostChar>& lost)
{
    // One warning per lost character, in the vector's order, so a line with two lost characters is
    // reported twice.
    for (const LostChar& c : lost)
        ReportError(err, "warning: " + fileName + ':' + std::to_string(c.Line) + ": " + LostCharMessage(c));
}

} // namespace Lexigraf
