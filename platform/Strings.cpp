// Strings.cpp - generic string-list operations built on the virtual primitives, and the plain string list.
#include "platform/Strings.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/Exceptions.h"
#include "platform/ListText.h"
#include "platform/Messages.h"
#include "platform/SafeSave.h"
#include "platform/MsgFormat.h"

namespace Lexigraf {

// Builds a string list's editing, lookup, name/value and text operations in TStrings purely from
// the virtual GetCount, Get, Insert, Delete and Clear. TStringList supplies those over a vector
// and raises EListError through IndexError for any index out of range. Multi-step edits run inside
// an UpdateScope; the brackets nest, and SetUpdateState hears only the outermost opening and
// closing. ReadListFileBytes reads a file whole within type and size limits, and SaveToFile writes
// Text() through SaveFileAtomically.
bool SameTextAscii(std::string_view a, std::string_view b) noexcept
{
    // Only 'A'..'Z' fold, so bytes of 0x80 and above compare exactly. The size test runs first
    // because std::equal reads b only as far as a's length.
    const auto lower = [](char ch) { return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch + ('a' - 'A')) : ch; };
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

std::string LowerAscii(std::string_view text)
{
    std::string lower(text);
    for (char& ch : lower) {
        if (ch >= 'A' && ch <= 'Z')
            ch = static_cast<char>(ch + ('a' - 'A'));
    }
    return lower;
}

namespace {

struct FileCloser {
    void operator()(std::FILE* file) const noexcept { std::fclose(file); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// The error number is a parameter, read by the caller at the failing call, so building the message
// cannot change which errno is reported.
[[noreturn]] void ThrowFileError(const char* format, const std::string& fileName, int error)
{
    throw EFileError(FormatMsg(format, {fileName, std::strerror(error)}));
}

// Closes a descriptor on every exit.
class FdCloser {
public:
    explicit FdCloser(int fd) noexcept : FFd(fd) {}
    ~FdCloser() { ::close(FFd); }
    FdCloser(const FdCloser&) = delete;
    FdCloser& operator=(const FdCloser&) = delete;

private:
    int FFd;
};

} // namespace

std::string ReadListFileBytes(const std::string& fileName)
{
    // Without O_NONBLOCK, opening a pipe would wait for a writer before it could be refused.
    const int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        ThrowFileError(Msg::CannotOpenFile, fileName, errno);
    // Placed after the fd check, so only an open descriptor is closed; close's result is not
    // looked at.
    const FdCloser closer(fd);
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        ThrowFileError(Msg::CannotOpenFile, fileName, errno);
    // Opening a directory read-only can succeed, so the type is checked on the open descriptor and
    // reported as EISDIR.
    if (S_ISDIR(info.st_mode))
        ThrowFileError(Msg::CannotOpenFile, fileName, EISDIR);
    if (!S_ISREG(info.st_mode))
        throw EFileError(FormatMsg(Msg::CannotOpenFile, {fileName, Msg::NotRegularFile}));
    // Throws at both places the limit is checked; the message shows the limit shifted right by 20,
    // which is 64 for 64 << 20 bytes.
    const auto tooLarge = [&] {
        throw EFileError(FormatMsg(Msg::CannotOpenFile,
                                   {fileName, FormatMsg(Msg::FileTooLarge, {std::to_string(MaxTextFileBytes >> 20)})}));
    };
    if (static_cast<std::uint64_t>(info.st_size) > MaxTextFileBytes)
        tooLarge();

    // The size is only a hint: the file may grow while it is read, and the limit holds all the same.
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(info.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            ThrowFileError(Msg::CannotOpenFile, fileName, errno);
        if (got == 0)
            break;
        bytes.append(buffer, static_cast<std::size_t>(got));
        // Checked after each append, so the string can pass the limit by up to one 65536-byte read
        // before the throw; no result over the limit is returned.
        if (bytes.size() > MaxTextFileBytes)
            tooLarge();
    }
    return bytes;
}

std::string ReadTextFile(const std::string& fileName)
{
    return ReadListFileBytes(fileName);
}

int NulLine(std::string_view text) noexcept
{
    const std::size_t nul = text.find('\0');
    if (nul == std::string_view::npos)
        return 0;
    int line = 1;
    for (std::size_t i = 0; i < nul; ++i) {
        if (text[i] == '\n' || (text[i] == '\r' && (i + 1 >= nul || text[i + 1] != '\n')))
            ++line;
    }
    return line;
}

void TStrings::Put(int index, const std::string& s)
{
    Delete(index);
    Insert(index, s);
}

void TStrings::Assign(const TStrings& source)
{
    // Without this, Clear would empty the source before AddStrings read it.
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
    // Copied before Delete removes it. newIndex counts positions after the removal, so on a, b, c
    // Move(0, 2) gives b, c, a.
    const std::string s = Get(curIndex);
    Delete(curIndex);
    Insert(newIndex, s);
}

void TStrings::Exchange(int index1, int index2)
{
    UpdateScope scope(*this);
    // Both lines are read before either is written, so an invalid index throws before the list
    // changes; equal indexes leave it as it was.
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
    // An EndUpdate without a matching BeginUpdate is ignored, so the count never goes below zero.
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
    // A line without '=' and a line starting with '=' both give an empty name.
    return eq == std::string::npos ? std::string() : line.substr(0, eq);
}

std::string TStrings::Values(std::string_view name) const
{
    const int count = GetCount();
    for (int i = 0; i < count; ++i) {
        const std::string line = Get(i);
        const std::size_t eq = line.find('=');
        // The first match wins; a missing name and an empty value both give an empty string.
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
        // The last line gets CR LF too, and SetText ignores a final break, so as long as no line
        // holds CR, LF or NUL, SetText(Text()) gives back the same lines.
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
        // CR followed by LF is one break. Example: 'a', CR, LF, LF, 'b' gives a, an empty line,
        // then b; empty text gives no lines.
        if (text[end] == '\r' && pos < text.size() && text[pos] == '\n')
            ++pos;
    }
}

void TStrings::LoadFromFile(const std::string& fileName)
{
    SetText(ReadListText(fileName).Bytes);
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
