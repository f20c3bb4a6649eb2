#pragma once
// A raw peer of a window class's message socket, for the tests that write bytes of their own choosing.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace CopyDataPeer {

// A connection to the socket at `path`, or -1.
inline int Connect(const std::string& path)
{
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// A frame's header: the code and the payload's length, both little-endian; `length` need not be the truth.
inline std::string Header(std::uint32_t code, std::uint32_t length)
{
    std::string bytes(8, '\0');
    for (int i = 0; i < 4; ++i) {
        bytes[i] = static_cast<char>(code >> (8 * i));
        bytes[4 + i] = static_cast<char>(length >> (8 * i));
    }
    return bytes;
}

}  // namespace CopyDataPeer
