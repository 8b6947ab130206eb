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
// Reasons of CannotCreateFile for a file a save will not replace.
inline constexpr const char* ReadOnlyFile = "The file is read-only";
inline constexpr const char* HardLinkedFile =
    "The file has %s hard links; a save would part it from the others, so it was not written";
// Reasons of CannotCreateFile for an INI file a section cannot be saved into without losing part of it.
inline constexpr const char* IniIsUtf16 =
    "It is UTF-16 text, which the INI reader cannot read; a section saved into it would lose the rest of the file";
// Formatted with the line.
inline constexpr const char* IniHoldsNul = "It holds a NUL byte in line %s, where the INI reader stops; a section "
                                           "saved into it would lose the rest of the file";
// Formatted with the file name and the line: a warning, the text before the NUL byte was read.
inline constexpr const char* TextEndsAtNul = "%s:%s: a NUL byte ends the text here; the rest of the file was not read";

} // namespace Lexigraf::Msg
