// ChainOptions.cpp - parses the chain's options and builds the chain from them.
#include "cli/ChainOptions.h"

#include "cli/Cli.h"
#include "cli/TextOptions.h"
#include "highlight/MainChain.h"
#include "interchange/ImportedLists.h"
#include "platform/Stream.h"

namespace Lexigraf {

namespace {

// "NAME=0" or "NAME=1" for one of the regular-expression highlighter's modifier properties.
void TakeRegexOption(ChainOptions& options, const std::string& value)
{
    const std::size_t eq = value.find('=');
    const std::string name = value.substr(0, eq);
    const std::string flag = eq == std::string::npos ? std::string() : value.substr(eq + 1);
    if (flag != "0" && flag != "1")
        throw UsageError(std::string("--regex-option takes NAME=0 or NAME=1, not '") + value + "'");
    const bool on = flag == "1";
    if (name == "ExtendedSyntax")
        options.ExtendedSyntax = on;
    else if (name == "GreedyStyle")
        options.GreedyStyle = on;
    else if (name == "RussianAlphaChars")
        options.RussianAlphaChars = on;
    else
        throw UsageError(std::string("--regex-option NAME is ExtendedSyntax, GreedyStyle or RussianAlphaChars, not '") +
                         name + "'");
}

// The window's command treats a file that cannot be opened as empty lists; here a mistyped name is an error.
// Read once ahead, the file also tells which of its characters the code page cannot hold.
void RequireReadable(const std::string& fileName, std::ostream* warnings)
{
    const TFileStream probe(fileName, TFileStream::fmOpenRead);
    if (warnings != nullptr)
        WarnLostChars(*warnings, fileName, ReadListText(fileName).Lost);
}

std::optional<TpmUpperCase> ParseUpperCase(const std::string& value)
{
    if (value == "ascii")
        return pmuAscii;
    if (value == "ansi")
        return pmuAnsi;
    throw UsageError("--upper-case takes ascii or ansi, not '" + value + "'");
}

} // namespace

bool ChainOptions::Take(ArgScanner& scan)
{
    if (scan.IsValueOption("--lists"))
        Lists = scan.OptionValue();
    else if (scan.IsValueOption("--regex-lists"))
        RegexLists = scan.OptionValue();
    else if (scan.IsFlag("--regex-startstop"))
        RegexStartStop = true;
    else if (scan.IsValueOption("--regex-option"))
        TakeRegexOption(*this, scan.OptionValue());
    else if (scan.IsFlag("--numbers"))
        Numbers = true;
    else if (scan.IsFlag("--hex"))
        Hex = true;
    else if (scan.IsValueOption("--encoding"))
        Encoding = ParseEncoding("--encoding", scan.OptionValue());
    else if (scan.IsValueOption("--upper-case"))
        UpperCase = ParseUpperCase(scan.OptionValue());
    else
        return TakeTextOption(scan);
    return true;
}

void ChainOptions::Check() const
{
    if (Hex && !Numbers)
        throw UsageError("--hex needs --numbers");
}

std::unique_ptr<MainChain> ChainOptions::MakeChain(std::ostream* warnings) const
{
    auto chain = std::make_unique<MainChain>();
    // The lists first: an imported file sets the chain's settings, and the options given here come on top.
    if (Lists) {
        RequireReadable(*Lists, warnings);
        // An imported file carries the expressions and the chain's settings too.
        const int nulLine = LoadWholeIni(*Lists, *chain);
        if (warnings != nullptr)
            WarnNulLine(*warnings, *Lists, nulLine);
    }
    if (RegexLists) {
        RequireReadable(*RegexLists, warnings);
        const int nulLine = chain->LoadRegExLists(*RegexLists);
        if (warnings != nullptr)
            WarnNulLine(*warnings, *RegexLists, nulLine);
    }
    TRegExHighlighter& regex = chain->RegExHighlighter1;
    if (RegexStartStop)
        regex.SetRegExStartStop(true);
    if (ExtendedSyntax)
        regex.SetExtendedSyntax(*ExtendedSyntax);
    if (GreedyStyle)
        regex.SetGreedyStyle(*GreedyStyle);
    if (RussianAlphaChars)
        regex.SetRussianAlphaChars(*RussianAlphaChars);
    if (Numbers) {
        chain->NumberHighlighter1.SetCTypeHex(Hex);
        regex.SetSubHighlighter(&chain->NumberHighlighter1);
    }
    if (UpperCase)
        chain->SetUpperCase(*UpperCase);
    return chain;
}

} // namespace Lexigraf
