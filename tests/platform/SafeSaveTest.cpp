// SafeSaveTest.cpp - saves replace regular files only, keep what the file was, and leave no temporary file.
#include "platform/SafeSave.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/Exceptions.h"
#include "tests/support/TempDir.h"

using namespace Lexigraf;
using TestSupport::ReadBytes;
using TestSupport::TempDir;
using TestSupport::WriteBytes;

namespace fs = std::filesystem;

namespace {

std::string SaveError(const std::string& fileName)
{
    try {
        SaveFileAtomically(fileName, "new");
    } catch (const EFileError& e) {
        return e.what();
    }
    return "(saved)";
}

// The names in the folder other than those given.
std::vector<std::string> OtherNames(const TempDir& dir, std::initializer_list<std::string> known)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir.Path())) {
        const std::string name = entry.path().filename().string();
        if (std::find(known.begin(), known.end(), name) == known.end())
            names.push_back(name);
    }
    return names;
}

void MakeSocket(const std::string& path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(path.size(), sizeof address.sun_path);
    path.copy(address.sun_path, path.size());
    ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
}

TEST(SafeSave, LinksToWhatIsNotARegularFileAreRefusedAndLeftAsTheyWere)
{
    TempDir dir;
    ASSERT_EQ(::mkfifo(dir.File("fifo").c_str(), 0644), 0);
    MakeSocket(dir.File("socket"));
    fs::create_directory(dir.File("folder"));
    fs::create_symlink("loop-b", dir.File("loop-a"));
    fs::create_symlink("loop-a", dir.File("loop-b"));
    // A device node of its own (the null device's numbers), so a save that replaced it harms nothing.
    const bool device = ::mknod(dir.File("device").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
    struct Row {
        const char* Target;
        const char* Reason;
        fs::file_type Type;
    };
    for (const Row& row : {Row{"fifo", "Not a regular file", fs::file_type::fifo},
                           Row{"socket", "Not a regular file", fs::file_type::socket},
                           Row{"device", "Not a regular file", fs::file_type::character},
                           Row{"folder", "Is a directory", fs::file_type::directory}}) {
        SCOPED_TRACE(row.Target);
        if (row.Type == fs::file_type::character && !device)
            continue;
        const std::string link = dir.File(std::string("to-") + row.Target + ".kbn");
        fs::create_symlink(row.Target, link);
        EXPECT_EQ(SaveError(link), "Cannot create file \"" + link + "\". " + row.Reason);
        EXPECT_EQ(fs::symlink_status(dir.File(row.Target)).type(), row.Type);
        EXPECT_EQ(SaveError(dir.File(row.Target)), "Cannot create file \"" + dir.File(row.Target) + "\". " + row.Reason);
    }
    EXPECT_EQ(SaveError(dir.File("loop-a")),
              "Cannot create file \"" + dir.File("loop-a") + "\". Too many levels of symbolic links");
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dir.File("loop-a"))));
    EXPECT_EQ(OtherNames(dir, {"fifo", "socket", "folder", "loop-a", "loop-b", "device", "to-fifo.kbn",
                               "to-socket.kbn", "to-folder.kbn", "to-device.kbn"}),
              std::vector<std::string>{});
}

TEST(SafeSave, ReadOnlyAndHardLinkedFilesAreRefused)
{
    TempDir dir;
    const std::string readOnly = dir.File("read-only.ini");
    WriteBytes(readOnly, "old");
    fs::permissions(readOnly, fs::perms::owner_read | fs::perms::group_read);
    EXPECT_EQ(SaveError(readOnly), "Cannot create file \"" + readOnly + "\". The file is read-only");
    EXPECT_EQ(ReadBytes(readOnly), "old");

    // A rename would give the name a new file and leave the other link with the old one.
    const std::string linked = dir.File("linked.ini");
    WriteBytes(linked, "old");
    fs::create_hard_link(linked, dir.File("other-name.ini"));
    EXPECT_EQ(SaveError(linked), "Cannot create file \"" + linked +
                                     "\". The file has 2 hard links; a save would part it from the others, so it "
                                     "was not written");
    EXPECT_EQ(ReadBytes(dir.File("other-name.ini")), "old");
}

TEST(SafeSave, RootKeepsTheOwnerAndGroupOfTheFileItReplaces)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root may give a file to another owner";
    TempDir dir;
    const std::string file = dir.File("theirs.ini");
    WriteBytes(file, "old");
    ASSERT_EQ(::chown(file.c_str(), 4321, 8765), 0);
    ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
    SaveFileAtomically(file, "new");
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, 4321u);
    EXPECT_EQ(info.st_gid, 8765u);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(ReadBytes(file), "new");
}

// A child saves a large file and is stopped by a signal while it writes; what is left in the folder.
std::vector<std::string> LeftAfterSignal(const TempDir& dir, int signal)
{
    const std::string file = dir.File("big.kbn");
    WriteBytes(file, "old");
    const pid_t child = ::fork();
    if (child == 0) {
        // Endless saves, so the signal finds one in progress.
        const std::string bytes(8 << 20, 'x');
        for (;;)
            SaveFileAtomically(file, bytes);
    }
    const std::string prefix = SaveTempPrefix(file);
    // Wait until a temporary file of the child exists.
    for (int i = 0; i < 2000; ++i) {
        bool found = false;
        for (const auto& entry : fs::directory_iterator(dir.Path()))
            found = found || entry.path().filename().string().starts_with(prefix);
        if (found)
            break;
        ::usleep(1000);
    }
    ::kill(child, signal);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << "the signal still ends the process";
    return OtherNames(dir, {"big.kbn"});
}

TEST(SafeSave, InterruptedSavesLeaveNoTemporaryFile)
{
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        TempDir dir;
        EXPECT_EQ(LeftAfterSignal(dir, signal), std::vector<std::string>{});
        const std::string saved = ReadBytes(dir.File("big.kbn"));
        EXPECT_TRUE(saved == "old" || saved == std::string(8 << 20, 'x'));
    }
}

TEST(SafeSave, NextSaveRemovesTemporaryFilesOfEndedProcesses)
{
    TempDir dir;
    // SIGKILL cannot be caught: the temporary file stays, named for the save and its process. (The kill may
    // fall between two saves of the child, which leaves nothing; then again.)
    std::vector<std::string> left;
    for (int attempt = 0; attempt < 5 && left.empty(); ++attempt)
        left = LeftAfterSignal(dir, SIGKILL);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_TRUE(left[0].starts_with(".big.kbn.lexigraf-save-")) << left[0];
    // One of a process that still runs (this one's parent) and one of another file stay.
    const std::string live = SaveTempPrefix(dir.File("big.kbn")) + std::to_string(::getppid()) + "-abcdef";
    WriteBytes(dir.File(live), "in progress");
    const std::string otherFile = SaveTempPrefix(dir.File("other.kbn")) + "999999999-abcdef";
    WriteBytes(dir.File(otherFile), "not ours");

    SaveFileAtomically(dir.File("big.kbn"), "new");
    EXPECT_EQ(ReadBytes(dir.File("big.kbn")), "new");
    std::vector<std::string> after = OtherNames(dir, {"big.kbn"});
    std::sort(after.begin(), after.end());
    std::vector<std::string> expected{live, otherFile};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(after, expected);
}

} // namespace
