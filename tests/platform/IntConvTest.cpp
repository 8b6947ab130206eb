// IntConvTest.cpp - the strict decimal conversion and its error message.
#include "platform/IntConv.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "platform/Exceptions.h"

namespace Lexigraf {
namespace {

using namespace std::string_view_literals;

// One case of the table: the text to convert and the expected value, where std::nullopt means
// StrToInt must throw EConvertError.
struct IntRow {
    const char* name;
    std::string_view text;
    std::optional<std::int32_t> value;
};
// The limits are exact: "2147483647" and "-2147483648" convert, one step further either way
// throws, and leading zeros do not count toward the range.
constexpr IntRow IntRows[] = {
    {"plain", "42", 42},
    {"zero", "0", 0},
    {"negative", "-7", -7},
    {"plus sign", "+7", 7},
    {"minus zero", "-0", 0},
    {"leading zeros", "007", 7},
    {"max", "2147483647", 2147483647},
    {"min", "-2147483648", INT32_MIN},
    {"max behind many zeros", "000000000002147483647", 2147483647},
    {"empty", "", std::nullopt},
    {"minus only", "-", std::nullopt},
    {"plus only", "+", std::nullopt},
    {"leading blank", " 1", std::nullopt},
    {"trailing blank", "1 ", std::nullopt},
    {"inner blank", "1 2", std::nullopt},
    {"hex with 0x", "0x1A", std::nullopt},
    {"hex with $", "$1A", std::nullopt},
    {"decimal point", "1.0", std::nullopt},
    {"trailing junk", "12a", std::nullopt},
    {"trailing comma", "1,", std::nullopt},
    {"double sign", "--1", std::nullopt},
    {"mixed signs", "+-1", std::nullopt},
    {"one above max", "2147483648", std::nullopt},
    {"one below min", "-2147483649", std::nullopt},
    {"far beyond 64 bits", "99999999999999999999999", std::nullopt},
    {"NUL inside",
     "1\0"
     "2"sv,
     std::nullopt},
};

TEST(StrToInt, Rows)
{
    for (const IntRow& row : IntRows) {
        // All rows run inside one test, so the row name is attached to any failure.
        SCOPED_TRACE(row.name);
        if (row.value) {
            EXPECT_EQ(StrToInt(row.text), *row.value);
        } else {
            // The result is discarded; only the exception type is checked.
            EXPECT_THROW(static_cast<void>(StrToInt(row.text)), EConvertError);
        }
    }
}

// Gives the EConvertError message for text, or "no error" when the conversion succeeds, so a
// missing throw shows up as a plain string mismatch.
std::string MessageOf(std::string_view text)
{
    try {
        static_cast<void>(StrToInt(text));
    } catch (const EConvertError& e) {
        return e.what();
    }
    return "no error";
}

TEST(StrToInt, MessageNamesTheText)
{
    // The message puts the input between single quotes, followed by a fixed phrase.
    EXPECT_EQ(MessageOf("abc"), "'abc' is not a valid integer value");
    EXPECT_EQ(MessageOf(""), "'' is not a valid integer value");
    EXPECT_EQ(MessageOf("\xE9t\xE9"), "'\xE9t\xE9' is not a valid integer value") << "bytes kept as they are";
    EXPECT_EQ(MessageOf("=0%s"), "'=0%s' is not a valid integer value") << "no second formatting pass";
}

} // namespace
} // namespace Lexigraf
