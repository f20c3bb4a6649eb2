#include "KernelObject.h"

#include <mutex>
#include <unordered_map>

#include "kywin32/Handle.h"
#include "kywin32/WinError.h"

namespace kywin32::detail {
namespace {

struct Table {
    std::mutex mutex;
    std::unordered_map<HANDLE, std::unique_ptr<KernelObject>> objects;
    static Table& Get()
    {
        static Table* table = new Table;  // handles may be closed from static destructors
        return *table;
    }
};

}  // namespace

HANDLE MakeHandle(std::unique_ptr<KernelObject> object)
{
    HANDLE handle = object.get();
    Table& table = Table::Get();
    std::lock_guard lock(table.mutex);
    table.objects.emplace(handle, std::move(object));
    return handle;
}

KernelObject* LookupHandle(HANDLE handle)
{
    Table& table = Table::Get();
    std::lock_guard lock(table.mutex);
    auto it = table.objects.find(handle);
    return it == table.objects.end() ? nullptr : it->second.get();
}

bool DestroyHandle(HANDLE handle)
{
    std::unique_ptr<KernelObject> object;
    {
        Table& table = Table::Get();
        std::lock_guard lock(table.mutex);
        auto it = table.objects.find(handle);
        if (it == table.objects.end()) return false;
        object = std::move(it->second);
        table.objects.erase(it);
    }
    return true;  // the object is destroyed outside the lock
}

}  // namespace kywin32::detail

BOOL CloseHandle(HANDLE object)
{
    if (!kywin32::detail::DestroyHandle(object)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}
