// SafeSave.cpp - write beside, flush, rename: the old file stays whole until the new one is complete.
#include "platform/SafeSave.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/Exceptions.h"
#include "platform/Messages.h"
#include "platform/MsgFormat.h"

namespace Lexigraf {

namespace {

namespace fs = std::filesystem;

// As the kernel: a chain longer than this is taken for a loop.
constexpr int MaxLinkHops = 40;
// Room left for the tag, the process number and mkstemp's six letters within a 255-byte name.
constexpr std::size_t MaxNameInTemp = 200;
constexpr std::string_view TempTag = ".lexigraf-save-";

[[noreturn]] void Fail(const std::string& fileName, const std::string& reason)
{
    throw EFileError(FormatMsg(Msg::CannotCreateFile, {fileName, reason}));
}

[[noreturn]] void Fail(const std::string& fileName, int error)
{
    Fail(fileName, std::strerror(error));
}

// The file a save must replace: the end of a chain of symbolic links, so the links keep pointing at it.
fs::path SaveTarget(const std::string& fileName)
{
    fs::path target(fileName);
    std::error_code error;
    for (int hops = 0; fs::is_symlink(fs::symlink_status(target, error)); ++hops) {
        if (hops == MaxLinkHops)
            Fail(fileName, ELOOP);
        const fs::path link = fs::read_symlink(target, error);
        if (error)
            Fail(fileName, error.value());
        target = link.is_absolute() ? link : target.parent_path() / link;
    }
    return target;
}

// The existing file the save replaces, checked; false when there is none and a new one is created.
bool CheckExisting(const std::string& fileName, const fs::path& target, struct stat& existing)
{
    if (::stat(target.c_str(), &existing) != 0) {
        if (errno == ENOENT)
            return false;
        Fail(fileName, errno);
    }
    if (S_ISDIR(existing.st_mode))
        Fail(fileName, EISDIR);
    if (!S_ISREG(existing.st_mode))
        Fail(fileName, Msg::NotRegularFile);
    // Root could write it all the same; an editor asks first, and a save has no one to ask.
    if ((existing.st_mode & S_IWUSR) == 0)
        Fail(fileName, Msg::ReadOnlyFile);
    if (existing.st_nlink > 1)
        Fail(fileName, FormatMsg(Msg::HardLinkedFile, {std::to_string(existing.st_nlink)}));
    return true;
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

// Owner, group and permission bits of the file replaced; a new file gets what a plain create would give.
// Only root may give a file to someone else; for others the new file is theirs, as a rewrite would leave it.
bool SetOwnerAndMode(int fd, bool replacing, const struct stat& old)
{
    if (!replacing) {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        return ::fchmod(fd, 0666 & ~mask) == 0;
    }
    if ((old.st_uid != ::geteuid() || old.st_gid != ::getegid()) && ::fchown(fd, old.st_uid, old.st_gid) != 0 &&
        ::geteuid() == 0)
        return false;
    // After the owner: a change of owner clears the set-id bits.
    return ::fchmod(fd, old.st_mode & 07777) == 0;
}

// ---- the temporary file of the save in progress, removed when a signal ends the process

constexpr std::array<int, 3> CleanedSignals{SIGINT, SIGTERM, SIGHUP};
// Written with the signals blocked, read by the handler.
char PendingTemp[PATH_MAX + 1];
volatile std::sig_atomic_t HasPendingTemp = 0;
struct sigaction PreviousActions[CleanedSignals.size()];

void RemovePendingTemp(int signal)
{
    if (HasPendingTemp != 0)
        ::unlink(PendingTemp);
    // The earlier disposition takes the signal again once this handler returns: by default, the process ends.
    for (std::size_t i = 0; i < CleanedSignals.size(); ++i) {
        if (CleanedSignals[i] == signal)
            ::sigaction(signal, &PreviousActions[i], nullptr);
    }
    ::raise(signal);
}

sigset_t CleanedSignalSet()
{
    sigset_t set;
    sigemptyset(&set);
    for (const int signal : CleanedSignals)
        sigaddset(&set, signal);
    return set;
}

// Creates the temporary file and has the handlers remove it until the scope ends; a signal that arrives
// while the file is being created waits until the handlers are in place.
class PendingTempFile {
public:
    explicit PendingTempFile(std::string& pattern)
    {
        const sigset_t set = CleanedSignalSet();
        sigset_t previousMask;
        ::sigprocmask(SIG_BLOCK, &set, &previousMask);
        FFd = ::mkostemp(pattern.data(), O_CLOEXEC);
        FError = errno;
        if (FFd >= 0 && pattern.size() <= PATH_MAX) {
            std::memcpy(PendingTemp, pattern.c_str(), pattern.size() + 1);
            HasPendingTemp = 1;
            struct sigaction action {};
            action.sa_handler = RemovePendingTemp;
            sigemptyset(&action.sa_mask);
            for (std::size_t i = 0; i < CleanedSignals.size(); ++i) {
                ::sigaction(CleanedSignals[i], nullptr, &PreviousActions[i]);
                // A signal the process ignores (nohup) stays ignored.
                if (PreviousActions[i].sa_handler != SIG_IGN)
                    ::sigaction(CleanedSignals[i], &action, nullptr);
            }
            FHandled = true;
        }
        ::sigprocmask(SIG_SETMASK, &previousMask, nullptr);
    }
    ~PendingTempFile()
    {
        if (!FHandled)
            return;
        const sigset_t set = CleanedSignalSet();
        sigset_t previousMask;
        ::sigprocmask(SIG_BLOCK, &set, &previousMask);
        for (std::size_t i = 0; i < CleanedSignals.size(); ++i) {
            if (PreviousActions[i].sa_handler != SIG_IGN)
                ::sigaction(CleanedSignals[i], &PreviousActions[i], nullptr);
        }
        HasPendingTemp = 0;
        ::sigprocmask(SIG_SETMASK, &previousMask, nullptr);
    }
    PendingTempFile(const PendingTempFile&) = delete;
    PendingTempFile& operator=(const PendingTempFile&) = delete;

    [[nodiscard]] int Fd() const noexcept { return FFd; }
    [[nodiscard]] int Error() const noexcept { return FError; }

private:
    int FFd = -1;
    int FError = 0;
    bool FHandled = false;
};

// A temporary file of an earlier save whose process has ended: its number names no process, and no one
// holds its lock (the lock also covers a process of that number in another namespace).
bool IsStale(const fs::path& file, std::string_view pidText)
{
    pid_t pid = 0;
    for (const char ch : pidText) {
        if (ch < '0' || ch > '9' || pid > 10'000'000)
            return false;
        pid = pid * 10 + (ch - '0');
    }
    if (pid <= 0 || pid == ::getpid() || ::kill(pid, 0) == 0 || errno != ESRCH)
        return false;
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return false;
    const bool unlocked = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return unlocked;
}

void RemoveStaleTemps(const fs::path& folder, const std::string& prefix)
{
    DIR* const dir = ::opendir(folder.c_str());
    if (dir == nullptr)
        return;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name(entry->d_name);
        if (!name.starts_with(prefix))
            continue;
        const std::string_view rest = name.substr(prefix.size());
        const std::size_t dash = rest.find('-');
        if (dash == std::string_view::npos)
            continue;
        const fs::path file = folder / std::string(name);
        if (IsStale(file, rest.substr(0, dash)))
            ::unlink(file.c_str());
    }
    ::closedir(dir);
}

fs::path FolderOf(const fs::path& target)
{
    return target.has_parent_path() ? target.parent_path() : fs::path(".");
}

} // namespace

std::string SaveTempPrefix(const std::string& targetFileName)
{
    std::string name = fs::path(targetFileName).filename().string();
    if (name.size() > MaxNameInTemp)
        name.resize(MaxNameInTemp);
    return "." + name + std::string(TempTag);
}

void RequireSaveTarget(const std::string& fileName)
{
    struct stat existing {};
    (void)CheckExisting(fileName, SaveTarget(fileName), existing);
}

void SaveFileAtomically(const std::string& fileName, std::string_view bytes)
{
    const fs::path target = SaveTarget(fileName);
    struct stat existing {};
    const bool replacing = CheckExisting(fileName, target, existing);

    const fs::path folder = FolderOf(target);
    const std::string prefix = SaveTempPrefix(target.string());
    RemoveStaleTemps(folder, prefix);
    // Hidden, beside the target so the rename stays within one file system.
    std::string temp = (folder / (prefix + std::to_string(::getpid()) + "-XXXXXX")).string();
    const PendingTempFile pending(temp);
    const int fd = pending.Fd();
    if (fd < 0)
        Fail(fileName, pending.Error());

    // Held until the close: a later save takes the file for stale only once no process holds it.
    const bool ok = ::flock(fd, LOCK_EX | LOCK_NB) == 0 && WriteAll(fd, bytes) &&
                    SetOwnerAndMode(fd, replacing, existing) && ::fsync(fd) == 0;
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
    const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
}

} // namespace Lexigraf
