// CommandInput.h - the texts and edits files the commands read: highlight, bench, explain and a fuzz target.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "editor/TextEdit.h"
#include "platform/ForeignChars.h"
#include "platform/HugePages.h"
#include "platform/MappedFile.h"
#include "platform/TextDecoder.h"

namespace Lexigraf {

// The edits of an edits file's bytes, in order; a malformed line raises Exception "FILE:LINE: reason".
// An inserted character the code page has no byte for is "?" in the edit and, when chars is given, kept in
// (*chars)[i] for edit i, offsets from the edit's position.
[[nodiscard]] std::vector<TextEdit> ParseEdits(std::string_view bytes, const std::string& fileName,
                                               std::vector<std::vector<ForeignChar>>* chars = nullptr);

// The bytes of a file, or of standard input for "-"; raises the core's error when the file cannot be read.
[[nodiscard]] std::string ReadInputBytes(const std::string& fileName);

class TReriRizi;

// "lexigraf-cli: the file "F" was truncated by another program while it was read\n".
[[nodiscard]] std::string MappedFileTruncated(const std::string& fileName);

// Gives the editor the text of a file, or of standard input for "-", as highlight does: through an
// InputBlock, decoded from encoding into the active code page, and, in lexigraf-cli (MemoryLeftToExit), on a
// heap grown ahead on huge pages. Returns the characters the code page has no byte for; raises as
// DecodeText for a text not valid in a named encoding.
ForeignChars LoadInput(TReriRizi& editor, const std::string& fileName, const TextEncoding& encoding);
// The text of a file decoded as LoadInput decodes it, in the active code page.
[[nodiscard]] std::string ReadInputText(const std::string& fileName, const TextEncoding& encoding,
                                        ForeignChars* foreign = nullptr);

// The bytes of a file, or of standard input for "-", in one block. A regular file is mapped, its pages
// filled from the file cache as it is mapped; anything else is read into a block on huge pages where the
// system gives them. Fresh memory costs a zeroed page per 4 KB, which on virtual machines is more than the
// reading. Raises as ReadInputBytes.
//
// The editor views a mapped file for as long as it holds the text. When another program truncates the
// file meanwhile, reading a page past its new end ends the process with MappedFileTruncated's message and
// exit code 1 instead of a crash (TruncatedMapping::Exit).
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
    std::unique_ptr<MappedFile> FMapped;
    HugeBlock FBlock;
    std::string FBytes; // standard input, read as it comes
};

} // namespace Lexigraf
