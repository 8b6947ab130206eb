// SafeSave.h - replacing a file's contents so that a failed save never leaves it half-written.
#pragma once

#include <string>
#include <string_view>

namespace Lexigraf {

// Writes bytes to a new file beside fileName, flushes it to disk, checks the close, then renames it over
// fileName. A symbolic link is followed, so the file it names is replaced and the link stays. An existing
// file keeps its permission bits, and its owner and group where the process may set them (as root).
// Only a regular file is replaced, or one created where nothing is. Refused with EFileError
// "Cannot create file "F". <reason>", before anything is written:
// - a folder ("Is a directory"), a device, FIFO or socket ("Not a regular file"), a chain of links that does
//   not end ("Too many levels of symbolic links");
// - a file its owner may not write ("The file is read-only");
// - a file with more than one hard link, which a rename would part from its other names.
// On any failure the temporary file is removed, fileName is left as it was, and the EFileError carries the
// system's reason. The temporary file is named ".NAME.lexigraf-save-PID-XXXXXX"; SIGINT, SIGTERM and SIGHUP
// remove it before the process ends, and a save of the same file removes those left by processes that no
// longer run (after a SIGKILL or a power cut).
void SaveFileAtomically(const std::string& fileName, std::string_view bytes);

// The refusals of SaveFileAtomically alone, for a caller that must know before it prepares the bytes.
void RequireSaveTarget(const std::string& fileName);

// The part of a temporary file's name that comes before the process number, for the file named target.
[[nodiscard]] std::string SaveTempPrefix(const std::string& targetFileName);

} // namespace Lexigraf
