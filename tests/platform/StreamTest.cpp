// StreamTest.cpp - memory and file streams, and the component-stream value reader and writer.
#include "platform/Stream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <new>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/Exceptions.h"
#include "tests/support/ReplacedAllocation.h"

// Any single allocation above the watched limit is refused and remembered, so a test can tell a reader
// that checks a declared length first from one that allocates it and fails later. Idle unless a test watches.
namespace {
// Zero leaves allocation unwatched; any other value is the largest single request, in bytes, that
// WatchedAlloc still grants.
std::atomic<std::size_t> AllocationLimit{0};
// Set by the first refused request and cleared only when an AllocationWatch is built, so a test
// reads it after the call it cares about.
std::atomic<bool> AllocationRefused{false};
} // namespace

namespace {
// Refuses by throwing std::bad_alloc after noting the refusal; anything else goes to
// MallocOrThrow. With a limit of 1 << 20 (1048576), a request for 4294967295 bytes (a declared
// length of FF FF FF FF) is refused, while 300 bytes passes.
void* WatchedAlloc(std::size_t size)
{
    const std::size_t limit = AllocationLimit.load(std::memory_order_relaxed);
    if (limit != 0 && size > limit) {
        AllocationRefused = true;
        throw std::bad_alloc();
    }
    return MallocOrThrow(size);
}
} // namespace

// Forwards each request to WatchedAlloc, so the watch covers whatever allocates through this
// function.
void* TestAllocate(std::size_t size)
{
    return WatchedAlloc(size);
}

namespace Lexigraf {
namespace {

// Arms the watch for one scope; the destructor sets the limit back to zero, also when the scope is
// left by an exception, so later tests allocate without a limit.
class AllocationWatch {
public:
    explicit AllocationWatch(std::size_t limit)
    {
        // The flag is cleared before the limit is set, so a refusal under an earlier watch is not
        // counted here.
        AllocationRefused = false;
        AllocationLimit = limit;
    }
    ~AllocationWatch() { AllocationLimit = 0; }
    // Not copyable, so exactly one object ends each watch.
    AllocationWatch(const AllocationWatch&) = delete;
    AllocationWatch& operator=(const AllocationWatch&) = delete;
};

// "06 03 61" -> the bytes 0x06 0x03 0x61.
std::string FromHex(const char* hex)
{
    std::string bytes;
    // Spaces are skipped one at a time, so runs of spaces can group the bytes; the rest must come
    // as pairs of hex digits.
    for (const char* p = hex; *p != '\0';) {
        if (*p == ' ') {
            ++p;
            continue;
        }
        // Each pair is parsed in base 16: "7F" gives 127, "FF" gives 255, which the cast stores as
        // the byte 0xFF.
        bytes += static_cast<char>(std::strtol(std::string(p, 2).c_str(), nullptr, 16));
        p += 2;
    }
    return bytes;
}

// Readable form for failure messages.
std::string ToHex(const std::string& bytes)
{
    static const char Digits[] = "0123456789ABCDEF";
    std::string hex;
    // Iterating as unsigned char keeps bytes above 0x7F from turning negative before the shifts.
    for (unsigned char byte : bytes) {
        if (!hex.empty())
            hex += ' ';
        // High nibble then low: 0xE9 gives "E9".
        hex += Digits[byte >> 4];
        hex += Digits[byte & 15];
    }
    return hex;
}

// Runs write against a fresh memory stream and returns every byte it holds afterwards.
template <class WriteFn>
std::string Written(WriteFn write)
{
    TMemoryStream stream;
    TWriter writer(stream);
    write(writer);
    return stream.Bytes();
}

// Accepts capacity bytes, then refuses the rest, as a full disk would.
class RefusingStream : public TStream {
public:
    explicit RefusingStream(std::size_t capacity) : FCapacity(capacity) {}
    std::size_t Read(void*, std::size_t) override { return 0; }
    // Accepts only what still fits and reports the short count: with capacity 5 and 3 bytes held,
    // a write of 4 keeps 2 and returns 2.
    std::size_t Write(const void* buffer, std::size_t count) override
    {
        const std::size_t n = std::min(count, FCapacity - FBytes.size());
        FBytes.append(static_cast<const char*>(buffer), n);
        return n;
    }
    // It only appends, so position and size both equal the bytes accepted.
    [[nodiscard]] std::uint64_t Position() const override { return FBytes.size(); }
    [[nodiscard]] std::uint64_t Size() const override { return FBytes.size(); }
    [[nodiscard]] const std::string& Bytes() const { return FBytes; }

private:
    std::size_t FCapacity;
    std::string FBytes;
};

// Names a per-process path in the system temp folder without creating it; the destructor removes
// whatever is there and ignores the error if nothing is.
class TempFile {
public:
    explicit TempFile(const char* name)
        : FPath((std::filesystem::temp_directory_path() /
                 ("lexigraf-streamtest-" + std::to_string(::getpid()) + "-" + name))
                    .string())
    {
    }
    ~TempFile()
    {
        std::error_code ignored;
        std::filesystem::remove(FPath, ignored);
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    [[nodiscard]] const std::string& Path() const { return FPath; }

private:
    std::string FPath;
};

// Writing "XYZ" at position 2 overwrites "cd" and grows the stream by one, giving "abXYZ" with the
// position at the end.
TEST(TMemoryStream, WritesAtPositionGrowingAndReadsFromPosition)
{
    TMemoryStream stream;
    stream.WriteBuffer("abcd", 4);
    stream.Seek(2);
    stream.WriteBuffer("XYZ", 3);
    EXPECT_EQ(stream.Bytes(), "abXYZ");
    EXPECT_EQ(stream.Position(), 5u);

    stream.Seek(1);
    char buffer[8] = {};
    // Read returns a short count instead of failing: 4 of the 8 requested bytes remain after
    // position 1.
    EXPECT_EQ(stream.Read(buffer, sizeof buffer), 4u);
    EXPECT_STREQ(buffer, "bXYZ");
    EXPECT_EQ(stream.Read(buffer, 1), 0u);

    stream.Seek(3);
    // ReadBuffer, unlike Read, demands every byte: 3 requested with 2 left throws.
    EXPECT_THROW(stream.ReadBuffer(buffer, 3), EReadError);
}

struct IntegerRow {
    const char* name;
    std::int32_t value;
    const char* bytes;
};
// The first byte is the value type: 02 holds one signed byte, 03 two and 04 four, little-endian.
// 128 does not fit a signed byte, so it takes 03 80 00; -129 is 0xFF7F in 16 bits, written 7F FF.
constexpr IntegerRow IntegerRows[] = {
    {"zero", 0, "02 00"},
    {"int8 max", 127, "02 7F"},
    {"int8 max + 1", 128, "03 80 00"},
    {"int8 min", -128, "02 80"},
    {"int8 min - 1", -129, "03 7F FF"},
    {"int16 max", 32767, "03 FF 7F"},
    {"int16 max + 1", 32768, "04 00 80 00 00"},
    {"int16 min", -32768, "03 00 80"},
    {"int16 min - 1", -32769, "04 FF 7F FF FF"},
    {"int32 max", std::numeric_limits<std::int32_t>::max(), "04 FF FF FF 7F"},
    {"int32 min", std::numeric_limits<std::int32_t>::min(), "04 00 00 00 80"},
};

TEST(StreamInteger, WritesSmallestTypeAndReadsBack)
{
    for (const auto& row : IntegerRows) {
        SCOPED_TRACE(row.name);
        const std::string bytes = Written([&](TWriter& w) { w.WriteInteger(row.value); });
        EXPECT_EQ(ToHex(bytes), ToHex(FromHex(row.bytes)));

        TMemoryStream stream(bytes);
        TReader reader(stream);
        EXPECT_EQ(reader.ReadInteger(), row.value);
        // Reading must consume exactly the bytes written, no fewer.
        EXPECT_EQ(stream.Position(), stream.Size());
    }
}

// Other writers need not pick the smallest type.
constexpr IntegerRow WideIntegerRows[] = {
    {"int32 holding 5", 5, "04 05 00 00 00"},
    {"int16 holding -1", -1, "03 FF FF"},
    {"int32 holding -2", -2, "04 FE FF FF FF"},
};

// The reader sign-extends whatever width it meets: 03 FF FF is -1, not 65535.
TEST(StreamInteger, ReadsWiderTypesThanNeeded)
{
    for (const auto& row : WideIntegerRows) {
        SCOPED_TRACE(row.name);
        TMemoryStream stream(FromHex(row.bytes));
        TReader reader(stream);
        EXPECT_EQ(reader.ReadInteger(), row.value);
    }
}

struct StringRow {
    const char* name;
    std::string text;
    std::string bytes;
};

TEST(StreamString, WritesTypeByTextAndReadsBack)
{
    // 06 is a short string with a one-byte length, so at most 255 bytes; 256 bytes take 0C with a
    // four-byte length. Any byte above 0x7F switches to 14, UTF-8 with a four-byte byte count:
    // 0xE9 becomes C3 A9, a count of 2.
    const StringRow rows[] = {
        {"empty", "", FromHex("06 00")},
        {"short ASCII", "if", FromHex("06 02 69 66")},
        {"255 ASCII", std::string(255, 'a'), FromHex("06 FF") + std::string(255, 'a')},
        {"256 ASCII", std::string(256, 'a'), FromHex("0C 00 01 00 00") + std::string(256, 'a')},
        {"e acute", "\xE9", FromHex("14 02 00 00 00 C3 A9")},
        // 0x80 is the euro sign in the code page, not the control character U+0080.
        {"euro sign", "\x80", FromHex("14 03 00 00 00 E2 82 AC")},
        {"short text with one high byte", "caf\xE9", FromHex("14 05 00 00 00 63 61 66 C3 A9")},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string bytes = Written([&](TWriter& w) { w.WriteString(row.text); });
        EXPECT_EQ(ToHex(bytes), ToHex(row.bytes));

        TMemoryStream stream(bytes);
        TReader reader(stream);
        EXPECT_EQ(reader.ReadString(), row.text);
        EXPECT_EQ(stream.Position(), stream.Size());
        EXPECT_EQ(reader.ReplacedChars(), 0u);
    }
}

struct ForeignStringRow {
    const char* name;
    const char* bytes;
    const char* text;
    std::size_t replaced;
};
// 12 is a wide string whose four-byte count is in 16-bit units. In "61 00 16 04 62 00" the middle
// unit is U+0416, which the code page lacks, so it reads as '?' and counts one replacement: "a?b".
constexpr ForeignStringRow ForeignStringRows[] = {
    {"long string", "0C 02 00 00 00 68 69", "hi", 0},
    {"empty wide string", "12 00 00 00 00", "", 0},
    {"wide e acute and euro", "12 02 00 00 00 E9 00 AC 20", "\xE9\x80", 0},
    {"wide Cyrillic Zhe", "12 03 00 00 00 61 00 16 04 62 00", "a?b", 1},
    {"UTF-8 euro", "14 03 00 00 00 E2 82 AC", "\x80", 0},
    {"UTF-8 Cyrillic Zhe", "14 02 00 00 00 D0 96", "?", 1},
};

TEST(StreamString, ReadsWideAndUtf8IntoCodePage)
{
    for (const auto& row : ForeignStringRows) {
        SCOPED_TRACE(row.name);
        TMemoryStream stream(FromHex(row.bytes));
        TReader reader(stream);
        EXPECT_EQ(reader.ReadString(), row.text);
        EXPECT_EQ(reader.ReplacedChars(), row.replaced);
        EXPECT_EQ(stream.Position(), stream.Size());
    }
}

// The count is not reset per string: one replacement from the wide string, none from "A", one from
// the UTF-8 string gives 2.
TEST(StreamString, ReplacedCharsAddUpOverStrings)
{
    TMemoryStream stream(FromHex("12 01 00 00 00 16 04  06 01 41  14 02 00 00 00 D0 96"));
    TReader reader(stream);
    EXPECT_EQ(reader.ReadString(), "?");
    EXPECT_EQ(reader.ReadString(), "A");
    EXPECT_EQ(reader.ReadString(), "?");
    EXPECT_EQ(reader.ReplacedChars(), 2u);
}

enum class Expect { String, Integer, Boolean, ListBegin, ListEnd };

// Calls the reader method named by what and discards its result, so one table can drive every kind
// of read.
void ReadAs(TReader& reader, Expect what)
{
    switch (what) {
    case Expect::String:
        (void)reader.ReadString();
        break;
    case Expect::Integer:
        (void)reader.ReadInteger();
        break;
    case Expect::Boolean:
        (void)reader.ReadBoolean();
        break;
    case Expect::ListBegin:
        reader.ReadListBegin();
        break;
    case Expect::ListEnd:
        reader.ReadListEnd();
        break;
    }
}

struct WrongTypeRow {
    const char* name;
    const char* bytes;
    Expect what;
};
// The first byte is the type tag: 00 ends a list, 01 begins one, 09 is true; 05 and 07 are tags
// the reader refuses where a string or integer is asked for.
constexpr WrongTypeRow WrongTypeRows[] = {
    {"integer for string", "02 05", Expect::String},
    {"list begin for string", "01", Expect::String},
    {"unknown type 7 for string", "07 00", Expect::String},
    {"string for integer", "06 01 41", Expect::Integer},
    {"true for integer", "09", Expect::Integer},
    {"type 5 for integer", "05 00", Expect::Integer},
    {"end of list for integer", "00", Expect::Integer},
    {"integer for Boolean", "02 01", Expect::Boolean},
    {"string for Boolean", "06 00", Expect::Boolean},
    {"end of list for Boolean", "00", Expect::Boolean},
    {"string for list begin", "06 00", Expect::ListBegin},
    {"list end for list begin", "00", Expect::ListBegin},
    {"list begin for list end", "01", Expect::ListEnd},
    {"integer for list end", "02 00", Expect::ListEnd},
};

TEST(TReader, WrongTypeRaisesInvalidValueAndLeavesValueUnread)
{
    for (const auto& row : WrongTypeRows) {
        SCOPED_TRACE(row.name);
        const std::string bytes = FromHex(row.bytes);
        TMemoryStream stream(bytes);
        TReader reader(stream);
        EXPECT_THROW(ReadAs(reader, row.what), EInvalidValue);
        // The value is left unread: NextValue still sees the type tag that caused the failure.
        EXPECT_EQ(static_cast<unsigned char>(reader.NextValue()), static_cast<unsigned char>(bytes[0]));
    }
}

TEST(TReader, EndOfListPeeksWithoutConsuming)
{
    // List begin, then 02 07 (7), then 03 00 01 (256 as two little-endian bytes), then the list
    // end; the trailing 01 00 is never reached.
    TMemoryStream stream(FromHex("01 02 07 03 00 01 00"));
    TReader reader(stream);
    EXPECT_EQ(reader.NextValue(), TValueType::vaList);
    // Asking twice gives the same answer, so NextValue peeks without moving the stream.
    EXPECT_EQ(reader.NextValue(), TValueType::vaList);
    reader.ReadListBegin();
    std::vector<std::int32_t> values;
    while (!reader.EndOfList())
        values.push_back(reader.ReadInteger());
    reader.ReadListEnd();
    EXPECT_EQ(values, (std::vector<std::int32_t>{7, 256}));
    EXPECT_EQ(stream.Position(), stream.Size());
}

// A wide string, which the writer never produces, ahead of everything the writer does produce.
const char* const WideValue = "12 02 00 00 00 41 00 E9 00";

// Covers every value kind the writer produces: integers of one, two and four bytes and strings in
// all three written forms (short, 300-byte long, UTF-8).
void WriteSequence(TWriter& writer)
{
    writer.WriteListBegin();
    writer.WriteInteger(5);
    writer.WriteInteger(300);
    writer.WriteInteger(-70000);
    writer.WriteString("abc");
    writer.WriteString(std::string(300, 'x'));
    writer.WriteString("caf\xE9");
    writer.WriteBoolean(true);
    writer.WriteBoolean(false);
    writer.WriteListEnd();
    writer.WritePropName("Keywords.Strings");
}

void ReadSequence(TReader& reader)
{
    // The wide value put ahead of the sequence reads as 'A' and the code page's 0xE9.
    EXPECT_EQ(reader.ReadString(), "A\xE9");
    reader.ReadListBegin();
    EXPECT_EQ(reader.ReadInteger(), 5);
    EXPECT_EQ(reader.ReadInteger(), 300);
    EXPECT_EQ(reader.ReadInteger(), -70000);
    EXPECT_EQ(reader.ReadString(), "abc");
    EXPECT_EQ(reader.ReadString(), std::string(300, 'x'));
    EXPECT_EQ(reader.ReadString(), "caf\xE9");
    EXPECT_TRUE(reader.ReadBoolean());
    EXPECT_FALSE(reader.ReadBoolean());
    EXPECT_TRUE(reader.EndOfList());
    reader.ReadListEnd();
    // A property list is read this way: an end test peeks at what is the name's length byte.
    EXPECT_FALSE(reader.EndOfList());
    EXPECT_EQ(reader.ReadPropName(), "Keywords.Strings");
}

TEST(TReader, StreamCutAtEveryByteRaisesReadError)
{
    // The uncut stream must read cleanly first, so each failure below comes from the cut alone.
    const std::string whole = FromHex(WideValue) + Written(WriteSequence);
    {
        TMemoryStream stream(whole);
        TReader reader(stream);
        ReadSequence(reader);
        EXPECT_EQ(stream.Position(), stream.Size());
    }
    // Every cut from 0 bytes to one short of the whole must raise EReadError; no cut may yield a
    // partial value or pass silently.
    for (std::size_t cut = 0; cut < whole.size(); ++cut) {
        SCOPED_TRACE("cut at byte " + std::to_string(cut));
        TMemoryStream stream(whole.substr(0, cut));
        TReader reader(stream);
        EXPECT_THROW(ReadSequence(reader), EReadError);
    }
}

struct HugeLengthRow {
    const char* name;
    const char* bytes;
};
// 0x80000001 units times two is 0x100000002 bytes, which wraps to 2 in 32 bits and would match the
// two bytes present. The last row declares 3 bytes where 2 remain.
constexpr HugeLengthRow HugeLengthRows[] = {
    {"long string", "0C FF FF FF FF 61 62"},
    {"wide string", "12 FF FF FF FF 41 00"},
    {"UTF-8 string", "14 FF FF FF FF C3 A9"},
    // Twice the declared units passes 32 bits; wrapped, it would fit the two bytes present.
    {"wide string whose byte count passes 32 bits", "12 01 00 00 80 41 00"},
    {"long string one byte short", "0C 03 00 00 00 61 62"},
};

// With a 1 MiB limit, the reader must compare the declared length with what the stream holds and
// fail before allocating; a refused allocation would mean it tried first.
TEST(TReader, DeclaredLengthBeyondStreamFailsBeforeAllocating)
{
    for (const auto& row : HugeLengthRows) {
        SCOPED_TRACE(row.name);
        TMemoryStream stream(FromHex(row.bytes));
        TReader reader(stream);
        AllocationWatch watch(1 << 20);
        EXPECT_THROW((void)reader.ReadString(), EReadError);
        EXPECT_FALSE(AllocationRefused);
    }
}

TEST(TWriter, StreamRefusingBytesRaisesWriteError)
{
    const std::string whole = Written(WriteSequence);
    // Each capacity from 0 to the full length is tried: any shortfall must raise EWriteError, and
    // the bytes accepted must be exactly that prefix of the full output.
    for (std::size_t capacity = 0; capacity <= whole.size(); ++capacity) {
        SCOPED_TRACE("capacity " + std::to_string(capacity));
        RefusingStream stream(capacity);
        TWriter writer(stream);
        if (capacity < whole.size())
            EXPECT_THROW(WriteSequence(writer), EWriteError);
        else
            EXPECT_NO_THROW(WriteSequence(writer));
        EXPECT_EQ(ToHex(stream.Bytes()), ToHex(whole.substr(0, capacity)));
    }
}

TEST(TFileStream, OpenOrCreateFailureNamesFileAndReason)
{
    const TempFile missing("missing.kbn");
    try {
        TFileStream stream(missing.Path(), TFileStream::fmOpenRead);
        ADD_FAILURE() << "opened a missing file";
    } catch (const EFileError& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot open file \"" + missing.Path() + "\". " + std::strerror(ENOENT));
    }

    const std::string folder = std::filesystem::temp_directory_path().string();
    try {
        TFileStream stream(folder, TFileStream::fmOpenRead);
        ADD_FAILURE() << "opened a folder as a file";
    } catch (const EFileError& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot open file \"" + folder + "\". " + std::strerror(EISDIR));
    }

    // The TempFile path is never created, so this file's folder does not exist and creation fails
    // with ENOENT.
    const std::string inMissingFolder = missing.Path() + "/list.kbn";
    try {
        TFileStream stream(inMissingFolder, TFileStream::fmCreate);
        ADD_FAILURE() << "created a file in a missing folder";
    } catch (const EFileError& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot create file \"" + inMissingFolder + "\". " + std::strerror(ENOENT));
    }
}

TEST(TFileStream, CreatesReplacingOldFileAndReadsBack)
{
    const TempFile file("roundtrip.kbn");
    {
        // A longer file is written first, so the size check below shows that fmCreate truncates.
        TFileStream stream(file.Path(), TFileStream::fmCreate);
        stream.WriteBuffer("an older and longer file", 24);
    }
    const std::string whole = FromHex(WideValue) + Written(WriteSequence);
    {
        TFileStream stream(file.Path(), TFileStream::fmCreate);
        EXPECT_EQ(stream.Size(), 0u);
        // The wide value's 9 bytes go in raw, since the writer never produces a wide string.
        stream.WriteBuffer(whole.data(), 9);
        TWriter writer(stream);
        WriteSequence(writer);
        EXPECT_EQ(stream.Size(), whole.size());
        EXPECT_EQ(stream.Position(), whole.size());
    }
    TFileStream stream(file.Path(), TFileStream::fmOpenRead);
    EXPECT_EQ(stream.Size(), whole.size());
    TReader reader(stream);
    ReadSequence(reader);
    EXPECT_EQ(stream.Position(), whole.size());
    char extra;
    // After the last value the file is at its end, and Read reports 0 bytes.
    EXPECT_EQ(stream.Read(&extra, 1), 0u);
}

TEST(TFileStream, DeclaredLengthBeyondFileFailsBeforeAllocating)
{
    const TempFile file("damaged.kbn");
    {
        TFileStream stream(file.Path(), TFileStream::fmCreate);
        // "06 01 41" is the short string "A"; "0C FF FF FF FF 61" then declares 4294967295 bytes
        // with only one present.
        const std::string bytes = FromHex("06 01 41 0C FF FF FF FF 61");
        stream.WriteBuffer(bytes.data(), bytes.size());
    }
    TFileStream stream(file.Path(), TFileStream::fmOpenRead);
    TReader reader(stream);
    EXPECT_EQ(reader.ReadString(), "A");
    AllocationWatch watch(1 << 20);
    EXPECT_THROW((void)reader.ReadString(), EReadError);
    EXPECT_FALSE(AllocationRefused);
}

// A component with two stored properties and one that has nothing to store.
struct Holder {
    std::string Text;
    std::int32_t Count = 0;
    // Counts reads of "Empty", which is defined as having no data and so must never be read.
    int EmptyReads = 0;

    // Each definition gives a name, a reader, a writer and whether there is data; the filer
    // decides which, if any, to call.
    void DefineProperties(TFiler& filer)
    {
        filer.DefineProperty(
            "Strings", [this](TReader& r) { Text = r.ReadString(); }, [this](TWriter& w) { w.WriteString(Text); },
            true);
        filer.DefineProperty(
            "Empty", [this](TReader& r) { EmptyReads += r.ReadInteger(); }, [](TWriter& w) { w.WriteInteger(99); },
            false);
        filer.DefineProperty(
            "Count", [this](TReader& r) { Count = r.ReadInteger(); }, [this](TWriter& w) { w.WriteInteger(Count); },
            true);
    }
};

struct PropertyWriterRow {
    const char* name;
    const char* prefix;
    const char* bytes;
};
// Each stored property is a short string of prefix, '.' and name, then its value:
// "Keywords.Strings" is 16 bytes, so 0x10. "Empty" is skipped because it has no data; the final 00
// is the list end the test writes itself.
constexpr PropertyWriterRow PropertyWriterRows[] = {
    {"prefixed", "Keywords",
     "10 4B 65 79 77 6F 72 64 73 2E 53 74 72 69 6E 67 73  06 02 69 66  "
     "0E 4B 65 79 77 6F 72 64 73 2E 43 6F 75 6E 74  02 03  00"},
    {"no prefix", "", "07 53 74 72 69 6E 67 73  06 02 69 66  05 43 6F 75 6E 74  02 03  00"},
};

TEST(TPropertyWriter, WritesOnlyPropertiesWithData)
{
    Holder holder;
    holder.Text = "if";
    holder.Count = 3;
    for (const auto& row : PropertyWriterRows) {
        SCOPED_TRACE(row.name);
        const std::string bytes = Written([&](TWriter& w) {
            TPropertyWriter filer(w, row.prefix);
            holder.DefineProperties(filer);
            w.WriteListEnd();
        });
        EXPECT_EQ(ToHex(bytes), ToHex(FromHex(row.bytes)));
    }
}

// Prefix and name are compared without regard to ASCII case, so "KEYWORDS" finds properties
// written under "Keywords".
TEST(TPropertyReader, HandsValueToPropertyNamedWithoutRegardToCase)
{
    Holder source;
    source.Text = "if";
    source.Count = 3;
    TMemoryStream stream;
    TWriter writer(stream);
    TPropertyWriter propertyWriter(writer, "Keywords");
    source.DefineProperties(propertyWriter);
    writer.WriteListEnd();

    stream.Seek(0);
    TReader reader(stream);
    Holder target;
    while (!reader.EndOfList()) {
        TPropertyReader filer(reader, "KEYWORDS", reader.ReadPropName());
        target.DefineProperties(filer);
        EXPECT_TRUE(filer.Handled());
        // Defined again under the same names, nothing may read the value a second time.
        target.DefineProperties(filer);
    }
    EXPECT_EQ(target.Text, "if");
    EXPECT_EQ(target.Count, 3);
    EXPECT_EQ(target.EmptyReads, 0);

    // Another component's property is left for someone else, its value unread.
    TMemoryStream other(FromHex("0D 4F 74 68 65 72 2E 53 74 72 69 6E 67 73  06 00"));
    TReader otherReader(other);
    TPropertyReader filer(otherReader, "Keywords", otherReader.ReadPropName());
    target.DefineProperties(filer);
    EXPECT_FALSE(filer.Handled());
    EXPECT_EQ(target.Text, "if");
    // 14 is the length byte plus the 13 name bytes, so the value "06 00" was never touched.
    EXPECT_EQ(other.Position(), 14u);
}

} // namespace
} // namespace Lexigraf
