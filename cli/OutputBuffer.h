// OutputBuffer.h - standard output for lexigraf-cli: every write is checked, so a full disk is an error.
#pragma once

#include <array>
#include <streambuf>

namespace Lexigraf {

// A buffer over a file descriptor. A write that fails raises EWriteError with the system's reason;
// an ostream with badbit in its exceptions() passes it on to the command, which ends with it.
class FdOutputBuffer : public std::streambuf {
public:
    explicit FdOutputBuffer(int fd) noexcept;
    ~FdOutputBuffer() override = default;
    FdOutputBuffer(const FdOutputBuffer&) = delete;
    FdOutputBuffer& operator=(const FdOutputBuffer&) = delete;

    // Writes what is left and closes the descriptor; raises EWriteError when either fails.
    // After a failed write nothing more is written, and only the close can fail.
    void Close();

protected:
    int_type overflow(int_type ch) override;
    std::streamsize xsputn(const char* data, std::streamsize count) override;
    int sync() override;

private:
    void Drain();
    void WriteAll(const char* data, std::size_t count);

    int FFd;
    bool FFailed = false;
    std::array<char, 1 << 16> FBuffer{};
};

} // namespace Lexigraf
