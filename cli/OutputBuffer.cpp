// OutputBuffer.cpp - a checked buffer over a file descriptor.
#include "cli/OutputBuffer.h"

#include <cerrno>
#include <cstring>
#include <exception>
#include <string>

#include <unistd.h>

#include "platform/Exceptions.h"

namespace Lexigraf {

namespace {

// The message carries the system's text for the error code, taken from strerror.
[[noreturn]] void ThrowWriteError(int error)
{
    throw EWriteError(std::string("Cannot write standard output. ") + std::strerror(error));
}

} // namespace

FdOutputBuffer::FdOutputBuffer(int fd) noexcept : FFd(fd)
{
    setp(FBuffer.data(), FBuffer.data() + FBuffer.size());
}

void FdOutputBuffer::WriteAll(const char* data, std::size_t count)
{
    while (count > 0) {
        // write may take fewer bytes than asked, so the loop carries on from where it stopped. A
        // call interrupted by a signal is retried.
        const ssize_t written = ::write(FFd, data, count);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            // A result of zero counts as a failure with EIO. FFailed is set before the throw, so
            // later Drain calls drop their bytes instead of writing them.
            FFailed = true;
            ThrowWriteError(written < 0 ? errno : EIO);
        }
        data += written;
        count -= static_cast<std::size_t>(written);
    }
}

void FdOutputBuffer::Drain()
{
    const std::size_t pending = static_cast<std::size_t>(pptr() - pbase());
    // The buffer is emptied first, so after a failure the same bytes are not tried again.
    setp(FBuffer.data(), FBuffer.data() + FBuffer.size());
    if (!FFailed)
        WriteAll(FBuffer.data(), pending);
}

FdOutputBuffer::int_type FdOutputBuffer::overflow(int_type ch)
{
    Drain();
    // Drain has just emptied the buffer, so there is room for the character.
    if (!traits_type::eq_int_type(ch, traits_type::eof())) {
        *pptr() = traits_type::to_char_type(ch);
        pbump(1);
    }
    return traits_type::not_eof(ch);
}

std::streamsize FdOutputBuffer::xsputn(const char* data, std::streamsize count)
{
    const auto size = static_cast<std::size_t>(count);
    // Data that fits in the space left is only copied. Otherwise the buffer is drained first. Data
    // smaller than the whole buffer is then copied into it; anything larger, such as 70000 bytes
    // against a 65536-byte buffer, is written straight through.
    if (size <= static_cast<std::size_t>(epptr() - pptr())) {
        std::memcpy(pptr(), data, size);
        pbump(static_cast<int>(count));
        return count;
    }
    Drain();
    if (size < FBuffer.size()) {
        std::memcpy(pptr(), data, size);
        pbump(static_cast<int>(count));
    } else {
        WriteAll(data, size);
    }
    return count;
}

int FdOutputBuffer::sync()
{
    Drain();
    return 0;
}

// The descriptor is closed even when draining failed. errno is read right after close, before
// anything can change it. The close's own error is raised only when no earlier failure was raised
// or recorded.
void FdOutputBuffer::Close()
{
    std::exception_ptr failure;
    try {
        Drain();
    } catch (const EWriteError&) {
        failure = std::current_exception();
    }
    // Some file systems report a failed write only when the file is closed.
    const int closed = ::close(FFd);
    const int error = errno;
    if (failure)
        std::rethrow_exception(failure);
    if (closed != 0 && !FFailed) {
        FFailed = true;
        ThrowWriteError(error);
    }
}

} // namespace Lexigraf
