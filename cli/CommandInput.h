// CommandInput.h - the texts and edits files the commands read: highlight, bench, explain and a fuzz target.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "editor/TextEdit.h"
#include "platform/HugePages.h"

namespace Lexigraf {

// The edits of an edits file's bytes, in order; a malformed line raises Exception "FILE:LINE: reason".
[[nodiscard]] std::vector<TextEdit> ParseEdits(std::string_view bytes, const std::string& fileName);

// The bytes of a file, or of standard input for "-"; raises the core's error when the file cannot be read.
[[nodiscard]] std::string ReadInputBytes(const std::string& fileName);

class TReriRizi;

// Gives the editor the text of a file, or of standard input for "-", as highlight does: through an
// InputBlock, and, in lexigraf-cli (MemoryLeftToExit), on a heap grown ahead on huge pages.
void LoadInput(TReriRizi& editor, const std::string& fileName);

// The bytes of a file, or of standard input for "-", in one block. A regular file is mapped, its pages
// filled from the file cache as it is mapped; anything else is read into a block on huge pages where the
// system gives them. Fresh memory costs a zeroed page per 4 KB, which on virtual machines is more than the
// reading. Raises as ReadInputBytes.
class InputBlock {
public:
    explicit InputBlock(const std::string& fileName);
    ~InputBlock();
    InputBlock(const InputBlock&) = delete;
    InputBlock& operator=(const InputBlock&) = delete;

    [[nodiscard]] std::string_view View() const noexcept { return {FData, FSize}; }

private:
    const char* FData = "";
    std::size_t FSize = 0;
    void* FMapped = nullptr;
    HugeBlock FBlock;
    std::string FBytes; // standard input, read as it comes
};

} // namespace Lexigraf
