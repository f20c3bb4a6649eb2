#pragma once
// Files that are not regular files, named where a reader expects one (a FIFO, a folder, a socket), and a guard
// for an open that would wait on one for good.
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <future>
#include <stdexcept>
#include <string>
#include <vector>

namespace KyTest {

struct SpecialFile {
    const char* kind;
    std::filesystem::path path;
};

// A FIFO, a folder and a bound socket in `folder` (names "fifo.3dm", "folder.3dm", "socket.3dm").
inline std::vector<SpecialFile> MakeSpecialFiles(const std::filesystem::path& folder)
{
    std::vector<SpecialFile> files{
        {"FIFO", folder / "fifo.3dm"}, {"folder", folder / "folder.3dm"}, {"socket", folder / "socket.3dm"}};
    ::mkfifo(files[0].path.c_str(), 0600);
    std::filesystem::create_directory(files[1].path);
    const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, files[2].path.c_str(), sizeof address.sun_path - 1);
    const bool bound = ::bind(s, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    const int error = errno;
    ::close(s);
    if (!bound) throw std::runtime_error("cannot bind " + files[2].path.string() + ": " + std::strerror(error));
    return files;
}

// Runs `open` on another thread and answers whether it returned within a few seconds. When it did not (an open
// of a FIFO waiting for a writer), the FIFO's other end is opened so that the thread can end.
template <class Open>
bool ReturnsWithoutWaiting(const SpecialFile& file, Open open)
{
    auto done = std::async(std::launch::async, open);
    if (done.wait_for(std::chrono::seconds(5)) == std::future_status::ready) return true;
    const int other = ::open(file.path.c_str(), O_RDWR | O_NONBLOCK);
    done.wait();
    if (other >= 0) ::close(other);
    return false;
}

}  // namespace KyTest
