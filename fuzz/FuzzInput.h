// FuzzInput.h - takes the fuzzer's bytes apart into the choices of one run: numbers, keys, texts, edits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace Lexigraf::Fuzz {

// Reads from the front; once the bytes are used up every read gives 0 or an empty text, so a run always ends.
class FuzzInput {
public:
    FuzzInput(const std::uint8_t* data, std::size_t size) : FData(data), FSize(size) {}

    [[nodiscard]] bool Empty() const noexcept { return FPos >= FSize; }

    [[nodiscard]] std::uint8_t Byte() noexcept { return Empty() ? 0 : FData[FPos++]; }

    // A number below n (n > 0), from as few bytes as it takes.
    [[nodiscard]] std::uint32_t Below(std::uint32_t n) noexcept
    {
        std::uint32_t value = Byte();
        if (n > 256)
            value = value << 8 | Byte();
        if (n > 65536)
            value = value << 8 | Byte();
        return value % n;
    }

    // Up to maxLength bytes; with an alphabet each byte picks one of its characters, so keys and texts
    // meet each other often.
    [[nodiscard]] std::string Text(std::size_t maxLength, std::string_view alphabet = {})
    {
        const std::size_t length = Below(static_cast<std::uint32_t>(maxLength) + 1);
        std::string text;
        for (std::size_t i = 0; i < length && !Empty(); ++i) {
            const std::uint8_t byte = Byte();
            text += alphabet.empty() ? static_cast<char>(byte) : alphabet[byte % alphabet.size()];
        }
        return text;
    }

    // Everything not read yet.
    [[nodiscard]] std::string Rest()
    {
        const std::string rest(reinterpret_cast<const char*>(FData) + FPos, FSize - FPos);
        FPos = FSize;
        return rest;
    }

private:
    const std::uint8_t* FData;
    std::size_t FSize;
    std::size_t FPos = 0;
};

// A broken invariant: the message, then an abort, which libFuzzer and the replay both report as a finding.
[[noreturn]] inline void Fail(const std::string& what)
{
    std::fprintf(stderr, "invariant broken: %s\n", what.c_str());
    std::abort();
}

inline void Check(bool holds, const std::string& what)
{
    if (!holds)
        Fail(what);
}

} // namespace Lexigraf::Fuzz
