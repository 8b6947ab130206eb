// IntConv.cpp - strict decimal text to 32-bit integer.
#include "platform/IntConv.h"

#include <string>

#include "platform/Exceptions.h"
#include "platform/Messages.h"
#include "platform/MsgFormat.h"

namespace Lexigraf {

std::int32_t StrToInt(std::string_view text)
{
    std::size_t pos = 0;
    bool negative = false;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        pos = 1;
    }
    if (pos == text.size())
        throw EConvertError(FormatMsg(Msg::InvalidInteger, {text}));

    // The magnitude may reach 2^31 for a negative number; stop as soon as it passes that.
    constexpr std::int64_t Limit = std::int64_t{1} << 31;
    std::int64_t magnitude = 0;
    for (; pos < text.size(); ++pos) {
        const char ch = text[pos];
        if (ch < '0' || ch > '9')
            throw EConvertError(FormatMsg(Msg::InvalidInteger, {text}));
        magnitude = magnitude * 10 + (ch - '0');
        if (magnitude > Limit)
            throw EConvertError(FormatMsg(Msg::InvalidInteger, {text}));
    }
    if (!negative && magnitude == Limit)
        throw EConvertError(FormatMsg(Msg::InvalidInteger, {text}));
    return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

} // namespace Lexigraf
