// RegExpr.h - the regular-expression engine: a thin layer over PCRE2 in 8-bit mode, working on the
// program's code-page bytes.
#pragma once

#include <array>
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
    [[nodiscard]] std::string_view InputString() const noexcept { return FInput; }

    // Searches the whole input from its first byte. True when a match was found.
    bool Exec();
    // Sets the input (as a view) and searches it from its first byte.
    bool Exec(std::string_view input);
    // Searches the current input from the 1-based position pos; false beyond the input's end + 1.
    bool ExecPos(int pos);
    // The next match after the last one: where it ended, or one byte later when it was empty.
    // False when there was no last match.
    bool ExecNext();

    // 1-based start and length of the last match; -1 for both when the last search found nothing.
    [[nodiscard]] int MatchPos() const noexcept { return FMatchPos; }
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
    // How many times this object compiled its expression; the highlighter's tests and benchmark read it.
    [[nodiscard]] std::uint64_t CompileCount() const noexcept { return FCompileCount; }

private:
    struct Compiled;

    void Invalidate() noexcept;
    void SetModifier(bool& field, bool value);
    void CompileNow();
    bool Search(std::size_t startOffset);

    std::string FExpression;
    bool FModI = false;
    bool FModR = false;
    bool FModG = true;
    bool FModX = false;
    bool FModS = true;
    bool FModM = false;
    std::string FOwnedInput;
    std::string_view FInput;
    int FMatchPos = -1;
    int FMatchLen = -1;
    std::uint64_t FCompileCount = 0;
    std::unique_ptr<Compiled> FCompiled; // null until compiled, reset by every change
    std::uint32_t FCompiledSerial = 0;   // the code page's ActiveSerial when compiled
};

// The r modifier: the expression with the bracket ranges а-я, А-Я and а-Я (Windows-1251 bytes) widened to
// take in ё and Ё. Exposed for the tests.
[[nodiscard]] std::string WidenCyrillicRanges(const std::string& expression);

} // namespace Lexigraf
