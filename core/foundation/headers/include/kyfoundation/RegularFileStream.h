#pragma once
// Binary streams over files named by outside input, opened through OpenRegularFile: std::ifstream's own open of a
// FIFO without a writer waits for good, and it reads a folder or a device as if it were a file.
#include <fcntl.h>
#include <ext/stdio_filebuf.h>

#include <cerrno>
#include <istream>
#include <memory>
#include <ostream>
#include <string>

#include "kyfoundation/RegularFileOpen.h"

namespace Ky {

// Like std::ifstream or std::ofstream in binary mode: false when the open was refused, with its errno in Error().
template <class Stream, std::ios::openmode Mode, int Flags>
class BasicRegularFileStream : public Stream {
public:
    explicit BasicRegularFileStream(const std::string& path) : Stream(nullptr)
    {
        const int fd = OpenRegularFile(path.c_str(), Flags | O_CLOEXEC);
        if (fd < 0) {
            m_error = errno;
            this->setstate(std::ios::failbit);
            return;
        }
        m_buffer = std::make_unique<__gnu_cxx::stdio_filebuf<char>>(fd, Mode | std::ios::binary);
        this->rdbuf(m_buffer.get());
    }
    BasicRegularFileStream(const BasicRegularFileStream&) = delete;
    BasicRegularFileStream& operator=(const BasicRegularFileStream&) = delete;

    int Error() const { return m_error; }

private:
    std::unique_ptr<__gnu_cxx::stdio_filebuf<char>> m_buffer;  // owns the descriptor
    int m_error = 0;
};

using RegularFileInput = BasicRegularFileStream<std::istream, std::ios::in, O_RDONLY>;
using RegularFileOutput = BasicRegularFileStream<std::ostream, std::ios::out, O_WRONLY | O_CREAT | O_TRUNC>;

}  // namespace Ky
