// DefaultLists.cpp - the default keyword and start-stop lists of the main window's highlighter.
#include "keywords/DefaultLists.h"

#include <array>

#include "keywords/KeywordList.h"
#include "keywords/StartStopKeyList.h"

namespace Lexigraf {

namespace {

// ")" and "(" first, then the words of a newLISP-like language, then "<=".
// clang-format off
constexpr std::array<const char*, 316> DefaultKeywords = {
    ")", "(", "MessageBoxA", "NaN?", "abort", "abs", "acos", "acosh", "add", "address", "amb", "and", "append",
    "append-file", "apply", "args", "array", "array-list", "array?", "asin", "asinh", "assoc", "atan", "atan2",
    "atanh", "atom?", "base64-dec", "base64-enc", "bayes-query", "bayes-train", "begin", "beta", "betai", "bind",
    "binomial", "bits", "callback", "case", "catch", "ceil", "change-dir", "char", "chop", "clean", "close",
    "command-event", "cond", "cons", "constant", "context", "context?", "copy", "copy-file", "cos", "cosh",
    "count", "cpymem", "crc32", "crit-chi2", "crit-z", "current-line", "curry", "date", "date-value", "debug",
    "dec", "def-new", "default", "define", "define-macro", "delete", "delete-file", "delete-url", "destroy", "det",
    "device", "difference", "directory", "directory?", "div", "do-until", "do-while", "doargs", "dolist",
    "dostring", "dotimes", "dotree", "dump", "dup", "empty?", "encrypt", "ends-with", "env", "erf", "error-event",
    "error-number", "error-text", "eval", "eval-string", "exec", "exists", "exp", "expand", "explode", "factor",
    "fft", "file-info", "file?", "filter", "find", "find-all", "first", "flat", "float", "float?", "floor", "flt",
    "for", "for-all", "format", "fv", "gammai", "gammaln", "gcd", "get-char", "get-float", "get-int", "get-long",
    "get-string", "get-url", "global", "global?", "if", "if-not", "ifft", "import", "inc", "index", "int",
    "integer", "integer?", "intersect", "invert", "irr", "join", "lambda?", "last", "legal?", "length", "let",
    "letex", "letn", "list", "list?", "load", "local", "log", "lookup", "lower-case", "macro?", "main-args",
    "make-dir", "map", "mat", "match", "max", "member", "min", "mod", "mul", "multiply", "name", "net-accept",
    "net-close", "net-connect", "net-error", "net-eval", "net-interface", "net-listen", "net-local", "net-lookup",
    "net-peek", "net-peer", "net-receive", "net-receive-from", "net-receive-udp", "net-select", "net-send",
    "net-send-to", "net-send-udp", "net-service", "net-sessions", "new", "nil?", "normal", "not", "now", "nper",
    "npv", "nth", "null?", "number?", "open", "or", "pack", "parse", "pipe", "pmt", "pop", "pop-assoc", "post-url",
    "pow", "pretty-print", "primitive?", "print", "println", "prob-chi2", "prob-z", "process", "prompt-event",
    "protected?", "push", "put-url", "pv", "quote", "quote?", "rand", "random", "randomize", "read-buffer",
    "read-char", "read-expr", "read-file", "read-key", "read-line", "real-path", "ref", "ref-all", "regex",
    "regex-comp", "remove-dir", "rename-file", "replace", "reset", "rest", "reverse", "rotate", "round", "save",
    "search", "seed", "seek", "select", "semaphore", "sequence", "series", "set", "set-locale", "set-ref",
    "set-ref-all", "setf", "setq", "sgn", "share", "signal", "silent", "sin", "sinh", "sleep", "slice", "sort",
    "source", "spawn", "sqrt", "starts-with", "string", "string?", "sub", "swap", "sym", "symbol?", "symbols",
    "sync", "sys-error", "sys-info", "tan", "tanh", "throw", "throw-error", "time", "time-of-day", "timer",
    "title-case", "trace", "trace-highlight", "transpose", "trim", "true?", "unify", "unique", "unless", "unpack",
    "until", "upper-case", "uuid", "when", "while", "write-buffer", "write-char", "write-file", "write-line",
    "xml-error", "xml-parse", "xml-type-tags", "zero?", "<=",
};
// clang-format on

constexpr TColor Red = 255;
constexpr TColor Blue = 16711680;
// The first ParenCount entries of DefaultKeywords, ")" and "(", get the bold red look in
// LoadDefaultKeywords, and every later index gets whole-words blue. So i = 0 and i = 1 are the
// parentheses, and i = 2, "MessageBoxA", is already a word.
constexpr std::size_t ParenCount = 2;

// One row of the start-stop defaults. Options takes the Options bits such as MatchCase, and Flags
// takes the start-stop Flags bits such as ParEnd and EndAtDelimiter.
struct DefaultStartStop {
    const char* StartKey;
    const char* StopKey;
    std::uint8_t Options;
    TColor Foreground;
    std::uint8_t Flags;
};

// Every row with an empty stop key sets ParEnd. Only the Test1 row has a stop key, and it has no
// Flags.
constexpr DefaultStartStop DefaultStartStopKeys[] = {
    {";", "", 0, 8421440, ParEnd},
    {"PEMLA", "", MatchCase, 33023, ParEnd | EndAtDelimiter},
    {"_QUVR_", "", MatchCase, 4227327, ParEnd | EndAtDelimiter},
    {"QUVR_", "", MatchCase, 12615680, ParEnd | EndAtDelimiter},
    {"QUVR:", "", MatchCase, 12615935, ParEnd | EndAtDelimiter},
    {"Test1", "Test2", 0, 8388863, 0},
};

} // namespace

void LoadDefaultKeywords(TKeywordList& list)
{
    // AddKeyword recomputes the derived match data only outside an update bracket, since each
    // mutator passes the current FUpdating to SetUpdateState. The scope keeps Clear and the 316
    // appends from each rebuilding it.
    TKeywordList::UpdateScope scope(list);
    list.Clear();
    for (std::size_t i = 0; i < DefaultKeywords.size(); ++i) {
        // After the style, every entry gets ContextNum 1, Cursor 0 and Background clDefault. No
        // entry gets MatchCase, so Recompute clears bit 0 of Summary and upper-cases each
        // MatchKey. The parentheses also lack WholeWords.
        if (i < ParenCount)
            list.AddKeyword(DefaultKeywords[i], 0, fsBold, 1, 0, clDefault, Red);
        else
            list.AddKeyword(DefaultKeywords[i], WholeWords, 0, 1, 0, clDefault, Blue);
    }
}

void LoadDefaultStartStopKeys(TStartStopKeyList& list)
{
    // Clearing first makes the result exactly the six table rows, whatever the list held before.
    list.Clear();
    for (const auto& key : DefaultStartStopKeys) {
        // AddKey takes only a bool for the flags, derived here from ParEnd. For the "PEMLA" row,
        // whose Flags are ParEnd | EndAtDelimiter = 3, it receives true.
        const int index = list.AddKey(key.StartKey, key.StopKey, key.Options, 0, 1, 0, clDefault, key.Foreground,
                                      (key.Flags & ParEnd) != 0);
        // Writes the full Flags byte through the index AddKey returned, so the entry ends with
        // exactly the table's bits, EndAtDelimiter included, whatever AddKey derived from the
        // bool.
        list.ItemPtr(index)->Flags = key.Flags;
    }
}

} // namespace Lexigraf
