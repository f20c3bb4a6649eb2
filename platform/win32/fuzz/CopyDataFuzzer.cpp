// libFuzzer target: any bytes sent by a peer to a window class's message socket, as one connection. Byte 0 says
// where the peer pauses and whether it hangs up early; the server must answer a whole frame, drop a bad one, and
// hand the handler exactly the payload's bytes.
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "kywin32/CopyData.h"

namespace {

kywin32::CopyDataServer* Server()
{
    static std::unique_ptr<kywin32::CopyDataServer> server = [] {
        kywin32::CopyDataServerOptions options;
        options.maxPayloadBytes = 4096;
        options.frameTimeout = std::chrono::milliseconds(500);
        const std::wstring windowClass = L"KyFuzzCopyData-" + std::to_wstring(getpid());
        return kywin32::CopyDataServer::Start(windowClass, [](const COPYDATASTRUCT& data) {
            unsigned sum = 0;
            const auto* bytes = static_cast<const unsigned char*>(data.lpData);
            for (DWORD i = 0; i < data.cbData; ++i) sum += bytes[i];
            return static_cast<BOOL>((sum + data.dwData) & 1);
        });
    }();
    return server.get();
}

void SendAll(int fd, const std::uint8_t* data, size_t size)
{
    while (size) {
        const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
        if (n <= 0) return;
        data += n;
        size -= static_cast<size_t>(n);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    kywin32::CopyDataServer* server = Server();
    if (!server || size < 1) return 0;
    const std::uint8_t how = data[0];
    ++data;
    --size;
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, server->SocketPath().c_str(), sizeof(address.sun_path) - 1);
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
        ::close(fd);
        return 0;
    }
    // Two pieces, split where byte 0 says, with a pause between them when its top bit is set.
    const size_t split = size ? (how & 0x3F) % (size + 1) : 0;
    SendAll(fd, data, split);
    if (how & 0x80) usleep(200);
    SendAll(fd, data + split, size - split);
    if (how & 0x40) {
        ::close(fd);  // gone before the answer
        return 0;
    }
    ::shutdown(fd, SHUT_WR);
    // The answer (4 bytes) or the server's hang-up.
    unsigned char reply[8];
    pollfd p{fd, POLLIN, 0};
    while (poll(&p, 1, 2000) > 0) {
        const ssize_t n = ::recv(fd, reply, sizeof(reply), 0);
        if (n <= 0) break;
    }
    ::close(fd);
    return 0;
}
