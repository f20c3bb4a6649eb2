#include "kywin32/VirtualMemory.h"

#include <sys/mman.h>

#include <cstdint>
#include <map>
#include <mutex>

#include "kywin32/WinError.h"

namespace {

constexpr std::size_t kLargePage = std::size_t(2) << 20;

// Sizes of live allocations: release frees a whole one by its address alone.
struct Allocations {
    std::mutex mutex;
    std::map<void*, std::size_t> sizes;
};

Allocations& allocations()
{
    static Allocations a;
    return a;
}

void* mapAligned(std::size_t size, std::size_t alignment)
{
    std::size_t const padded = size + alignment;
    void* const raw = mmap(nullptr, padded, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) return nullptr;
    auto const start = reinterpret_cast<std::uintptr_t>(raw);
    std::uintptr_t const aligned = (start + alignment - 1) & ~(std::uintptr_t(alignment) - 1);
    if (aligned > start) munmap(raw, aligned - start);
    std::uintptr_t const end = aligned + size;
    if (start + padded > end) munmap(reinterpret_cast<void*>(end), start + padded - end);
    return reinterpret_cast<void*>(aligned);
}

}  // namespace

LPVOID VirtualAlloc(LPVOID address, SIZE_T size, DWORD allocationType, DWORD protect)
{
    DWORD const commit = MEM_COMMIT | MEM_RESERVE;
    if (address || size == 0 || (allocationType & ~DWORD(MEM_LARGE_PAGES)) != commit || protect != PAGE_READWRITE) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::size_t const page = 4096;
    std::size_t const bytes = (size + page - 1) & ~(page - 1);
    bool const large = (allocationType & MEM_LARGE_PAGES) != 0;
    void* const p = large ? mapAligned(bytes, kLargePage)
                          : mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (!p || p == MAP_FAILED) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    // A hint: where the kernel has no huge page to give, small ones serve.
    if (large) madvise(p, bytes, MADV_HUGEPAGE);
    Allocations& a = allocations();
    std::lock_guard<std::mutex> lock(a.mutex);
    a.sizes[p] = bytes;
    return p;
}

BOOL VirtualFree(LPVOID address, SIZE_T size, DWORD freeType)
{
    if (freeType != MEM_RELEASE || size != 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::size_t bytes = 0;
    {
        Allocations& a = allocations();
        std::lock_guard<std::mutex> lock(a.mutex);
        auto const it = a.sizes.find(address);
        if (it == a.sizes.end()) {
            SetLastError(ERROR_INVALID_ADDRESS);
            return FALSE;
        }
        bytes = it->second;
        a.sizes.erase(it);
    }
    munmap(address, bytes);
    return TRUE;
}

SIZE_T GetLargePageMinimum()
{
    return kLargePage;
}
