// Exceptions.h - the exception classes of the core; every failure is one of these.
#pragma once

#include <stdexcept>
#include <string>

namespace Lexigraf {

// Base of every error the core raises; what() is the message shown to the user.
class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& message) : std::runtime_error(message) {}
};

// A text that is no valid number ("'abc' is not a valid integer value").
class EConvertError : public Exception {
    using Exception::Exception;
};

// An index outside a list ("List index out of bounds").
class EListError : public Exception {
    using Exception::Exception;
};

// A component stream that ends early ("Stream read error").
class EReadError : public Exception {
    using Exception::Exception;
};

// A component-stream value of a type the reader does not expect ("Invalid property value").
class EInvalidValue : public Exception {
    using Exception::Exception;
};

// A stream that refuses bytes ("Stream write error").
class EWriteError : public Exception {
    using Exception::Exception;
};

// A file that cannot be opened or created.
class EFileError : public Exception {
    using Exception::Exception;
};

} // namespace Lexigraf
