// MsgFormat.h - fills the "%s" places of a message constant with texts that may hold any byte.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace Lexigraf {

// Each "%s" takes the next argument whole; snprintf would stop an argument at its first NUL byte.
[[nodiscard]] inline std::string FormatMsg(std::string_view format, std::initializer_list<std::string_view> args)
{
    std::string result;
    auto arg = args.begin();
    std::size_t pos = 0;
    while (pos < format.size()) {
        const std::size_t mark = format.find("%s", pos);
        if (mark == std::string_view::npos || arg == args.end()) {
            result.append(format.substr(pos));
            break;
        }
        result.append(format.substr(pos, mark - pos));
        result.append(*arg++);
        pos = mark + 2;
    }
    return result;
}

} // namespace Lexigraf
