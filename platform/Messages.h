// Messages.h - the platform layer's own error messages, word for word.
#pragma once

namespace Lexigraf::Msg {

inline constexpr const char* ListIndexOutOfBounds = "List index out of bounds";
inline constexpr const char* StreamReadError = "Stream read error";
inline constexpr const char* StreamWriteError = "Stream write error";
inline constexpr const char* OutOfMemory = "Out of memory";
inline constexpr const char* InvalidPropertyValue = "Invalid property value";
// Formatted with the offending text: "'abc' is not a valid integer value".
inline constexpr const char* InvalidInteger = "'%s' is not a valid integer value";
// Formatted with the file name and the system's reason.
inline constexpr const char* CannotOpenFile = "Cannot open file \"%s\". %s";
inline constexpr const char* CannotCreateFile = "Cannot create file \"%s\". %s";
// Reasons of CannotOpenFile for a text file that holds lists.
inline constexpr const char* NotRegularFile = "Not a regular file";
inline constexpr const char* FileTooLarge = "The file is larger than %s MB, the limit for a list file";
// Formatted with the file name and the line: a warning, the text before the NUL byte was read.
inline constexpr const char* TextEndsAtNul = "%s:%s: a NUL byte ends the text here; the rest of the file was not read";

} // namespace Lexigraf::Msg
