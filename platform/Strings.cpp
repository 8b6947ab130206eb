// Strings.cpp - generic string-list operations built on the virtual primitives, and the plain string list.
#include "platform/Strings.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/Exceptions.h"
#include "platform/Messages.h"
#include "platform/SafeSave.h"
#include "platform/MsgFormat.h"

namespace Lexigraf {

bool SameTextAscii(std::string_view a, std::string_view b) noexcept
{
    const auto lower = [](char ch) { return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch + ('a' - 'A')) : ch; };
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

namespace {

struct FileCloser {
    void operator()(std::FILE* file) const noexcept { std::fclose(file); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

[[noreturn]] void ThrowFileError(const char* format, const std::string& fileName, int error)
{
    throw EFileError(FormatMsg(format, {fileName, std::strerror(error)}));
}

} // namespace

void TStrings::Put(int index, const std::string& s)
{
    Delete(index);
    Insert(index, s);
}

void TStrings::Assign(const TStrings& source)
{
    if (&source == this)
        return;
    UpdateScope scope(*this);
    Clear();
    AddStrings(source);
}

int TStrings::Add(const std::string& s)
{
    const int index = GetCount();
    Insert(index, s);
    return index;
}

void TStrings::AddStrings(const TStrings& source)
{
    UpdateScope scope(*this);
    // Counted once, so adding a list to itself doubles it instead of running forever.
    const int count = source.GetCount();
    for (int i = 0; i < count; ++i)
        Add(source.Get(i));
}

void TStrings::Move(int curIndex, int newIndex)
{
    if (curIndex == newIndex)
        return;
    UpdateScope scope(*this);
    const std::string s = Get(curIndex);
    Delete(curIndex);
    Insert(newIndex, s);
}

void TStrings::Exchange(int index1, int index2)
{
    UpdateScope scope(*this);
    const std::string s1 = Get(index1);
    const std::string s2 = Get(index2);
    Put(index1, s2);
    Put(index2, s1);
}

int TStrings::IndexOf(std::string_view s) const
{
    const int count = GetCount();
    for (int i = 0; i < count; ++i) {
        if (Get(i) == s)
            return i;
    }
    return -1;
}

void TStrings::BeginUpdate()
{
    // The count moves only after SetUpdateState succeeded, so a failing descendant leaves no bracket open.
    if (FUpdateCount == 0)
        SetUpdateState(true);
    ++FUpdateCount;
}

void TStrings::EndUpdate()
{
    if (FUpdateCount == 0)
        return;
    --FUpdateCount;
    if (FUpdateCount == 0)
        SetUpdateState(false);
}

void TStrings::SetUpdateState(bool /*updating*/) {}

void TStrings::IndexError(int index)
{
    throw EListError(std::string(Msg::ListIndexOutOfBounds) + " (" + std::to_string(index) + ")");
}

std::string TStrings::Names(int index) const
{
    const std::string line = Get(index);
    const std::size_t eq = line.find('=');
    return eq == std::string::npos ? std::string() : line.substr(0, eq);
}

std::string TStrings::Values(std::string_view name) const
{
    const int count = GetCount();
    for (int i = 0; i < count; ++i) {
        const std::string line = Get(i);
        const std::size_t eq = line.find('=');
        if (eq != std::string::npos && SameTextAscii(std::string_view(line).substr(0, eq), name))
            return line.substr(eq + 1);
    }
    return {};
}

std::string TStrings::Text() const
{
    std::string text;
    const int count = GetCount();
    for (int i = 0; i < count; ++i) {
        text += Get(i);
        text += "\r\n";
    }
    return text;
}

void TStrings::SetText(std::string_view text)
{
    UpdateScope scope(*this);
    Clear();
    const std::size_t nul = text.find('\0');
    if (nul != std::string_view::npos)
        text = text.substr(0, nul);
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string_view::npos) {
            Add(std::string(text.substr(pos)));
            break;
        }
        Add(std::string(text.substr(pos, end - pos)));
        pos = end + 1;
        if (text[end] == '\r' && pos < text.size() && text[pos] == '\n')
            ++pos;
    }
}

void TStrings::LoadFromFile(const std::string& fileName)
{
    const FilePtr file(std::fopen(fileName.c_str(), "rb"));
    if (!file)
        ThrowFileError(Msg::CannotOpenFile, fileName, errno);
    std::string bytes;
    char buffer[16384];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file.get())) > 0)
        bytes.append(buffer, got);
    // A directory opens but fails here (EISDIR).
    if (std::ferror(file.get()))
        ThrowFileError(Msg::CannotOpenFile, fileName, errno);
    SetText(bytes);
}

void TStrings::SaveToFile(const std::string& fileName) const
{
    SaveFileAtomically(fileName, Text());
}

std::string TStringList::Get(int index) const
{
    if (index < 0 || index >= GetCount())
        IndexError(index);
    return FLines[static_cast<std::size_t>(index)];
}

void TStringList::Insert(int index, const std::string& s)
{
    if (index < 0 || index > GetCount())
        IndexError(index);
    FLines.insert(FLines.begin() + index, s);
}

void TStringList::Delete(int index)
{
    if (index < 0 || index >= GetCount())
        IndexError(index);
    FLines.erase(FLines.begin() + index);
}

void TStringList::Put(int index, const std::string& s)
{
    if (index < 0 || index >= GetCount())
        IndexError(index);
    FLines[static_cast<std::size_t>(index)] = s;
}

} // namespace Lexigraf
