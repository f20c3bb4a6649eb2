/*
 * Backs the Win32 file-mapping calls with POSIX shared memory. Creating or opening a named mapping
 * goes through OpenSection, which takes a guard file lock, discards an object that no user holds,
 * then opens or creates it and takes a shared lock on a second file to count as a user. An unnamed
 * mapping is a memfd without lock files. The handle and each mapped view share one Section, so the
 * last of them to go closes the descriptors and, for a named object without other users, removes
 * it. Views are recorded by address because unmapping receives nothing else.
 */
#include "kywin32/SharedMemory.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>

#include "ErrnoMapping.h"
#include "KernelObject.h"
#include "kywin32/SharedMemoryName.h"
#include "kywin32/SpecialFolder.h"
#include "kywin32/SystemInfo.h"
#include "kywin32/Utf16.h"
#include "kywin32/WinError.h"

namespace {

// Blocks until the lock is granted; a signal arriving during the wait restarts the call instead of
// abandoning it.
void LockFd(int fd, int operation)
{
    while (flock(fd, operation) != 0 && errno == EINTR) {
    }
}

// One user's hold on a shared-memory object: the descriptor and the shared lock that says it is in use.
class Section {
public:
    // Takes ownership of both descriptors. A `usersFd` of -1 marks an unnamed section, which has
    // no lock files and no name to remove.
    Section(int fd, std::size_t size, bool writable, std::string objectName, std::string lockBase, int usersFd)
        : fd_(fd),
          size_(size),
          writable_(writable),
          objectName_(std::move(objectName)),
          lockBase_(std::move(lockBase)),
          usersFd_(usersFd)
    {
    }
    // The guard is taken before testing for other users, so no process can join between that test
    // and the unlink.
    ~Section()
    {
        ::close(fd_);
        if (usersFd_ < 0) return;
        // Under the guard, a user who can take the users' lock exclusively is the last one: it removes the object.
        const int guard = ::open((lockBase_ + ".guard").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (guard >= 0) LockFd(guard, LOCK_EX);
        // This converts our own shared lock. The non-blocking request fails while another
        // descriptor still holds a shared one, and the object then stays. Locks belong to the open
        // file, so two separate opens in one process count as two users.
        if (flock(usersFd_, LOCK_EX | LOCK_NB) == 0) shm_unlink(objectName_.c_str());
        ::close(usersFd_);
        // Released last: whoever waits for the guard then finds our users' lock already gone.
        if (guard >= 0) ::close(guard);
    }
    // A copy would close the same descriptors twice and give up the users' lock early.
    Section(const Section&) = delete;
    Section& operator=(const Section&) = delete;

    int Fd() const { return fd_; }
    std::size_t Size() const { return size_; }
    bool Writable() const { return writable_; }

private:
    int fd_;
    std::size_t size_;
    bool writable_;
    std::string objectName_;
    std::string lockBase_;
    int usersFd_;
};

// What a mapping handle refers to. It holds a share of the section, so closing the handle leaves
// mapped views working.
class Mapping : public kywin32::detail::KernelObject {
public:
    explicit Mapping(std::shared_ptr<Section> section) : section(std::move(section)) {}
    std::shared_ptr<Section> section;
};

// Views keep their section alive after the handle is closed, as on Windows.
struct View {
    // munmap needs the length, but UnmapViewOfFile is given just the address.
    std::size_t length;
    std::shared_ptr<Section> section;
};
// Guards the map returned by Views(); hold it for every access.
std::mutex viewsMutex;
std::map<const void*, View>& Views()
{
    // Never deleted, so views can still be unmapped while static destructors run.
    static auto* views = new std::map<const void*, View>;
    return *views;
}

}  // namespace

// The user id and a hash of the runtime folder are part of the name, so processes meet on one
// object only when they agree on both. The result is empty when there is no usable runtime folder.
std::string kywin32::SharedMemoryObjectName(const std::string& plainName)
{
    const std::string folder = RuntimeFolder();
    if (folder.empty()) return {};
    // FNV-1a: the same value in every build, for peers built apart.
    std::uint64_t hash = 14695981039346656037ull;
    // XOR comes before the multiplication, as FNV-1a requires, and the product wraps modulo 2^64.
    // Reading the characters as unsigned keeps bytes above 0x7F from being sign-extended.
    for (const unsigned char c : folder) hash = (hash ^ c) * 1099511628211ull;
    // Sixteen hex digits and the terminator.
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
    return "/Orvane-" + plainName + "-" + std::to_string(getuid()) + "-" + hex;
}

namespace {

// The POSIX name of a mapping name; empty (with the last error set) when it cannot be one.
std::string ObjectName(LPCWSTR name, std::string& plainName)
{
    std::wstring wide = name;
    // Each prefix is tried once, in this order. "Local\Global\x" becomes "x", while
    // "Global\Local\x" becomes "Local\x" and is refused below for its backslash.
    for (const wchar_t* prefix : {L"Local\\", L"Global\\"})
        if (wide.compare(0, std::wcslen(prefix), prefix) == 0) wide.erase(0, std::wcslen(prefix));
    // The rest becomes part of a lock file name and of a POSIX object name, where a slash would
    // act as a path separator.
    if (wide.empty() || wide.find_first_of(L"/\\") != std::wstring::npos) {
        SetLastError(ERROR_INVALID_NAME);
        return {};
    }
    plainName = kywin32::ToUtf8(wide);
    const std::string object = kywin32::SharedMemoryObjectName(plainName);
    if (object.empty()) SetLastError(ERROR_ACCESS_DENIED);
    return object;
}

// Opens (or with `create`, creates) a named section under the guard lock.
HANDLE OpenSection(LPCWSTR name, bool create, std::size_t size, bool writable)
{
    std::string plain;
    const std::string objectName = ObjectName(name, plain);
    if (objectName.empty()) return nullptr;
    const std::string runtime = kywin32::RuntimeFolder();
    if (runtime.empty()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    const std::string lockBase = runtime + "/shm-" + plain;
    const int guard = ::open((lockBase + ".guard").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    const int users = ::open((lockBase + ".users").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    // Closing the descriptors also drops their locks. Callers compute `error` from errno in the
    // argument, before these closes can change it.
    auto fail = [&](DWORD error) -> HANDLE {
        if (users >= 0) ::close(users);
        if (guard >= 0) ::close(guard);
        SetLastError(error);
        return nullptr;
    };
    if (guard < 0 || users < 0) return fail(kywin32::detail::ErrorFromErrno(errno));
    // The guard stays held until our shared lock is in place; otherwise a departing last user
    // could unlink the object we are about to open.
    LockFd(guard, LOCK_EX);
    // Nobody holds the users' lock: an object still there was left by users that died; a start sees zeros.
    if (flock(users, LOCK_EX | LOCK_NB) == 0) shm_unlink(objectName.c_str());
    const int mode = writable ? O_RDWR : O_RDONLY;
    bool created = false;
    int fd = -1;
    if (create) {
        // O_EXCL tells the creator from a process that joins an existing object. The creator opens
        // for writing even for a read-only mapping, because ftruncate needs it.
        fd = shm_open(objectName.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            created = true;
            if (ftruncate(fd, static_cast<off_t>(size)) != 0) {
                // Saved first, since the cleanup calls may overwrite errno.
                const int error = errno;
                ::close(fd);
                shm_unlink(objectName.c_str());
                return fail(error == ENOSPC ? ERROR_DISK_FULL : ERROR_NOT_ENOUGH_MEMORY);
            }
        } else if (errno != EEXIST) {
            return fail(kywin32::detail::ErrorFromErrno(errno));
        }
    }
    // Reached when opening, or when the object already existed. An existing object keeps its size,
    // and the `size` argument is ignored.
    if (fd < 0) fd = shm_open(objectName.c_str(), mode | O_CLOEXEC, 0600);
    if (fd < 0) return fail(errno == ENOENT ? ERROR_FILE_NOT_FOUND : kywin32::detail::ErrorFromErrno(errno));
    struct stat st {};
    // An object planted by another user, or readable by others, is not ours to share.
    if (fstat(fd, &st) != 0 || st.st_uid != geteuid() || (st.st_mode & 077)) {
        ::close(fd);
        return fail(ERROR_ACCESS_DENIED);
    }
    // Replaces the exclusive lock if we got it above. Only after this may the guard go, as we now
    // count as a user.
    LockFd(users, LOCK_SH);
    ::close(guard);
    auto section =
        std::make_shared<Section>(fd, static_cast<std::size_t>(st.st_size), writable, objectName, lockBase, users);
    HANDLE handle = kywin32::detail::MakeHandle(std::make_unique<Mapping>(std::move(section)));
    // A valid handle together with ERROR_ALREADY_EXISTS tells a creating caller that it joined an
    // existing object.
    SetLastError(created || !create ? ERROR_SUCCESS : ERROR_ALREADY_EXISTS);
    return handle;
}

}  // namespace

// Supports memory-backed mappings alone: `file` must be INVALID_HANDLE_VALUE.
HANDLE CreateFileMappingW(HANDLE file, LPSECURITY_ATTRIBUTES, DWORD protect, DWORD maximumSizeHigh,
                          DWORD maximumSizeLow, LPCWSTR name)
{
    if (file != INVALID_HANDLE_VALUE) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // High 1 and low 0 give 4294967296 bytes, which takes a 64-bit size_t.
    const std::size_t size = (static_cast<std::size_t>(maximumSizeHigh) << 32) | maximumSizeLow;
    // The page protection sits in the low byte; higher flag bits are dropped.
    const DWORD page = protect & 0xFF;
    if (size == 0 || (page != PAGE_READONLY && page != PAGE_READWRITE && page != PAGE_WRITECOPY)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const bool writable = page != PAGE_READONLY;
    if (!name || !*name) {
        // An unnamed object needs no cleanup: the kernel frees it with its last descriptor and
        // mapping.
        const int fd = memfd_create("Orvane-mapping", MFD_CLOEXEC);
        if (fd < 0 || ftruncate(fd, static_cast<off_t>(size)) != 0) {
            if (fd >= 0) ::close(fd);
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return nullptr;
        }
        auto section = std::make_shared<Section>(fd, size, writable, std::string(), std::string(), -1);
        SetLastError(ERROR_SUCCESS);
        return kywin32::detail::MakeHandle(std::make_unique<Mapping>(std::move(section)));
    }
    return OpenSection(name, true, size, writable);
}

HANDLE OpenFileMappingW(DWORD desiredAccess, BOOL, LPCWSTR name)
{
    if (!name || !*name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // A copy-on-write request also opens the section as writable.
    return OpenSection(name, false, 0, (desiredAccess & (FILE_MAP_WRITE | FILE_MAP_COPY)) != 0);
}

LPVOID MapViewOfFile(HANDLE mapping, DWORD desiredAccess, DWORD offsetHigh, DWORD offsetLow, SIZE_T length)
{
    auto* object = kywin32::detail::ObjectOf<Mapping>(mapping);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    const std::shared_ptr<Section> section = object->section;
    const std::size_t offset = (static_cast<std::size_t>(offsetHigh) << 32) | offsetLow;
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    if (offset % info.dwAllocationGranularity) {
        SetLastError(ERROR_MAPPED_ALIGNMENT);
        return nullptr;
    }
    const bool write = (desiredAccess & FILE_MAP_WRITE) != 0;
    // Write access wins when both bits are set, so such a view is shared, not private.
    const bool copy = (desiredAccess & FILE_MAP_COPY) != 0 && !write;
    if (write && !section->Writable()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    // The real size, not the one asked for at creation, bounds the view.
    struct stat st {};
    const std::size_t real = fstat(section->Fd(), &st) == 0 ? static_cast<std::size_t>(st.st_size) : section->Size();
    // The offset is tested first so that the subtraction cannot wrap. With a real size of 131072
    // and offset 65536, a length of 70000 is refused, while length 0 maps the remaining 65536
    // bytes.
    if (offset >= real || (length && length > real - offset)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const std::size_t size = length ? length : real - offset;
    // MAP_PRIVATE keeps writes to a copy view out of the shared object.
    void* address = mmap(nullptr, size, write || copy ? PROT_READ | PROT_WRITE : PROT_READ,
                         copy ? MAP_PRIVATE : MAP_SHARED, section->Fd(), static_cast<off_t>(offset));
    if (address == MAP_FAILED) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    std::lock_guard lock(viewsMutex);
    Views()[address] = View{size, section};
    return address;
}

BOOL UnmapViewOfFile(LPCVOID baseAddress)
{
    // Declared outside the locked block, so a last reference to the section is dropped after the
    // mutex is free and the view is unmapped; its destructor may wait for a file lock.
    View view;
    {
        std::lock_guard lock(viewsMutex);
        // Only the exact address MapViewOfFile returned is found, not one inside the view.
        auto it = Views().find(baseAddress);
        if (it == Views().end()) {
            SetLastError(ERROR_INVALID_ADDRESS);
            return FALSE;
        }
        view = std::move(it->second);
        // Erased before munmap: once unmapped, the address may be handed to another thread's new
        // view, whose record must not be lost.
        Views().erase(it);
    }
    munmap(const_cast<void*>(baseAddress), view.length);
    return TRUE;
}
