// MappedFile.cpp - mapping a file, and the SIGBUS handler for mappings whose file was truncated.
#include "platform/MappedFile.h"

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <mutex>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Lexigraf {

namespace {

// The mappings a SIGBUS may come from, each with its message written out in advance: the handler only
// reads memory and calls write, mmap and _exit.
struct GuardedMapping {
    std::atomic<const char*> Begin{nullptr};
    std::atomic<std::size_t> Size{0};
    TruncatedMapping OnTruncated = TruncatedMapping::Exit;
    std::atomic<bool> Told{false};
    char Message[512] = {};
    std::size_t MessageLength = 0;
};
constexpr int GuardSlots = 8;
GuardedMapping Guarded[GuardSlots];
std::mutex GuardMutex;
struct sigaction PreviousBusAction {};

void Tell(GuardedMapping& mapping) noexcept
{
    if (!mapping.Told.exchange(true))
        (void)!::write(STDERR_FILENO, mapping.Message, mapping.MessageLength);
}

// Zero pages over the mapping from the page of at on; false when the system refuses.
bool ZeroFrom(const char* at, const char* begin, std::size_t size) noexcept
{
    const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const auto first = reinterpret_cast<std::uintptr_t>(at) / page * page;
    const auto end = (reinterpret_cast<std::uintptr_t>(begin) + size + page - 1) / page * page;
    void* const mapped = ::mmap(reinterpret_cast<void*>(first), end - first, PROT_READ,
                                MAP_PRIVATE | MAP_FIXED | MAP_ANONYMOUS, -1, 0);
    return mapped != MAP_FAILED;
}

void OnBusError(int signal, siginfo_t* info, void* context)
{
    const char* const at = static_cast<const char*>(info->si_addr);
    for (GuardedMapping& mapping : Guarded) {
        const char* const begin = mapping.Begin.load(std::memory_order_acquire);
        const std::size_t size = mapping.Size.load(std::memory_order_relaxed);
        if (begin == nullptr || at < begin || at >= begin + size)
            continue;
        Tell(mapping);
        // The faulting read is tried again on return, now on zeros.
        if (mapping.OnTruncated == TruncatedMapping::ReadAsZeros && ZeroFrom(at, begin, size))
            return;
        ::_exit(1);
    }
    // Not one of ours: as the signal would have been handled without this handler.
    if ((PreviousBusAction.sa_flags & SA_SIGINFO) != 0 && PreviousBusAction.sa_sigaction != nullptr) {
        PreviousBusAction.sa_sigaction(signal, info, context);
        return;
    }
    if (PreviousBusAction.sa_handler != SIG_DFL && PreviousBusAction.sa_handler != SIG_IGN &&
        PreviousBusAction.sa_handler != nullptr) {
        PreviousBusAction.sa_handler(signal);
        return;
    }
    (void)std::signal(signal, SIG_DFL);
    (void)std::raise(signal);
}

// A slot for the mapping, or -1 when all are taken (the mapping is then read unguarded).
int Guard(const char* begin, std::size_t size, TruncatedMapping onTruncated, const std::string& message)
{
    const std::lock_guard<std::mutex> lock(GuardMutex);
    static const bool installed = [] {
        struct sigaction action {};
        action.sa_sigaction = OnBusError;
        action.sa_flags = SA_SIGINFO;
        sigemptyset(&action.sa_mask);
        return ::sigaction(SIGBUS, &action, &PreviousBusAction) == 0;
    }();
    if (!installed)
        return -1;
    for (int slot = 0; slot < GuardSlots; ++slot) {
        GuardedMapping& mapping = Guarded[slot];
        if (mapping.Begin.load(std::memory_order_relaxed) != nullptr)
            continue;
        mapping.MessageLength = std::min(message.size(), sizeof mapping.Message);
        std::memcpy(mapping.Message, message.data(), mapping.MessageLength);
        mapping.OnTruncated = onTruncated;
        mapping.Told.store(false);
        mapping.Size.store(size, std::memory_order_relaxed);
        mapping.Begin.store(begin, std::memory_order_release);
        return slot;
    }
    return -1;
}

} // namespace

std::unique_ptr<MappedFile> MappedFile::Map(const std::string& fileName, TruncatedMapping onTruncated,
                                            const std::string& message)
{
    const int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    struct stat status {};
    void* mapped = MAP_FAILED;
    std::size_t size = 0;
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0) {
        size = static_cast<std::size_t>(status.st_size);
        mapped = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
    }
    ::close(fd);
    if (mapped == MAP_FAILED)
        return nullptr;
    std::unique_ptr<MappedFile> file;
    try {
        file.reset(new MappedFile(static_cast<const char*>(mapped), size));
    } catch (...) {
        ::munmap(mapped, size);
        throw;
    }
    file->FGuardSlot = Guard(file->FData, size, onTruncated, message);
    return file;
}

MappedFile::~MappedFile()
{
    if (FGuardSlot >= 0) {
        const std::lock_guard<std::mutex> lock(GuardMutex);
        Guarded[FGuardSlot].Begin.store(nullptr, std::memory_order_release);
    }
    ::munmap(const_cast<char*>(FData), FSize);
}

} // namespace Lexigraf
