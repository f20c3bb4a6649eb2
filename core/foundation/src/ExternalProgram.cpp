// Starting external programs: always an argument vector searched on the path, never a shell.
#include <cerrno>
#include <stdexcept>
#include <string>

#include "kyfoundation/Strings.h"
#include "kyfoundation/WindowsHelpers.h"
#include "kywin32/Process.h"

namespace Ky {

namespace {

// Callers quote parts that hold spaces, as a command line needs; here each part is one argument already.
std::wstring WithoutQuotes(const std::wstring& part)
{
    if (part.size() >= 2 && part.front() == L'"' && part.back() == L'"') return part.substr(1, part.size() - 2);
    return part;
}

long long Run(const std::vector<std::wstring>& parts, const kywin32::SpawnOptions& options, unsigned long long* peak)
{
    std::vector<std::wstring> argv;
    argv.reserve(parts.size());
    for (const std::wstring& part : parts) argv.push_back(WithoutQuotes(part));
    const kywin32::SpawnResult result = kywin32::SpawnProcess(argv, options);
    if (!result.started) return 0xFFFFFFFFLL;
    if (peak) *peak = result.peakMemoryKiB;
    return static_cast<long long>(static_cast<unsigned long long>(result.exitCode));
}

}  // namespace

long long CallExternalProgram(const std::wstring& program, const std::vector<std::wstring>& arguments, bool wait)
{
    std::vector<const wchar_t*> argv;
    argv.reserve(arguments.size() + 1);
    for (const std::wstring& a : arguments) argv.push_back(a.c_str());
    argv.push_back(nullptr);
    const long long result = _wspawnvp(wait ? _P_WAIT : _P_NOWAIT, program.c_str(), argv.data());
    if (result < 0) {
        const int error = errno;
        if (error == ENOENT || error == E2BIG || error == ENOEXEC || error == ENOMEM || error == EINVAL) {
            std::wstring all;
            for (const std::wstring& a : arguments) all += a + L' ';
            std::string text;
            ConvertUnicode2MBS(all, text);
            throw std::runtime_error("cannot launch program(errno=" + std::to_string(error) + "): " + text);
        }
    }
    return result;
}

long long CallExternalProgram(const std::vector<std::wstring>& parts, bool /*showWindow: no console windows here*/)
{
    return Run(parts, {}, nullptr);
}

long long CallExternalProgramWithGetMemoryInfo(const std::vector<std::wstring>& parts, unsigned long long* peak)
{
    return Run(parts, {}, peak);
}

long long CallExternalProgramWithRedirect(const std::vector<std::wstring>& parts, const std::wstring& errorFile)
{
    kywin32::SpawnOptions options;
    options.errorFile = errorFile;
    return Run(parts, options, nullptr);
}

}  // namespace Ky
