// ChainOptions.h - the options that build the main chain, shared by the highlight and bench commands.
#pragma once

#include <iosfwd>
#include <memory>
#include <optional>
#include <string>

#include "platform/TextDecoder.h"
#include "platform/UpperCase.h"

namespace Lexigraf {

class ArgScanner;
struct MainChain;

struct ChainOptions {
    std::optional<std::string> Lists;
    std::optional<std::string> RegexLists;
    bool RegexStartStop = false;
    std::optional<bool> ExtendedSyntax;
    std::optional<bool> GreedyStyle;
    std::optional<bool> RussianAlphaChars;
    bool Numbers = false;
    bool Hex = false;
    TextEncoding Encoding;                 // of the text read (--encoding)
    std::optional<TpmUpperCase> UpperCase; // the editor's UpperCaseType and the lists' CaseMode

    // Takes the scanner's current argument when it is one of the chain's options or a text option
    // (TakeTextOption); raises UsageError for a bad value.
    bool Take(ArgScanner& scan);
    // Raises UsageError for options that only make sense together.
    void Check() const;
    // The chain with the lists loaded and the settings made; raises the core's error for a list file that
    // cannot be read. Warnings about the list files (a NUL byte, characters the code page cannot hold) go to
    // warnings when it is given.
    [[nodiscard]] std::unique_ptr<MainChain> MakeChain(std::ostream* warnings = nullptr) const;
};

} // namespace Lexigraf
