// Stream.cpp - memory and file streams, and the component-stream value reader and writer.
#include "platform/Stream.h"

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <cstring>
#include <limits>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/CodePage.h"
#include "platform/Exceptions.h"
#include "platform/Messages.h"
#include "platform/MsgFormat.h"
#include "platform/Strings.h"

namespace Lexigraf {

namespace {

// Fills the two slots of the given message with the file name and the system's text for the error
// number.
std::string FormatFileMessage(const char* format, const std::string& fileName, int error)
{
    return FormatMsg(format, {fileName, std::strerror(error)});
}

// The size of a file just opened for reading; -1 with errno set when it has none.
// A directory opens like a file and would fail only on the first read; it is refused here.
off_t OpenedFileSize(std::FILE* file)
{
    // Checks the descriptor first, because the seeks below would not refuse a directory.
    struct stat info {};
    if (fstat(fileno(file), &info) != 0)
        return -1;
    if (S_ISDIR(info.st_mode)) {
        errno = EISDIR;
        return -1;
    }
    // Measures by seeking to the end and reading the offset, then seeks back so reading starts at
    // the first byte again.
    if (fseeko(file, 0, SEEK_END) != 0)
        return -1;
    const off_t size = ftello(file);
    if (size < 0 || fseeko(file, 0, SEEK_SET) != 0)
        return -1;
    return size;
}

// Joins with a dot: prefix "Font" and name "Size" give "Font.Size"; an empty prefix gives the name
// alone.
std::string QualifiedName(const std::string& prefix, std::string_view name)
{
    if (prefix.empty())
        return std::string(name);
    std::string result = prefix;
    result += '.';
    result += name;
    return result;
}

// Lowest byte first, and bytes above byteCount are dropped: 0x1234 in two bytes gives 34 12.
// byteCount is at most 4.
void PutLittleEndian(unsigned char* out, std::uint32_t value, std::size_t byteCount) noexcept
{
    for (std::size_t i = 0; i < byteCount; ++i)
        out[i] = static_cast<unsigned char>(value >> (8 * i));
}

// The inverse of PutLittleEndian: bytes 34 12 give 0x1234.
std::uint32_t GetLittleEndian(const unsigned char* in, std::size_t byteCount) noexcept
{
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < byteCount; ++i)
        value |= static_cast<std::uint32_t>(in[i]) << (8 * i);
    return value;
}

} // namespace

// ---- TStream

void TStream::ReadBuffer(void* buffer, std::size_t count)
{
    // A short count, whether from the end of the stream or a failed read, becomes an exception, so
    // callers never see partial data.
    if (Read(buffer, count) != count)
        throw EReadError(Msg::StreamReadError);
}

void TStream::WriteBuffer(const void* buffer, std::size_t count)
{
    if (Write(buffer, count) != count)
        throw EWriteError(Msg::StreamWriteError);
}

// ---- TMemoryStream

std::size_t TMemoryStream::Read(void* buffer, std::size_t count)
{
    // FPosition never exceeds the size, since Seek clamps it and Write grows the buffer, so this
    // subtraction cannot wrap.
    const std::size_t available = FBytes.size() - FPosition;
    const std::size_t n = std::min(count, available);
    if (n == 0)
        return 0;
    std::memcpy(buffer, FBytes.data() + FPosition, n);
    FPosition += n;
    return n;
}

std::size_t TMemoryStream::Write(const void* buffer, std::size_t count)
{
    if (count == 0)
        return 0;
    // Grows only when the write runs past the end and overwrites in place otherwise: size 10,
    // position 8, count 5 resizes to 13.
    if (count > FBytes.size() - FPosition)
        FBytes.resize(FPosition + count);
    std::memcpy(FBytes.data() + FPosition, buffer, count);
    FPosition += count;
    return count;
}

// ---- TFileStream

TFileStream::TFileStream(const std::string& fileName, Mode mode)
{
    // Only fmOpenRead takes the checked path; every other mode creates.
    const bool reading = mode == fmOpenRead;
    const char* failure = reading ? Msg::CannotOpenFile : Msg::CannotCreateFile;
    if (!reading) {
        // "wb" truncates an existing file of that name or creates a new one.
        FFile = std::fopen(fileName.c_str(), "wb");
        if (FFile == nullptr)
            throw EFileError(FormatFileMessage(failure, fileName, errno));
        return;
    }
    // Without O_NONBLOCK, opening a pipe would wait for a writer before it could be refused.
    const int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        throw EFileError(FormatFileMessage(failure, fileName, errno));
    struct stat info {};
    // A directory passes this test and is refused later by OpenedFileSize with EISDIR.
    if (::fstat(fd, &info) == 0 && !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode)) {
        ::close(fd);
        throw EFileError(FormatMsg(failure, {fileName, Msg::NotRegularFile}));
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // On success the FILE owns the descriptor and fclose will close it; on failure the descriptor
    // is still ours to close.
    FFile = ::fdopen(fd, "rb");
    if (FFile == nullptr) {
        const int error = errno;
        ::close(fd);
        throw EFileError(FormatFileMessage(failure, fileName, error));
    }
    // The reader checks declared lengths against the size, so it must be known from the start.
    const off_t size = OpenedFileSize(FFile);
    if (size < 0) {
        const int error = errno;
        std::fclose(FFile);
        throw EFileError(FormatFileMessage(failure, fileName, error));
    }
    // A reading stream keeps this size from the open; only Write changes it afterwards.
    FSize = static_cast<std::uint64_t>(size);
}

TFileStream::~TFileStream()
{
    std::fclose(FFile);
}

std::size_t TFileStream::Read(void* buffer, std::size_t count)
{
    if (count == 0)
        return 0;
    // fread returns fewer bytes at the end of the file or on an error; ReadBuffer turns that into
    // EReadError.
    return std::fread(buffer, 1, count, FFile);
}

std::size_t TFileStream::Write(const void* buffer, std::size_t count)
{
    if (count == 0)
        return 0;
    const std::size_t written = std::fwrite(buffer, 1, count, FFile);
    // Written sequentially from an empty file, so the end is where the writing stopped.
    FSize += written;
    return written;
}

std::uint64_t TFileStream::Position() const
{
    // A failed ftello reports position 0.
    const off_t position = ftello(FFile);
    return position < 0 ? 0 : static_cast<std::uint64_t>(position);
}

std::uint64_t TFileStream::Size() const
{
    return FSize;
}

// ---- TReader

TValueType TReader::NextValue()
{
    // Caches a single byte, so repeated calls return the same type without reading more.
    if (!FHavePeeked) {
        FStream.ReadBuffer(&FPeeked, 1);
        FHavePeeked = true;
    }
    return static_cast<TValueType>(FPeeked);
}

TValueType TReader::ReadValue()
{
    // Consumes the peeked byte, so the next read starts at the payload.
    const TValueType type = NextValue();
    FHavePeeked = false;
    return type;
}

void TReader::ReadListBegin()
{
    // On a mismatch the byte stays peeked, so the value remains available to another reader.
    if (NextValue() != TValueType::vaList)
        throw EInvalidValue(Msg::InvalidPropertyValue);
    FHavePeeked = false;
}

bool TReader::EndOfList()
{
    // The terminator stays peeked; ReadListEnd consumes it.
    return NextValue() == TValueType::vaNull;
}

void TReader::ReadListEnd()
{
    if (NextValue() != TValueType::vaNull)
        throw EInvalidValue(Msg::InvalidPropertyValue);
    FHavePeeked = false;
}

std::string TReader::ReadString()
{
    const TValueType type = NextValue();
    switch (type) {
    case TValueType::vaString:
    case TValueType::vaLString:
    case TValueType::vaWString:
    case TValueType::vaUTF8String:
        break;
    default:
        throw EInvalidValue(Msg::InvalidPropertyValue);
    }
    // The peek is dropped only after the type has been accepted, so a rejected value stays unread.
    FHavePeeked = false;

    // vaString carries a one-byte length, so it is at most 255 bytes.
    if (type == TValueType::vaString)
        return ReadBytes(ReadByte());
    if (type == TValueType::vaLString)
        return ReadBytes(ReadLength(1));

    std::size_t replaced = 0;
    std::string text;
    if (type == TValueType::vaWString) {
        // The length counts UTF-16 units, so ReadLength(2) checks that twice as many bytes remain:
        // 3 units need 6 bytes.
        const std::uint32_t units = ReadLength(2);
        const std::string bytes = ReadBytes(std::size_t{units} * 2);
        std::u16string utf16(units, u'\0');
        // Each unit is two bytes, low byte first.
        for (std::size_t i = 0; i < units; ++i)
            utf16[i] =
                static_cast<char16_t>(GetLittleEndian(reinterpret_cast<const unsigned char*>(bytes.data()) + 2 * i, 2));
        text = CodePage::Active().FromUtf16(utf16, &replaced);
    } else {
        text = CodePage::Active().FromUtf8(ReadBytes(ReadLength(1)), &replaced);
    }
    // Accumulates across calls, so ReplacedChars covers every string this reader has returned.
    FReplacedChars += replaced;
    return text;
}

std::int32_t TReader::ReadInteger()
{
    std::size_t byteCount = 0;
    switch (NextValue()) {
    case TValueType::vaInt8:
        byteCount = 1;
        break;
    case TValueType::vaInt16:
        byteCount = 2;
        break;
    case TValueType::vaInt32:
        byteCount = 4;
        break;
    default:
        throw EInvalidValue(Msg::InvalidPropertyValue);
    }
    FHavePeeked = false;

    // Large enough for the widest payload; only the first byteCount bytes are filled.
    unsigned char bytes[4];
    ReadBytesTo(bytes, byteCount);
    const std::uint32_t value = GetLittleEndian(bytes, byteCount);
    // Narrow types carry signed values: sign-extend through the type of that width.
    if (byteCount == 1)
        return static_cast<std::int8_t>(value);
    if (byteCount == 2)
        return static_cast<std::int16_t>(value);
    // One byte 0xFF reads as -1, and two bytes 18 FC read as -1000.
    return static_cast<std::int32_t>(value);
}

bool TReader::ReadBoolean()
{
    const TValueType type = NextValue();
    if (type != TValueType::vaTrue && type != TValueType::vaFalse)
        throw EInvalidValue(Msg::InvalidPropertyValue);
    FHavePeeked = false;
    return type == TValueType::vaTrue;
}

std::string TReader::ReadPropName()
{
    // Unlike values, a property name has no type byte before its length.
    return ReadBytes(ReadByte());
}

unsigned char TReader::ReadByte()
{
    unsigned char byte = 0;
    ReadBytesTo(&byte, 1);
    return byte;
}

// Four little-endian bytes, checked against what remains before the caller allocates length times
// unitSize bytes.
std::uint32_t TReader::ReadLength(std::size_t unitSize)
{
    unsigned char bytes[4];
    ReadBytesTo(bytes, 4);
    const std::uint32_t length = GetLittleEndian(bytes, 4);
    // A damaged length must fail here, before anything of that size is allocated. Reading the length
    // took any peeked byte, so everything left is still in the stream.
    assert(!FHavePeeked);
    const std::uint64_t size = FStream.Size();
    const std::uint64_t position = FStream.Position();
    // A position at or past the end leaves nothing, so any nonzero length fails.
    const std::uint64_t left = position < size ? size - position : 0;
    // The product is taken in 64 bits, so a length near 2^32 times 2 cannot wrap: size 100,
    // position 20 and length 50 of unit 2 need 100 bytes against 80 left and fail.
    if (std::uint64_t{length} * unitSize > left)
        throw EReadError(Msg::StreamReadError);
    return length;
}

std::string TReader::ReadBytes(std::size_t count)
{
    std::string bytes(count, '\0');
    ReadBytesTo(bytes.data(), count);
    return bytes;
}

// A byte peeked by NextValue comes first: a property name may follow an EndOfList test.
void TReader::ReadBytesTo(void* buffer, std::size_t count)
{
    if (count == 0)
        return;
    auto* out = static_cast<unsigned char*>(buffer);
    // A byte peeked by NextValue or EndOfList is the first byte of this read and is not lost.
    if (FHavePeeked) {
        *out++ = FPeeked;
        FHavePeeked = false;
        --count;
    }
    FStream.ReadBuffer(out, count);
}

// ---- TWriter

void TWriter::WriteValue(TValueType type)
{
    // The type byte alone; payloads are written by the other Write methods.
    const auto byte = static_cast<unsigned char>(type);
    FStream.WriteBuffer(&byte, 1);
}

void TWriter::WriteListBegin()
{
    WriteValue(TValueType::vaList);
}

void TWriter::WriteListEnd()
{
    WriteValue(TValueType::vaNull);
}

void TWriter::WriteString(std::string_view text)
{
    std::string utf8;
    unsigned char header[5];
    std::size_t headerSize = 0;
    // "abc" becomes 06 03 61 62 63; 300 ASCII characters become 0C with the length 300 in four
    // bytes, then the text.
    if (IsAscii(text) && text.size() <= 255) {
        header[0] = static_cast<unsigned char>(TValueType::vaString);
        header[1] = static_cast<unsigned char>(text.size());
        headerSize = 2;
    } else {
        if (!IsAscii(text)) {
            // The length written is that of the UTF-8 bytes, which can exceed the character count
            // of the code-page text.
            utf8 = CodePage::Active().ToUtf8(text);
            text = utf8;
            header[0] = static_cast<unsigned char>(TValueType::vaUTF8String);
        } else {
            header[0] = static_cast<unsigned char>(TValueType::vaLString);
        }
        // The format has no room for longer texts.
        if (text.size() > std::numeric_limits<std::uint32_t>::max())
            throw EWriteError(Msg::StreamWriteError);
        PutLittleEndian(header + 1, static_cast<std::uint32_t>(text.size()), 4);
        headerSize = 5;
    }
    FStream.WriteBuffer(header, headerSize);
    FStream.WriteBuffer(text.data(), text.size());
}

void TWriter::WriteInteger(std::int32_t value)
{
    unsigned char bytes[5];
    std::size_t byteCount = 4;
    bytes[0] = static_cast<unsigned char>(TValueType::vaInt32);
    // 100 is written as 02 64, 1000 as 03 E8 03, -200 as int16 and 70000 as int32.
    if (value >= std::numeric_limits<std::int8_t>::min() && value <= std::numeric_limits<std::int8_t>::max()) {
        byteCount = 1;
        bytes[0] = static_cast<unsigned char>(TValueType::vaInt8);
    } else if (value >= std::numeric_limits<std::int16_t>::min() && value <= std::numeric_limits<std::int16_t>::max()) {
        byteCount = 2;
        bytes[0] = static_cast<unsigned char>(TValueType::vaInt16);
    }
    // Two's complement: the low bytes of the value are its narrow encoding.
    PutLittleEndian(bytes + 1, static_cast<std::uint32_t>(value), byteCount);
    FStream.WriteBuffer(bytes, byteCount + 1);
}

void TWriter::WriteBoolean(bool value)
{
    WriteValue(value ? TValueType::vaTrue : TValueType::vaFalse);
}

void TWriter::WritePropName(std::string_view name)
{
    // Property names are the program's own identifiers, far below the length byte's limit.
    assert(name.size() <= 255);
    // The assert is active only in debug builds; otherwise a longer name would be cut to its low
    // byte here.
    const auto length = static_cast<unsigned char>(name.size());
    FStream.WriteBuffer(&length, 1);
    FStream.WriteBuffer(name.data(), name.size());
}

// ---- Property filers

void TPropertyWriter::DefineProperty(std::string_view name, const TReaderProc& /*readData*/,
                                     const TWriterProc& writeData, bool hasData)
{
    // A property without data writes nothing, not even its name, so a reader never meets it.
    if (!hasData)
        return;
    // The name is written first, and the callback then writes the value right after it.
    FWriter.WritePropName(QualifiedName(FPrefix, name));
    writeData(FWriter);
}

void TPropertyReader::DefineProperty(std::string_view name, const TReaderProc& readData,
                                     const TWriterProc& /*writeData*/, bool /*hasData*/)
{
    // Only the first matching definition reads the value; later ones of the same name are skipped
    // once Handled is set.
    if (FHandled || !SameTextAscii(QualifiedName(FPrefix, name), FPropName))
        return;
    readData(FReader);
    FHandled = true;
}

} // namespace Lexigraf
