/*
 * Checks named shared memory of the Win32 layer, which is built on POSIX objects, within one
 * process and between processes. Tests fork a child that opens or creates a mapping by name, and
 * the parent judges it by its exit code and by what the block then holds. The last error after a
 * successful create tells a new block from an existing one, so it is read before any other call.
 * Together the tests fix how long a block lives, who may open it and how far a view may reach.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "kywin32/SharedMemoryName.h"
#include "windows.h"

namespace {

// Eight pages of 4096 bytes, so the zero checks cover more than the first page.
constexpr DWORD kSize = 32768;

// The process id keeps test runs at the same time apart. Tests build the name before they fork, so
// that the child uses the parent's name and not one with its own id.
std::wstring UniqueName(const char* what)
{
    return kywin32::FromUtf8(std::string(what) + std::to_string(getpid()));
}

bool AllZero(const char* bytes, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i)
        if (bytes[i]) return false;
    return true;
}

// A mapping of `name` that this call creates anew: its whole block reads as zeros.
void ExpectFreshZeroedMapping(const std::wstring& name)
{
    // INVALID_HANDLE_VALUE means that no file backs the mapping. A valid handle alone doesn't show
    // that the block is new; the last error does.
    HANDLE mapping = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, kSize, name.c_str());
    ASSERT_NE(mapping, nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    // A length of 0 maps the whole object.
    auto* view = static_cast<const char*>(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0));
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(AllZero(view, kSize));
    UnmapViewOfFile(view);
    CloseHandle(mapping);
}

}  // namespace

TEST(SharedMemory, NewMappingIsZeroFilledAndSharedBetweenProcesses)
{
    const std::wstring name = UniqueName("SharedMemory");
    HANDLE mapping = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, kSize, name.c_str());
    ASSERT_NE(mapping, nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    auto* view = static_cast<char*>(MapViewOfFile(mapping, FILE_MAP_READ | FILE_MAP_WRITE, 0, 0, 0));
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(AllZero(view, kSize));

    // The child inherits the parent's view, but it opens the name again, so that the lookup by
    // name is tested too.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        HANDLE other = OpenFileMappingW(FILE_MAP_WRITE, FALSE, name.c_str());
        auto* childView = other ? static_cast<char*>(MapViewOfFile(other, FILE_MAP_WRITE, 0, 0, 0)) : nullptr;
        // A failed check in the child wouldn't reach the parent's test result, so the child
        // reports by exit code. _exit also skips the exit handlers and buffered output copied from
        // the parent.
        if (!childView) _exit(1);
        std::strcpy(childView, "C:\\parts\\folder");
        UnmapViewOfFile(childView);
        CloseHandle(other);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // The parent's view was mapped before the child wrote, so seeing the text shows that both
    // share the same memory.
    EXPECT_STREQ(view, "C:\\parts\\folder");

    // A second mapping of the name in this process sees the same block and says it existed.
    HANDLE again = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, kSize, name.c_str());
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    auto* second = static_cast<const char*>(MapViewOfFile(again, FILE_MAP_READ, 0, 0, 0));
    ASSERT_NE(second, nullptr);
    EXPECT_STREQ(second, "C:\\parts\\folder");
    EXPECT_TRUE(UnmapViewOfFile(second));
    EXPECT_TRUE(CloseHandle(again));

    // The view outlives its handle; the object goes with its last user.
    EXPECT_TRUE(CloseHandle(mapping));
    EXPECT_STREQ(view, "C:\\parts\\folder");
    // This was the last use of the block in any process, so from here on the name must be gone:
    // opening it fails, and creating it gives a new block of zeros.
    EXPECT_TRUE(UnmapViewOfFile(view));
    EXPECT_EQ(OpenFileMappingW(FILE_MAP_READ, FALSE, name.c_str()), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    ExpectFreshZeroedMapping(name);
}

TEST(SharedMemory, AnObjectLeftByACrashedUserStartsAgainAtZero)
{
    const std::wstring name = UniqueName("Crashed");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        HANDLE mapping = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, kSize, name.c_str());
        auto* view = mapping ? static_cast<char*>(MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, 0)) : nullptr;
        if (!view) _exit(1);
        std::strcpy(view, "left behind");
        // The system drops the process's mappings and descriptors, but a POSIX shared memory
        // object keeps its name and content until it is unlinked.
        _exit(0);  // no CloseHandle: as if it crashed
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // Neither the text nor the "already exists" code may survive from the dead process.
    ExpectFreshZeroedMapping(name);
}

TEST(SharedMemory, ViewsAreBoundedByTheRealSize)
{
    const std::wstring name = UniqueName("Sized");
    HANDLE small = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4096, name.c_str());
    ASSERT_NE(small, nullptr);
    // Asking for more when it exists keeps the real size.
    HANDLE big = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 1 << 20, name.c_str());
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    // The block has 4096 bytes although this handle asked for 1048576, so a view of 8192 must be
    // refused and not be cut short or reach past the end.
    EXPECT_EQ(MapViewOfFile(big, FILE_MAP_READ, 0, 0, 8192), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    // A view must begin at a multiple of the allocation granularity, and 100 is none.
    EXPECT_EQ(MapViewOfFile(big, FILE_MAP_READ, 0, 100, 0), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MAPPED_ALIGNMENT));
    void* whole = MapViewOfFile(big, FILE_MAP_READ, 0, 0, 0);
    EXPECT_NE(whole, nullptr);
    UnmapViewOfFile(whole);
    HANDLE readOnly = OpenFileMappingW(FILE_MAP_READ, FALSE, name.c_str());
    ASSERT_NE(readOnly, nullptr);
    // The handle was opened for reading, which limits its views even though the block itself is
    // writable.
    EXPECT_EQ(MapViewOfFile(readOnly, FILE_MAP_WRITE, 0, 0, 0), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    for (HANDLE h : {readOnly, big, small}) EXPECT_TRUE(CloseHandle(h));
    // The loop has closed this handle already, so a second close must fail and be reported.
    EXPECT_FALSE(CloseHandle(small));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    // An ordinary address at which no view was ever mapped.
    EXPECT_FALSE(UnmapViewOfFile(&name));
}

TEST(SharedMemory, AnObjectOthersCouldReadIsRefused)
{
    const std::wstring name = UniqueName("Planted");
    const std::string object = kywin32::SharedMemoryObjectName(kywin32::ToUtf8(name));
    // O_EXCL makes the test fail if the object is there already, so the mode checked below is that
    // of this new object.
    const int fd = shm_open(object.c_str(), O_RDWR | O_CREAT | O_EXCL, 0644);
    ASSERT_GE(fd, 0);
    // The umask may have taken bits from the mode at creation: with 077, 0644 becomes 0600.
    // Setting it again makes the object readable for others in any case.
    fchmod(fd, 0644);
    ASSERT_EQ(ftruncate(fd, 4096), 0);
    close(fd);
    // Someone holds it in use, so it is not taken for a leftover.
    const std::string users = kywin32::RuntimeFolder() + "/shm-" + kywin32::ToUtf8(name) + ".users";
    const int lock = open(users.c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(lock, 0);
    // The shared lock marks the name as in use for as long as this descriptor stays open. It must
    // be held before the create call below.
    ASSERT_EQ(flock(lock, LOCK_SH), 0);
    EXPECT_EQ(CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4096, name.c_str()), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    close(lock);
    // No mapping was made that could remove the object, so the test unlinks it itself.
    shm_unlink(object.c_str());
}

TEST(SharedMemory, BadArgumentsAndSystemTexts)
{
    // Without a file to take the size from, a size of zero has no meaning.
    EXPECT_EQ(CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 0, L"Zero"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 16, L"a/b"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_NAME));
    HANDLE anonymous = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 16, nullptr);
    ASSERT_NE(anonymous, nullptr);
    CloseHandle(anonymous);

    wchar_t* text = nullptr;
    // With ALLOCATE_BUFFER the function allocates the text and stores its address, so the buffer
    // argument is the address of the pointer, cast to the expected type. The caller frees it with
    // LocalFree.
    ASSERT_GT(
        FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, ERROR_ACCESS_DENIED, 0x0409, reinterpret_cast<LPWSTR>(&text), 0, nullptr),
        0u);
    EXPECT_STREQ(text, L"Access is denied.\r\n");
    LocalFree(text);
    wchar_t buffer[64];
    // The language id 0x0411 asks for Japanese and overrides whatever UI language is set. System
    // texts end with a carriage return and a line feed.
    ASSERT_GT(FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, ERROR_FILE_NOT_FOUND, 0x0411, buffer, 64, nullptr),
              0u);
    EXPECT_STREQ(buffer, L"指定されたファイルが見つかりません。\r\n");
}

// Processes meet only under the same runtime folder: one under another folder gets its own zeroed block, and its
// closing leaves ours alive with what it holds.
TEST(SharedMemory, AnotherRuntimeFolderHasItsOwnBlockAndLeavesOursAlive)
{
    const std::wstring name = UniqueName("Apart");
    HANDLE ours = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, kSize, name.c_str());
    ASSERT_NE(ours, nullptr);
    auto* view = static_cast<char*>(MapViewOfFile(ours, FILE_MAP_WRITE, 0, 0, 0));
    ASSERT_NE(view, nullptr);
    std::strcpy(view, "ours");
    // A writable array, because mkdtemp replaces the X's in place.
    char folder[] = "/tmp/ky-runtime-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Set after the fork, so only the child's environment changes and the parent keeps its own
        // runtime folder.
        setenv("XDG_RUNTIME_DIR", folder, 1);
        HANDLE theirs = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, kSize, name.c_str());
        auto* seen = theirs ? static_cast<const char*>(MapViewOfFile(theirs, FILE_MAP_READ, 0, 0, 0)) : nullptr;
        // Our block holds "ours" by now, so reading all zeros shows that the child got a different
        // one under the same name.
        const bool apart = seen && AllZero(seen, kSize);
        if (seen) UnmapViewOfFile(seen);
        if (theirs) CloseHandle(theirs);
        _exit(apart ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the other folder saw our block";
    // Our block is still there for a second opener of ours.
    HANDLE again = OpenFileMappingW(FILE_MAP_READ, FALSE, name.c_str());
    ASSERT_NE(again, nullptr);
    auto* read = static_cast<const char*>(MapViewOfFile(again, FILE_MAP_READ, 0, 0, 0));
    ASSERT_NE(read, nullptr);
    EXPECT_STREQ(read, "ours");
    UnmapViewOfFile(read);
    CloseHandle(again);
    UnmapViewOfFile(view);
    CloseHandle(ours);
    std::filesystem::remove_all(folder);
}
