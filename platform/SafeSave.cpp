// SafeSave.cpp - write beside, flush, rename: the old file stays whole until the new one is complete.
#include "platform/SafeSave.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/Exceptions.h"
#include "platform/Messages.h"
#include "platform/MsgFormat.h"

namespace Lexigraf {

namespace {

namespace fs = std::filesystem;

[[noreturn]] void Fail(const std::string& fileName, int error)
{
    throw EFileError(FormatMsg(Msg::CannotCreateFile, {fileName, std::strerror(error)}));
}

// The file a save must replace: the end of a chain of symbolic links, so the links keep pointing at it.
fs::path SaveTarget(const std::string& fileName)
{
    fs::path target(fileName);
    std::error_code error;
    for (int hops = 0; hops < 40 && fs::is_symlink(fs::symlink_status(target, error)); ++hops) {
        const fs::path link = fs::read_symlink(target, error);
        if (error)
            break;
        target = link.is_absolute() ? link : target.parent_path() / link;
    }
    return target;
}

bool WriteAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// Permission bits for the new file: those of the file it replaces, else what a plain create would give.
mode_t NewFileMode(const fs::path& target)
{
    struct stat old {};
    if (::stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode))
        return old.st_mode & 07777;
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

} // namespace

void SaveFileAtomically(const std::string& fileName, std::string_view bytes)
{
    const fs::path target = SaveTarget(fileName);
    struct stat existing {};
    if (::stat(target.c_str(), &existing) == 0 && S_ISDIR(existing.st_mode))
        Fail(fileName, EISDIR);

    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    // Hidden, beside the target so the rename stays within one file system.
    std::string tempName(".");
    tempName += target.filename().string();
    tempName += ".XXXXXX";
    std::string temp = (folder / tempName).string();
    const int fd = ::mkstemp(temp.data());
    if (fd < 0)
        Fail(fileName, errno);

    const bool ok = WriteAll(fd, bytes) && ::fchmod(fd, NewFileMode(target)) == 0 && ::fsync(fd) == 0;
    int error = ok ? 0 : errno;
    // A full disk or a quota may only show at the close.
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error == 0 && ::rename(temp.c_str(), target.c_str()) != 0)
        error = errno;
    if (error != 0) {
        ::unlink(temp.c_str());
        Fail(fileName, error);
    }
    // The rename itself is durable only once the folder is flushed; a failure here loses nothing.
    const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
}

} // namespace Lexigraf
