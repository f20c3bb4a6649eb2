#include "RegistryHive.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>

#include "ErrnoMapping.h"
#include "kywin32/Registry.h"
#include "kywin32/Utf16.h"
#include "kywin32/WinError.h"

namespace kywin32::detail {
namespace {

bool IsScalar(wchar_t c)
{
    const auto u = static_cast<std::uint32_t>(c);
    return u < 0xD800 || (u > 0xDFFF && u <= 0x10FFFF);
}

void AppendQuoted(std::string& out, std::wstring_view text)
{
    out += '"';
    for (wchar_t c : text) {
        switch (c) {
            case L'\\':
                out += "\\\\";
                break;
            case L'"':
                out += "\\\"";
                break;
            case L'\0':
                out += "\\0";
                break;
            case L'\n':
                out += "\\n";
                break;
            case L'\r':
                out += "\\r";
                break;
            case L'\t':
                out += "\\t";
                break;
            default:
                if (static_cast<std::uint32_t>(c) < 0x20 || c == 0x7F || !IsScalar(c)) {
                    char buffer[16];
                    std::snprintf(buffer, sizeof(buffer), "\\u{%X}", static_cast<unsigned>(c));
                    out += buffer;
                } else {
                    out += ToUtf8(std::wstring_view(&c, 1));
                }
        }
    }
    out += '"';
}

// Parses a quoted text at `pos`; moves `pos` past the closing quote.
bool ParseQuoted(std::string_view line, std::size_t& pos, std::wstring& text)
{
    if (pos >= line.size() || line[pos] != '"') return false;
    ++pos;
    text.clear();
    std::size_t run = pos;
    auto flush = [&](std::size_t end) { text += FromUtf8(line.substr(run, end - run)); };
    while (pos < line.size()) {
        const char c = line[pos];
        if (c == '"') {
            flush(pos);
            ++pos;
            return true;
        }
        if (c != '\\') {
            ++pos;
            continue;
        }
        flush(pos);
        if (++pos >= line.size()) return false;
        const char e = line[pos++];
        switch (e) {
            case '\\':
                text += L'\\';
                break;
            case '"':
                text += L'"';
                break;
            case '0':
                text += L'\0';
                break;
            case 'n':
                text += L'\n';
                break;
            case 'r':
                text += L'\r';
                break;
            case 't':
                text += L'\t';
                break;
            case 'u': {
                const std::size_t close = line.find('}', pos);
                if (pos >= line.size() || line[pos] != '{' || close == std::string_view::npos) return false;
                unsigned value = 0;
                auto [end, ec] = std::from_chars(line.data() + pos + 1, line.data() + close, value, 16);
                if (ec != std::errc() || end != line.data() + close || value > 0x7FFFFFFF) return false;
                text += static_cast<wchar_t>(value);
                pos = close + 1;
                break;
            }
            default:
                return false;
        }
        run = pos;
    }
    return false;
}

std::wstring WideOf(const std::vector<BYTE>& data)
{
    std::wstring text(data.size() / sizeof(wchar_t), L'\0');
    std::memcpy(text.data(), data.data(), text.size() * sizeof(wchar_t));
    return text;
}

std::vector<BYTE> BytesOf(std::wstring_view text)
{
    std::vector<BYTE> data(text.size() * sizeof(wchar_t));
    std::memcpy(data.data(), text.data(), data.size());
    return data;
}

template <typename T>
T Scalar(const std::vector<BYTE>& data)
{
    T value;
    std::memcpy(&value, data.data(), sizeof(T));
    return value;
}

void AppendHex(std::string& out, const RegistryValue& value)
{
    char buffer[32];
    if (value.type == REG_BINARY)
        out += "hex:";
    else {
        std::snprintf(buffer, sizeof(buffer), "hex(%u):", static_cast<unsigned>(value.type));
        out += buffer;
    }
    for (std::size_t i = 0; i < value.data.size(); ++i) {
        std::snprintf(buffer, sizeof(buffer), i ? ",%02x" : "%02x", value.data[i]);
        out += buffer;
    }
}

// Writes the readable form when the data has the type's usual shape, else the bytes.
void AppendValueData(std::string& out, const RegistryValue& value)
{
    const std::size_t n = value.data.size();
    const bool wide = n % sizeof(wchar_t) == 0 && n > 0;
    if ((value.type == REG_SZ || value.type == REG_EXPAND_SZ) && wide) {
        const std::wstring text = WideOf(value.data);
        if (text.back() == L'\0') {
            out += value.type == REG_SZ ? "sz:" : "expand_sz:";
            AppendQuoted(out, std::wstring_view(text).substr(0, text.size() - 1));
            return;
        }
    }
    if (value.type == REG_MULTI_SZ && wide) {
        const std::wstring text = WideOf(value.data);
        if (text.back() == L'\0' && (text.size() == 1 || text[text.size() - 2] == L'\0')) {
            out += "multi_sz:";
            std::size_t start = 0;
            bool first = true;
            while (start + 1 < text.size()) {
                const std::size_t end = text.find(L'\0', start);
                if (!first) out += ',';
                AppendQuoted(out, std::wstring_view(text).substr(start, end - start));
                first = false;
                start = end + 1;
            }
            return;
        }
    }
    if (value.type == REG_DWORD && n == 4) {
        out += "dword:" + std::to_string(Scalar<std::uint32_t>(value.data));
        return;
    }
    if (value.type == REG_QWORD && n == 8) {
        out += "qword:" + std::to_string(Scalar<std::uint64_t>(value.data));
        return;
    }
    AppendHex(out, value);
}

template <typename T>
bool ParseNumber(std::string_view text, T& value)
{
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size();
}

bool ParseValueData(std::string_view tag, std::string_view payload, RegistryValue& value)
{
    if (tag == "sz" || tag == "expand_sz") {
        std::size_t pos = 0;
        std::wstring text;
        if (!ParseQuoted(payload, pos, text) || pos != payload.size()) return false;
        text += L'\0';
        value.type = tag == "sz" ? REG_SZ : REG_EXPAND_SZ;
        value.data = BytesOf(text);
        return true;
    }
    if (tag == "multi_sz") {
        std::wstring all;
        std::size_t pos = 0;
        while (pos < payload.size()) {
            std::wstring entry;
            if (!ParseQuoted(payload, pos, entry)) return false;
            all += entry;
            all += L'\0';
            if (pos == payload.size()) break;
            if (payload[pos++] != ',' || pos == payload.size()) return false;  // entries are separated, not ended
        }
        all += L'\0';
        value.type = REG_MULTI_SZ;
        value.data = BytesOf(all);
        return true;
    }
    if (tag == "dword" || tag == "qword") {
        std::uint64_t number = 0;
        if (!ParseNumber(payload, number)) return false;
        if (tag == "dword") {
            if (number > 0xFFFFFFFFu) return false;
            const auto d = static_cast<std::uint32_t>(number);
            value.type = REG_DWORD;
            value.data.assign(reinterpret_cast<const BYTE*>(&d), reinterpret_cast<const BYTE*>(&d) + 4);
        } else {
            value.type = REG_QWORD;
            value.data.assign(reinterpret_cast<const BYTE*>(&number), reinterpret_cast<const BYTE*>(&number) + 8);
        }
        return true;
    }
    if (tag == "hex" || (tag.size() > 5 && tag.substr(0, 4) == "hex(" && tag.back() == ')')) {
        DWORD type = REG_BINARY;
        if (tag != "hex" && !ParseNumber(tag.substr(4, tag.size() - 5), type)) return false;
        value.type = type;
        value.data.clear();
        std::size_t pos = 0;
        while (pos < payload.size()) {
            std::size_t end = payload.find(',', pos);
            if (end == std::string_view::npos) end = payload.size();
            unsigned byte = 0;
            const std::string_view digits = payload.substr(pos, end - pos);
            auto [p, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), byte, 16);
            if (ec != std::errc() || p != digits.data() + digits.size() || byte > 0xFF || digits.empty()) return false;
            value.data.push_back(static_cast<BYTE>(byte));
            pos = end + 1;
            if (end + 1 == payload.size()) return false;  // a trailing comma
        }
        return true;
    }
    return false;
}

}  // namespace

std::wstring FoldCase(std::wstring_view text)
{
    std::wstring out(text);
    for (auto& c : out)
        if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - L'a' + L'A');
    return out;
}

std::string FormatHive(const HiveData& hive)
{
    std::string out = "; Orvane registry, UTF-8. Keys in [brackets], then \"name\"=type:data lines.\n";
    for (const auto& [folded, key] : hive.keys) {
        if (folded.empty() && key.values.empty()) continue;
        out += "\n[" + ToUtf8(key.path) + "]\n";
        for (const auto& value : key.values) {
            AppendQuoted(out, value.name);
            out += '=';
            AppendValueData(out, value);
            out += '\n';
        }
    }
    return out;
}

bool ParseHive(std::string_view text, HiveData& hive)
{
    bool clean = true;
    RegistryKey* current = nullptr;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty() || line[0] == ';' || line[0] == '#') continue;
        if (line[0] == '[') {
            if (line.back() != ']') {
                clean = false;
                current = nullptr;
                continue;
            }
            const std::wstring path = FromUtf8(line.substr(1, line.size() - 2));
            // Every level of the path exists, as keys are created with their parents.
            std::size_t slash = 0;
            while ((slash = path.find(L'\\', slash)) != std::wstring::npos) {
                auto& parent = hive.keys[FoldCase(path.substr(0, slash))];
                if (parent.path.empty()) parent.path = path.substr(0, slash);
                ++slash;
            }
            current = &hive.keys[FoldCase(path)];
            if (current->path.empty()) current->path = path;
            continue;
        }
        std::size_t pos = 0;
        RegistryValue value;
        // The type tag runs from after the quoted name's '=' to the next ':'.
        const bool named = current && ParseQuoted(line, pos, value.name) && pos < line.size() && line[pos] == '=';
        const std::size_t colon = named ? line.find(':', pos) : std::string_view::npos;
        if (colon == std::string_view::npos ||
            !ParseValueData(line.substr(pos + 1, colon - pos - 1), line.substr(colon + 1), value)) {
            clean = false;
            continue;
        }
        const std::wstring folded = FoldCase(value.name);
        bool replaced = false;
        for (auto& existing : current->values)
            if (FoldCase(existing.name) == folded) existing = value, replaced = true;
        if (!replaced) current->values.push_back(std::move(value));
    }
    return clean;
}

HiveFile::HiveFile(std::string path) : path_(std::move(path)) {}

std::shared_ptr<HiveData> HiveFile::Load(Identity& identity)
{
    auto hive = std::make_shared<HiveData>();
    identity = {};
    const int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return hive;
    struct stat st {};
    std::string bytes;
    if (fstat(fd, &st) == 0) {
        identity = {static_cast<unsigned long long>(st.st_dev), static_cast<unsigned long long>(st.st_ino),
                    static_cast<unsigned long long>(st.st_size), st.st_mtim.tv_sec, st.st_mtim.tv_nsec};
        char buffer[1 << 16];
        for (ssize_t n; (n = ::read(fd, buffer, sizeof(buffer))) != 0;) {
            if (n < 0) {
                if (errno == EINTR) continue;
                break;
            }
            bytes.append(buffer, static_cast<std::size_t>(n));
        }
    }
    ::close(fd);
    if (!ParseHive(bytes, *hive)) KeepDamagedCopy(bytes, identity);
    return hive;
}

void HiveFile::KeepDamagedCopy(const std::string& bytes, const Identity& identity)
{
    // Each damaged version of the file is kept once.
    const std::string version = std::to_string(identity.inode) + ":" + std::to_string(identity.size) + ":" +
                                std::to_string(identity.seconds) + "." + std::to_string(identity.nanoseconds);
    if (!damagedVersions_.insert(version).second) return;
    char stamp[32];
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    std::strftime(stamp, sizeof(stamp), "%Y%m%d-%H%M%S", &tm);
    const std::string aside = path_ + ".damaged-" + stamp + "-" + std::to_string(getpid());
    const int fd = ::open(aside.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    bool kept = false;
    if (fd >= 0) {
        kept = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
        ::close(fd);
    }
    if (!reported_) {
        reported_ = true;
        std::fprintf(stderr, "Orvane registry: %s is damaged; unreadable lines are ignored%s%s\n", path_.c_str(),
                     kept ? "; the file as it was is kept in " : " (no copy could be kept)", kept ? aside.c_str() : "");
    }
}

std::shared_ptr<const HiveData> HiveFile::Read()
{
    std::lock_guard lock(mutex_);
    struct stat st {};
    Identity now{};
    if (::stat(path_.c_str(), &st) == 0)
        now = {static_cast<unsigned long long>(st.st_dev), static_cast<unsigned long long>(st.st_ino),
               static_cast<unsigned long long>(st.st_size), st.st_mtim.tv_sec, st.st_mtim.tv_nsec};
    if (cached_ && now == cachedIdentity_) return cached_;
    Identity identity;
    cached_ = Load(identity);
    cachedIdentity_ = identity;
    return cached_;
}

LSTATUS HiveFile::Modify(const std::function<LSTATUS(HiveData&, bool& changed)>& change)
{
    std::lock_guard lock(mutex_);
    const auto slash = path_.find_last_of('/');
    const std::string folder = path_.substr(0, slash);
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    const std::string lockPath = path_ + ".lock";
    const int lockFd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lockFd < 0) return static_cast<LSTATUS>(ErrorFromErrno(errno, lockPath));
    while (flock(lockFd, LOCK_EX) != 0 && errno == EINTR) {
    }
    Identity identity;
    std::shared_ptr<HiveData> hive = Load(identity);
    bool changed = false;
    LSTATUS status = change(*hive, changed);
    if (status == ERROR_SUCCESS && changed) {
        const std::string text = FormatHive(*hive);
        std::string temporary = path_ + ".XXXXXX";
        const int fd = mkostemp(temporary.data(), O_CLOEXEC);
        bool ok = fd >= 0;
        int error = ok ? 0 : errno;
        if (ok) {
            for (std::size_t done = 0; ok && done < text.size();) {
                const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
                if (n < 0 && errno == EINTR) continue;
                if (n <= 0)
                    ok = false, error = errno;
                else
                    done += static_cast<std::size_t>(n);
            }
            if (ok && ::fsync(fd) != 0) ok = false, error = errno;
            if (::close(fd) != 0 && ok) ok = false, error = errno;
            if (ok && ::rename(temporary.c_str(), path_.c_str()) != 0) ok = false, error = errno;
            if (!ok) ::unlink(temporary.c_str());
        }
        if (!ok) status = static_cast<LSTATUS>(error == ENOSPC ? ERROR_DISK_FULL : ERROR_CANTWRITE);
    }
    ::close(lockFd);  // releases the lock
    cached_.reset();
    return status;
}

}  // namespace kywin32::detail
