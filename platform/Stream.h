// Stream.h - byte streams and the component-stream value reader and writer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

namespace Lexigraf {

class TStream {
public:
    TStream() = default;
    virtual ~TStream() = default;
    // Deleted so streams can not be copied.
    TStream(const TStream&) = delete;
    TStream& operator=(const TStream&) = delete;

    // Reads up to count bytes; returns how many were read (fewer only at the end).
    virtual std::size_t Read(void* buffer, std::size_t count) = 0;
    // Writes up to count bytes; returns how many were written (fewer means the stream refused them).
    virtual std::size_t Write(const void* buffer, std::size_t count) = 0;
    [[nodiscard]] virtual std::uint64_t Position() const = 0;
    [[nodiscard]] virtual std::uint64_t Size() const = 0;

    // Read or raise EReadError "Stream read error"; write or raise EWriteError "Stream write error".
    void ReadBuffer(void* buffer, std::size_t count);
    void WriteBuffer(const void* buffer, std::size_t count);
};

class TMemoryStream : public TStream {
public:
    TMemoryStream() = default;
    explicit TMemoryStream(std::string bytes) : FBytes(std::move(bytes)) {}
    std::size_t Read(void* buffer, std::size_t count) override;
    std::size_t Write(const void* buffer, std::size_t count) override;
    [[nodiscard]] std::uint64_t Position() const override { return FPosition; }
    [[nodiscard]] std::uint64_t Size() const override { return FBytes.size(); }
    void Seek(std::size_t position) noexcept { FPosition = position < FBytes.size() ? position : FBytes.size(); }
    [[nodiscard]] const std::string& Bytes() const noexcept { return FBytes; }

private:
    std::string FBytes;
    std::size_t FPosition = 0;
};

class TFileStream : public TStream {
public:
    enum Mode { fmOpenRead, fmCreate };
    // fmOpenRead opens an existing regular file, and refuses anything else at once ("Not a regular file"),
    // so a pipe cannot block; fmCreate creates it, replacing any file of that name.
    // Raises EFileError naming the file and the system's reason.
    TFileStream(const std::string& fileName, Mode mode);
    ~TFileStream() override;
    std::size_t Read(void* buffer, std::size_t count) override;
    std::size_t Write(const void* buffer, std::size_t count) override;
    [[nodiscard]] std::uint64_t Position() const override;
    [[nodiscard]] std::uint64_t Size() const override;

private:
    std::FILE* FFile = nullptr;
    std::uint64_t FSize = 0;
};

// Value types of the component stream; one type byte precedes each value's payload.
enum class TValueType : unsigned char {
    vaNull = 0,
    vaList = 1,
    vaInt8 = 2,
    vaInt16 = 3,
    vaInt32 = 4,
    vaString = 6,
    vaFalse = 8,
    vaTrue = 9,
    vaLString = 12,
    vaWString = 18,
    vaUTF8String = 20,
};

// Reads component-stream values from the stream's current position.
// A value of the wrong type raises EInvalidValue "Invalid property value" and stays unread; a stream that
// ends early (a declared length included) raises EReadError "Stream read error".
class TReader {
public:
    explicit TReader(TStream& stream) : FStream(stream) {}
    // Deleted so readers can not be copied.
    TReader(const TReader&) = delete;
    TReader& operator=(const TReader&) = delete;

    // The type of the next value, not consumed.
    [[nodiscard]] TValueType NextValue();
    [[nodiscard]] TValueType ReadValue();
    void ReadListBegin();
    [[nodiscard]] bool EndOfList();
    void ReadListEnd();
    // Types 6, 12, 18 and 20; wide and UTF-8 texts are converted to the active code page.
    [[nodiscard]] std::string ReadString();
    // Types 2, 3 and 4.
    [[nodiscard]] std::int32_t ReadInteger();
    // Type 9 is true, type 8 false; any other type raises EInvalidValue.
    [[nodiscard]] bool ReadBoolean();
    // A property name: one length byte and the characters.
    [[nodiscard]] std::string ReadPropName();

    // How many characters of the strings read so far had no byte in the code page and became '?'.
    [[nodiscard]] std::size_t ReplacedChars() const noexcept { return FReplacedChars; }

private:
    unsigned char ReadByte();
    [[nodiscard]] std::uint32_t ReadLength(std::size_t unitSize);
    [[nodiscard]] std::string ReadBytes(std::size_t count);
    void ReadBytesTo(void* buffer, std::size_t count);

    TStream& FStream;
    bool FHavePeeked = false;
    unsigned char FPeeked = 0;
    std::size_t FReplacedChars = 0;
};

// Writes component-stream values; integers take the smallest type, strings type 6, 12 or 20.
// A stream that refuses bytes raises EWriteError.
class TWriter {
public:
    explicit TWriter(TStream& stream) : FStream(stream) {}
    // Deleted so writers can not be copied.
    TWriter(const TWriter&) = delete;
    TWriter& operator=(const TWriter&) = delete;

    void WriteValue(TValueType type);
    void WriteListBegin();
    void WriteListEnd();
    // Plain ASCII: type 6 up to 255 characters, else 12; any byte above 127: type 20 (UTF-8).
    void WriteString(std::string_view text);
    void WriteInteger(std::int32_t value);
    void WriteBoolean(bool value);
    void WritePropName(std::string_view name);

private:
    TStream& FStream;
};

// Collects a component's stored properties: the writer writes each present one as name and value,
// the reader hands the value to the property whose name it has just read.
class TFiler {
public:
    using TReaderProc = std::function<void(TReader&)>;
    using TWriterProc = std::function<void(TWriter&)>;
    virtual ~TFiler() = default;
    virtual void DefineProperty(std::string_view name, const TReaderProc& readData, const TWriterProc& writeData,
                                bool hasData) = 0;
};

// Writes "Prefix.Name" and the value of every property that has data.
class TPropertyWriter : public TFiler {
public:
    TPropertyWriter(TWriter& writer, std::string prefix) : FWriter(writer), FPrefix(std::move(prefix)) {}
    void DefineProperty(std::string_view name, const TReaderProc& readData, const TWriterProc& writeData,
                        bool hasData) override;

private:
    TWriter& FWriter;
    std::string FPrefix;
};

// Reads the value of the property named propName when "Prefix.Name" of a defined property equals it
// (without regard to ASCII case).
class TPropertyReader : public TFiler {
public:
    TPropertyReader(TReader& reader, std::string prefix, std::string propName)
        : FReader(reader), FPrefix(std::move(prefix)), FPropName(std::move(propName))
    {
    }
    void DefineProperty(std::string_view name, const TReaderProc& readData, const TWriterProc& writeData,
                        bool hasData) override;
    // Whether a defined property took the value.
    [[nodiscard]] bool Handled() const noexcept { return FHandled; }

private:
    TReader& FReader;
    std::string FPrefix;
    std::string FPropName;
    bool FHandled = false;
};

} // namespace Lexigraf
