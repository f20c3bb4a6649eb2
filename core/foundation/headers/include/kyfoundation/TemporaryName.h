#pragma once
// The naming scheme of the files written beside their targets and then renamed over them, shared by every writer
// (the foundation's temporary paths, the 3dm writer): "<target's name>.~<writer's pid>-<16 hex digits>". The
// target's name is cut so that the whole stays within the file system's name limit whatever the target's length,
// and the writer's pid tells a later run a killed writer's leftovers (no such process) from a file still written.
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <random>
#include <string>

namespace Ky {

// NAME_MAX of the file systems the program writes to, in bytes.
inline constexpr std::size_t kMaxFileNameBytes = 255;

// A fresh temporary name for the file name `name` (UTF-8, no folder). Random rather than counted: two processes
// writing beside one target never pick the same name.
inline std::string TemporaryFileName(const std::string& name)
{
    std::random_device device;
    const unsigned long long random = (static_cast<unsigned long long>(device()) << 32) ^ device();
    char tag[48];
    const int tagLength = std::snprintf(tag, sizeof tag, ".~%ld-%016llx", static_cast<long>(::getpid()), random);
    std::size_t keep = std::min(name.size(), kMaxFileNameBytes - static_cast<std::size_t>(tagLength));
    // Whole UTF-8 characters only.
    while (keep > 0 && keep < name.size() && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80) --keep;
    return name.substr(0, keep) + tag;
}

// The writer's pid in a name of this scheme; 0 for any other name.
inline long TemporaryFileWriter(const std::string& name)
{
    constexpr std::size_t kHexDigits = 16;
    if (name.size() < kHexDigits + 4) return 0;
    const std::size_t dash = name.size() - kHexDigits - 1;
    if (name[dash] != '-') return 0;
    for (std::size_t i = dash + 1; i < name.size(); ++i)
        if (!((name[i] >= '0' && name[i] <= '9') || (name[i] >= 'a' && name[i] <= 'f'))) return 0;
    const std::size_t mark = name.rfind(".~", dash);
    if (mark == std::string::npos || dash - mark - 2 < 1 || dash - mark - 2 > 9) return 0;
    long pid = 0;
    for (std::size_t i = mark + 2; i < dash; ++i) {
        if (name[i] < '0' || name[i] > '9') return 0;
        pid = pid * 10 + (name[i] - '0');
    }
    return pid;
}

// Whether process `pid` is running; a process that cannot be asked (another user's) is taken as running. A pid
// taken again by a later process only keeps a leftover longer: a running writer's file is never taken as left over.
inline bool IsProcessRunning(long pid)
{
    return pid > 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH);
}

}  // namespace Ky
