#include "kywin32/Synch.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "KernelObject.h"
#include "kywin32/WinError.h"

namespace {

struct EventState {
    std::mutex mutex;
    std::condition_variable changed;
    bool manualReset = false;
    bool signalled = false;
};

// The states by handle, so that a wait holds its event's state even when the handle is closed meanwhile.
struct EventTable {
    std::mutex mutex;
    std::unordered_map<HANDLE, std::weak_ptr<EventState>> states;
    static EventTable& Get()
    {
        static EventTable* table = new EventTable;  // events may be closed from static destructors
        return *table;
    }
};

class Event : public kywin32::detail::KernelObject {
public:
    explicit Event(std::shared_ptr<EventState> state) : m_state(std::move(state)) {}
    ~Event() override
    {
        EventTable& table = EventTable::Get();
        std::lock_guard lock(table.mutex);
        table.states.erase(this);  // the handle is the object's address
    }

private:
    std::shared_ptr<EventState> m_state;
};

std::shared_ptr<EventState> StateOf(HANDLE handle)
{
    EventTable& table = EventTable::Get();
    std::lock_guard lock(table.mutex);
    auto it = table.states.find(handle);
    std::shared_ptr<EventState> state = it == table.states.end() ? nullptr : it->second.lock();
    if (!state) SetLastError(ERROR_INVALID_HANDLE);
    return state;
}

}  // namespace

HANDLE CreateEventW(LPSECURITY_ATTRIBUTES, BOOL manualReset, BOOL initialState, LPCWSTR name)
{
    if (name) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return nullptr;
    }
    auto state = std::make_shared<EventState>();
    state->manualReset = manualReset != FALSE;
    state->signalled = initialState != FALSE;
    EventTable& table = EventTable::Get();
    std::lock_guard lock(table.mutex);  // registered before any other thread can know the handle
    HANDLE handle = kywin32::detail::MakeHandle(std::make_unique<Event>(state));
    table.states.emplace(handle, state);
    return handle;
}

BOOL SetEvent(HANDLE event)
{
    auto state = StateOf(event);
    if (!state) return FALSE;
    {
        std::lock_guard lock(state->mutex);
        state->signalled = true;
    }
    if (state->manualReset)
        state->changed.notify_all();
    else
        state->changed.notify_one();
    return TRUE;
}

BOOL ResetEvent(HANDLE event)
{
    auto state = StateOf(event);
    if (!state) return FALSE;
    std::lock_guard lock(state->mutex);
    state->signalled = false;
    return TRUE;
}

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds)
{
    auto state = StateOf(handle);
    if (!state) return WAIT_FAILED;
    std::unique_lock lock(state->mutex);
    auto signalled = [&] { return state->signalled; };
    if (milliseconds == INFINITE)
        state->changed.wait(lock, signalled);
    else if (!state->changed.wait_for(lock, std::chrono::milliseconds(milliseconds), signalled))
        return WAIT_TIMEOUT;
    if (!state->manualReset) state->signalled = false;
    return WAIT_OBJECT_0;
}
