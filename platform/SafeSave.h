// SafeSave.h - replacing a file's contents so that a failed save never leaves it half-written.
#pragma once

#include <string>
#include <string_view>

namespace Lexigraf {

// Writes bytes to a new file beside fileName, flushes it to disk, checks the close, then renames it over
// fileName. A symbolic link is followed, so the file it names is replaced and the link stays. An existing
// file keeps its permission bits. On any failure the temporary file is removed, fileName is left as it
// was, and EFileError "Cannot create file ..." carries the system's reason.
void SaveFileAtomically(const std::string& fileName, std::string_view bytes);

} // namespace Lexigraf
