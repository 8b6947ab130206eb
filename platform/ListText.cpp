// ListText.cpp - list files in UTF-8, UTF-16 or a code page, read into the code page worked in.
#include "platform/ListText.h"

#include "platform/CodePage.h"
#include "platform/Strings.h"

namespace Lexigraf {

namespace {

// Shared by every decode of a list file; SetListEncoding replaces it and later reads pick up the
// new value.
TextEncoding listEncoding;

constexpr std::string_view Utf8Bom = "\xEF\xBB\xBF";

// The lines of the characters without a byte, in order, each with its whole line in UTF-8.
std::vector<LostChar> LostLines(const DecodedText& decoded, std::string_view text)
{
    std::vector<LostChar> lost;
    // Offsets count each line end as one position, CR LF included: in "ab\r\ncd", 'c' is at 3.
    const std::span<const ForeignChar> chars = decoded.Foreign.Span(0, static_cast<std::int64_t>(text.size()));
    const CodePage& page = CodePage::Active();
    std::size_t next = 0;
    std::int64_t position = 0;
    std::size_t lineStart = 0;
    int line = 1;
    // The last line needs no line end (i == text.size()); the loop stops early once every
    // character has its line.
    for (std::size_t i = 0; i <= text.size() && next < chars.size(); ++i) {
        const bool end = i == text.size() || text[i] == '\n' || text[i] == '\r';
        if (!end) {
            ++position;
            continue;
        }
        // For "cd" in "ab\r\ncd": position 5, i 6, lineStart 4, so lineFirst is 3.
        const std::int64_t lineFirst = position - static_cast<std::int64_t>(i - lineStart);
        std::vector<ForeignChar> ofLine;
        // Characters before this line end belong to it; their offsets are made relative to the
        // line start.
        for (; next < chars.size() && chars[next].Offset < position; ++next)
            ofLine.push_back({chars[next].Offset - lineFirst, chars[next].Char});
        if (!ofLine.empty()) {
            ForeignChars lineChars;
            for (const ForeignChar& c : ofLine)
                lineChars.Append(c.Offset, c.Char);
            // Encoding the line with its own foreign characters gives it back in UTF-8 with the
            // lost characters in place.
            const std::string utf8 = EncodeText(text.substr(lineStart, i - lineStart), lineChars,
                                                TextEncoding{TextForm::Utf8}, page);
            // One entry per lost character, so a line with two of them is listed twice.
            for (const ForeignChar& c : ofLine)
                lost.push_back({line, c.Char, utf8});
        }
        // CR LF is one line end and one position, as in the offsets.
        if (i + 1 < text.size() && text[i] == '\r' && text[i + 1] == '\n')
            ++i;
        ++position;
        ++line;
        lineStart = i + 1;
    }
    return lost;
}

} // namespace

void SetListEncoding(const TextEncoding& encoding) noexcept
{
    listEncoding = encoding;
}

const TextEncoding& ListEncoding() noexcept
{
    return listEncoding;
}

ListText DecodeListText(std::string bytes, const std::string& source)
{
    ListText list;
    const DecodedText decoded = DecodeText(bytes, listEncoding, CodePage::Active(), source);
    list.Encoding = decoded.Encoding;
    // Bytes already in the code page lose nothing, so Lost stays empty.
    if (decoded.Unchanged) {
        // A UTF-8 mark before code-page text is dropped, as it always was.
        if (std::string_view(bytes).starts_with(Utf8Bom))
            bytes.erase(0, Utf8Bom.size());
        list.Bytes = std::move(bytes);
    } else {
        list.Bytes = decoded.Bytes;
        list.Lost = LostLines(decoded, list.Bytes);
    }
    // Counted on the bytes as returned, after any mark was dropped.
    list.NulLine = NulLine(list.Bytes);
    return list;
}

ListText ReadListText(const std::string& fileName)
{
    return DecodeListText(ReadTextFile(fileName), fileName);
}

std::string EncodeListText(const std::string& text, const TextEncoding& encoding)
{
    // No foreign characters: only what the code page holds is written.
    return EncodeText(text, ForeignChars(), encoding, CodePage::Active());
}

} // namespace Lexigraf
