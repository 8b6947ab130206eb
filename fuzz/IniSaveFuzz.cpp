// IniSaveFuzz.cpp - a section saved into an existing INI file: every byte outside the section survives, in
// order, the section reads back as saved, and a second save changes nothing.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/FuzzInput.h"
#include "platform/IniFile.h"
#include "platform/IniSectionSave.h"
#include "platform/Strings.h"

using namespace Lexigraf;

namespace {

constexpr std::string_view Bom = "\xEF\xBB\xBF";

std::string_view Trimmed(std::string_view s)
{
    while (!s.empty() && static_cast<unsigned char>(s.front()) <= ' ')
        s.remove_prefix(1);
    while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ')
        s.remove_suffix(1);
    return s;
}

// The file cut before each header line: the preamble, then one piece per section block, each with whether
// it belongs to the saved section.
struct Piece {
    std::string_view Bytes;
    bool Saved;
};

std::vector<Piece> Pieces(std::string_view bytes, std::string_view section)
{
    std::vector<Piece> pieces{{bytes.substr(0, 0), false}};
    std::size_t start = 0;
    // A byte-order mark belongs to the preamble; the first line begins after it.
    std::size_t pos = bytes.starts_with(Bom) ? Bom.size() : 0;
    while (pos < bytes.size()) {
        std::size_t end = bytes.find_first_of("\r\n", pos);
        std::size_t next = end == std::string_view::npos ? bytes.size() : end + 1;
        if (end != std::string_view::npos && bytes[end] == '\r' && next < bytes.size() && bytes[next] == '\n')
            ++next;
        const std::string_view line = Trimmed(bytes.substr(pos, (end == std::string_view::npos ? bytes.size() : end) - pos));
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            pieces.back().Bytes = bytes.substr(start, pos - start);
            pieces.push_back({{}, SameTextAscii(Trimmed(line.substr(1, line.size() - 2)), section)});
            start = pos;
        }
        pos = next;
    }
    pieces.back().Bytes = bytes.substr(start);
    return pieces;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Fuzz::FuzzInput input(data, size);
    static constexpr std::string_view Sections[] = {"Keywords", "Sections", "keywords", " Keywords "};
    const std::string_view section = Trimmed(Sections[input.Below(4)]);
    std::vector<std::string> lines;
    for (std::uint32_t count = input.Below(4); count > 0; --count) {
        std::string& line = lines.emplace_back(1, 'k');
        line += input.Text(6, "abcXYZ019");
        line += '=';
        line += input.Text(6, "0123456789,-");
    }
    const std::string file = input.Rest();
    // The save refuses these before it replaces anything.
    if (file.find('\0') != std::string::npos)
        return 0;

    const std::string saved = ReplaceIniSection(file, section, lines);
    Fuzz::Check(ReplaceIniSection(saved, section, lines) == saved, "a second save changes nothing");

    // Everything outside the section's blocks is found again, piece after piece; only the section's own
    // header and lines may go.
    std::size_t at = 0;
    for (const Piece& piece : Pieces(file, section)) {
        if (piece.Saved)
            continue;
        const std::size_t found = saved.find(piece.Bytes, at);
        Fuzz::Check(found != std::string::npos, "a byte outside the saved section was lost or moved");
        at = found + piece.Bytes.size();
    }

    // Read as the INI component reads it: the section as saved, the others as they were.
    const auto read = [](std::string_view bytes) {
        if (bytes.starts_with(Bom))
            bytes.remove_prefix(Bom.size());
        auto ini = std::make_unique<TMemIniFile>();
        ini->SetText(bytes);
        return ini;
    };
    const auto before = read(file);
    const auto after = read(saved);
    TStringList values;
    after->ReadSectionValues(section, values);
    Fuzz::Check(values.Lines() == lines, "the section reads back as saved");
    TStringList names;
    before->ReadSections(names);
    for (const std::string& name : names.Lines()) {
        if (SameTextAscii(name, section))
            continue;
        TStringList was;
        TStringList is;
        before->ReadSectionValues(name, was);
        after->ReadSectionValues(name, is);
        Fuzz::Check(was.Lines() == is.Lines(), "another section reads back as it was");
    }
    return 0;
}
