// RegExpr.h - the regular-expression engine: a thin layer over PCRE2 in 8-bit mode, working on the
// program's code-page bytes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/CodePage.h"
#include "platform/Exceptions.h"

namespace Lexigraf {

// Every engine failure: an expression that does not compile (PCRE2's message and the offset in the
// expression), an empty expression, a match that hit the backtracking or memory limit.
class ERegExpr : public Exception {
public:
    ERegExpr(const std::string& message, int errorCode, int compilerErrorPos)
        : Exception(message), ErrorCode(errorCode), CompilerErrorPos(compilerErrorPos)
    {
    }
    // PCRE2's error code (negative for match errors, positive for compile errors); 0 for our own checks.
    int ErrorCode;
    // 1-based offset in the expression text where compiling failed; 0 when not a compile error.
    int CompilerErrorPos;
};

// One expression and one input. The expression is compiled at the next execution after its text, a
// modifier or the active code page changed, never earlier. Positions are 1-based and count bytes of the input.
//
// Modifiers: i caseless (letters above 127 fold by the active code page), r Cyrillic ranges of
// Windows-1251 take in ё and Ё, g greedy quantifiers (off: ungreedy), x extended syntax, s dot matches
// line breaks (on by default), m ^ and $ at line breaks (off by default).
class TRegExpr {
public:
    TRegExpr();
    ~TRegExpr();
    TRegExpr(const TRegExpr&) = delete;
    TRegExpr& operator=(const TRegExpr&) = delete;

    [[nodiscard]] const std::string& Expression() const noexcept { return FExpression; }
    void SetExpression(const std::string& expression);

    [[nodiscard]] bool ModifierI() const noexcept { return FModI; }
    void SetModifierI(bool value) { SetModifier(FModI, value); }
    [[nodiscard]] bool ModifierR() const noexcept { return FModR; }
    void SetModifierR(bool value) { SetModifier(FModR, value); }
    [[nodiscard]] bool ModifierG() const noexcept { return FModG; }
    void SetModifierG(bool value) { SetModifier(FModG, value); }
    [[nodiscard]] bool ModifierX() const noexcept { return FModX; }
    void SetModifierX(bool value) { SetModifier(FModX, value); }
    [[nodiscard]] bool ModifierS() const noexcept { return FModS; }
    void SetModifierS(bool value) { SetModifier(FModS, value); }
    [[nodiscard]] bool ModifierM() const noexcept { return FModM; }
    void SetModifierM(bool value) { SetModifier(FModM, value); }

    // The input is copied.
    void SetInputString(const std::string& input);
    // The input is only referred to: the caller keeps the bytes alive and unchanged while executing.
    void SetInputView(std::string_view input) noexcept;
    // The same, with a serial that names these bytes (0: none). Searching an input of the same serial again
    // from a later position gives the last match without a search when it still lies ahead, unless the
    // expression can tell where a search begins (\G, \K, verbs).
    void SetInputView(std::string_view input, std::uint64_t serial) noexcept;
    [[nodiscard]] std::string_view InputString() const noexcept { return FInput; }

    // Searches the whole input from its first byte. True when a match was found.
    bool Exec();
    // Sets the input (as a view) and searches it from its first byte.
    bool Exec(std::string_view input);
    // Searches the current input from the 1-based position pos; false beyond the input's end + 1.
    bool ExecPos(int pos);
    // Tries a match beginning at the 1-based position pos only.
    bool ExecAt(int pos);
    // Searches from the 1-based position pos, trying start positions up to lastStart only (the match may
    // run on beyond it).
    bool ExecWithin(int pos, int lastStart);
    // The next match after the last one: where it ended, or one byte later when it was empty.
    // False when there was no last match.
    bool ExecNext();

    // 1-based start and length of the last match; -1 for both when the last search found nothing.
    [[nodiscard]] int MatchPos() const noexcept { return FMatchPos; }
    // 1-based position where the attempt that matched began: MatchPos unless \K moved the match's start.
    [[nodiscard]] int MatchBegin() const noexcept { return FMatchBegin; }
    [[nodiscard]] int MatchLen() const noexcept { return FMatchLen; }

    // Compiles now when the expression, a modifier or the active code page changed since the last compile.
    void Compile()
    {
        if (FCompiled == nullptr || FCompiledSerial != CodePage::ActiveSerial())
            CompileNow();
    }
    // Compiles when needed, then: the bytes a match of at least one byte can begin with, as a 256-bit set
    // (bit c of word c / 64); every byte when the engine cannot tell. An input that holds none of them
    // cannot give such a match, so a caller may skip searching it.
    [[nodiscard]] const std::array<std::uint64_t, 4>& StartBytes();
    // Compiles when needed, then: how many bytes before its start a match may read (lookbehind, \b, and 1
    // for ^, \A and \G, which tell where the input begins), so that a match found in an input also is the
    // match at that position of any input that ends the same and begins at least that far before it;
    // -1 when the expression can not say ((*COMMIT), (*SKIP)). With \K the match found is
    // still the one of the first attempt that succeeds; MatchBegin tells where that attempt began.
    [[nodiscard]] int LookBehind();

    // Searches that cannot reuse an earlier answer on the same text ((*COMMIT), (*SKIP), \G) go over
    // the rest of the text again at every step of a scan. Their bytes are counted per text (its serial):
    // past AfreshBytesPerText plus AfreshBytesPerByte for each byte of the text the search fails with the
    // engine's "match limit exceeded", so a long paragraph cannot take the square of its length.
    void ChargeAfresh(std::uint64_t textSerial, std::size_t textLength, std::size_t bytes);
    // Bytes handed to the engine, not bytes it reads: a search that fails at once counts its whole input.
    static constexpr std::uint64_t AfreshBytesPerText = 2'000'000'000;
    static constexpr std::uint64_t AfreshBytesPerByte = 1024;

    // The length of the text the searches of one pass cover when they get it in parts (the rest of a
    // paragraph from each step); 0, the default: the input's length. Each start position may backtrack
    // WorkPerText / (length + 1) steps, at least MinStepsPerPosition and at most the engine's match
    // limit, so the searches over a text of n bytes take about max(WorkPerText, n * MinStepsPerPosition)
    // steps at most; past that the search fails with the engine's "match limit exceeded".
    void SetWorkLength(std::size_t length) noexcept { FWorkLength = length; }
    static constexpr std::uint64_t WorkPerText = 200'000'000;
    static constexpr std::uint32_t MinStepsPerPosition = 300;
    // Backtracking steps a start position may take for the current input and work length.
    [[nodiscard]] std::uint32_t StepsPerPosition() const noexcept;

    // How many times this object compiled its expression; the highlighter's tests and benchmark read it.
    [[nodiscard]] std::uint64_t CompileCount() const noexcept { return FCompileCount; }
    // How many searches it handed to the engine (answers given again from the last search not counted).
    [[nodiscard]] std::uint64_t SearchCount() const noexcept { return FSearchCount; }

private:
    struct Compiled;

    void Invalidate() noexcept;
    void SetModifier(bool& field, bool value);
    void CompileNow();
    bool Search(std::size_t startOffset, std::uint32_t options = 0);
    // False, with no match, for a 1-based position outside 1 .. input length + 1.
    bool PositionInInput(int pos) noexcept;

    std::string FExpression;
    bool FModI = false;
    bool FModR = false;
    bool FModG = true;
    bool FModX = false;
    bool FModS = true;
    bool FModM = false;
    std::string FOwnedInput;
    std::string_view FInput;
    std::size_t FWorkLength = 0;
    std::uint64_t FInputSerial = 0; // names the input's bytes; 0: unnamed
    // The last search of a named input: its serial, where it began, and what it found (-1: nothing).
    std::uint64_t FMemoSerial = 0;
    std::size_t FMemoFrom = 0;
    int FMemoPos = -1;
    int FMemoLen = -1;
    std::size_t FMemoBegin = 0; // where the remembered match's attempt began: valid from at most there
    int FMatchPos = -1;
    int FMatchLen = -1;
    int FMatchBegin = -1;
    std::uint64_t FAfreshSerial = 0;
    std::uint64_t FAfreshBytes = 0;
    std::uint64_t FCompileCount = 0;
    std::uint64_t FSearchCount = 0;
    std::unique_ptr<Compiled> FCompiled; // null until compiled, reset by every change
    std::uint32_t FCompiledSerial = 0;   // the code page's ActiveSerial when compiled
};

// The r modifier: the expression with the bracket ranges а-я, А-Я and а-Я (Windows-1251 bytes) widened to
// take in ё and Ё. Exposed for the tests.
[[nodiscard]] std::string WidenCyrillicRanges(const std::string& expression);

} // namespace Lexigraf
