// CommandInput.cpp - the texts and edits files the commands read.
#include "cli/CommandInput.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <optional>


#include <nlohmann/json.hpp>

#include "cli/Cli.h"
#include "editor/ReriRizi.h"
#include "platform/CodePage.h"
#include "platform/Exceptions.h"
#include "platform/Stream.h"

namespace Lexigraf {

namespace {

// --- the edits file ---

// One line of the edits file that cannot be read: "FILE:LINE: reason".
[[noreturn]] void RejectEditLine(const std::string& fileName, int lineNo, const char* reason)
{
    std::string message = fileName;
    message += ':';
    message += std::to_string(lineNo);
    message += ": ";
    message += reason;
    throw Exception(message);
}

std::string_view TrimBlanks(std::string_view text) noexcept
{
    // Only spaces and tabs count as blanks; an all-blank view gives an empty one. For "  ab \t",
    // first is 2 and the last non-blank is at 3, so the length is 3 - 2 + 1 = 2 and the result is
    // "ab".
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Splits off the first blank-separated word of text.
std::string_view NextWord(std::string_view& text) noexcept
{
    text = TrimBlanks(text);
    // With no blank left, find_first_of gives npos and the minimum clamps it to the size, so the
    // whole rest is the word. An empty text gives an empty word and leaves text empty.
    const std::size_t end = std::min(text.find_first_of(" \t"), text.size());
    const std::string_view word = text.substr(0, end);
    text.remove_prefix(end);
    return word;
}

std::optional<std::int64_t> ReadCount(std::string_view word) noexcept
{
    std::int64_t value = 0;
    const auto result = std::from_chars(word.data(), word.data() + word.size(), value);
    // from_chars takes a leading '-', hence the sign test. The end-pointer test rejects trailing
    // characters, so "12x" is no count.
    if (word.empty() || result.ec != std::errc() || result.ptr != word.data() + word.size() || value < 0)
        return std::nullopt;
    return value;
}

// `insert POS "json-string"` or `delete POS LEN`.
TextEdit ParseEditLine(std::string_view line, const std::string& fileName, int lineNo, std::vector<ForeignChar>& chars)
{
    constexpr const char* Expected = "expected 'insert POS \"TEXT\"' or 'delete POS LEN'";
    const std::string_view verb = NextWord(line);
    if (verb != "insert" && verb != "delete")
        RejectEditLine(fileName, lineNo, Expected);
    TextEdit edit;
    const std::optional<std::int64_t> position = ReadCount(NextWord(line));
    if (!position)
        RejectEditLine(fileName, lineNo, "POS must be a position, 0 or more");
    edit.Position = *position;
    if (verb == "delete") {
        const std::optional<std::int64_t> length = ReadCount(NextWord(line));
        // A delete line must end after LEN: "delete 3 2 extra" is rejected.
        if (!length || !TrimBlanks(line).empty())
            RejectEditLine(fileName, lineNo, "delete takes POS and LEN, a length of 0 or more");
        edit.DeleteLength = *length;
        return edit;
    }
    // Parsing without exceptions turns bad JSON into a discarded value, which the is_string test
    // rejects. So the rest of the line must be exactly one JSON string.
    const nlohmann::json text = nlohmann::json::parse(TrimBlanks(line), nullptr, false);
    if (!text.is_string())
        RejectEditLine(fileName, lineNo, "insert takes POS and one JSON string");
    const std::string& utf8 = text.get_ref<const std::string&>();
    // The JSON string is UTF-8 and is decoded to the active code page. The characters it cannot
    // hold are reported in chars, counted from the start of the inserted text.
    DecodedText decoded = DecodeText(utf8, TextEncoding{TextForm::Utf8}, CodePage::Active(), fileName);
    edit.Insert = std::string(decoded.Text(utf8));
    chars = decoded.Foreign.Within(0, static_cast<std::int64_t>(edit.Insert.size()));
    return edit;
}

} // namespace

// Blank lines and lines beginning with '#' carry no edit.
std::vector<TextEdit> ParseEdits(std::string_view bytes, const std::string& fileName,
                                 std::vector<std::vector<ForeignChar>>* chars)
{
    std::vector<ForeignChar> inserted;
    std::vector<TextEdit> edits;
    std::size_t at = 0;
    // lineNo counts every line, blank and '#' lines too, so the line numbers in error messages
    // match the file. A final newline ends the loop without an extra empty line.
    for (int lineNo = 1; at < bytes.size(); ++lineNo) {
        std::size_t end = bytes.find('\n', at);
        if (end == std::string::npos)
            end = bytes.size();
        std::string_view line(bytes.data() + at, end - at);
        // CRLF line ends lose their '\r' before trimming.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        line = TrimBlanks(line);
        if (!line.empty() && line.front() != '#') {
            edits.push_back(ParseEditLine(line, fileName, lineNo, inserted));
            // One entry is pushed per edit, so chars[i] belongs to edits[i].
            if (chars != nullptr)
                chars->push_back(std::move(inserted));
        }
        at = end + 1;
    }
    return edits;
}

std::string ReadInputBytes(const std::string& fileName)
{
    std::string bytes;
    // "-" is standard input, read in 64 KiB blocks until fread returns 0. ferror then tells a read
    // failure from the end of input.
    if (fileName == "-") {
        char block[1 << 16];
        std::size_t count = 0;
        while ((count = std::fread(block, 1, sizeof block, stdin)) > 0)
            bytes.append(block, count);
        if (std::ferror(stdin))
            throw Exception("cannot read standard input");
        return bytes;
    }
    TFileStream stream(fileName, TFileStream::fmOpenRead);
    // The buffer is sized from the stream's size and filled by one ReadBuffer call.
    bytes.resize(static_cast<std::size_t>(stream.Size()));
    stream.ReadBuffer(bytes.data(), bytes.size());
    return bytes;
}

std::string MappedFileTruncated(const std::string& fileName)
{
    return "lexigraf-cli: the file \"" + fileName + "\" was truncated by another program while it was read\n";
}

InputBlock::InputBlock(const std::string& fileName)
{
    // Standard input cannot be mapped, so its bytes are owned by FBytes and FData points into
    // them. FBytes must not change after this.
    if (fileName == "-") {
        FBytes = ReadInputBytes(fileName);
        FData = FBytes.data();
        FSize = FBytes.size();
        return;
    }
    // The message is the line used if another program truncates the mapped file while it is read.
    FMapped = MappedFile::Map(fileName, TruncatedMapping::Exit, MappedFileTruncated(fileName));
    if (FMapped) {
        FData = FMapped->View().data();
        FSize = FMapped->View().size();
        return;
    }
    // Not a regular file, or not mapped: read, with the stream's errors for a file that cannot be opened.
    TFileStream stream(fileName, TFileStream::fmOpenRead);
    FSize = static_cast<std::size_t>(stream.Size());
    // An empty file returns before any block is allocated.
    if (FSize == 0)
        return;
    FBlock = AllocateHugeBlock(FSize);
    stream.ReadBuffer(FBlock.get(), FSize);
    FData = FBlock.get();
}

InputBlock::~InputBlock() = default;

namespace {

std::string InputName(const std::string& fileName)
{
    // The name used in decoding messages.
    return fileName == "-" ? std::string("standard input") : fileName;
}

} // namespace

ForeignChars LoadInput(TReriRizi& editor, const std::string& fileName, const TextEncoding& encoding)
{
    // The block is shared, so the editor's view of it keeps it alive after this function returns.
    auto input = std::make_shared<const InputBlock>(fileName);
    DecodedText decoded = DecodeText(input->View(), encoding, CodePage::Active(), InputName(fileName));
    // The decoded size, not the raw size, sets how much of the heap is prepared. This is done only
    // when memory is left to the exit.
    const std::size_t size = decoded.Text(input->View()).size();
    // The paragraphs' slots come from the heap, about twice as large as the input.
    if (MemoryLeftToExit())
        PrepareHeapOnHugePages(2 * size);
    // The paragraphs view the input where it needed no decoding: no copy of the text is made.
    if (decoded.Unchanged) {
        const std::string_view bytes = input->View();
        editor.SetSharedText({std::move(input), bytes, false});
    } else {
        // The decoded bytes stand alone, so the raw block is dropped before the editor takes its
        // text.
        input.reset();
        editor.SetSharedText(ShareString(std::move(decoded.Bytes)));
    }
    return std::move(decoded.Foreign);
}

std::string ReadInputText(const std::string& fileName, const TextEncoding& encoding, ForeignChars* foreign)
{
    std::string bytes = ReadInputBytes(fileName);
    DecodedText decoded = DecodeText(bytes, encoding, CodePage::Active(), InputName(fileName));
    if (foreign != nullptr)
        *foreign = std::move(decoded.Foreign);
    // When decoding changed nothing, the raw bytes are returned and decoded.Bytes is left unused.
    return decoded.Unchanged ? bytes : std::move(decoded.Bytes);
}

} // namespace Lexigraf
