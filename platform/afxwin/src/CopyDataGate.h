#pragma once
// Other programs' messages for a frame that is not ready for them yet: while the gate is held, each message's
// task waits here, and once it is released the waiting tasks run in the order they arrived. The sender's wait
// (its own timeout) goes on meanwhile. UI thread only.
#include <deque>
#include <functional>

class KyCopyDataGate {
public:
    void Hold() { m_bHeld = true; }
    // Posts the waiting tasks to the event loop, oldest first.
    void Release();
    // Runs `task` now, or keeps it while the gate is held.
    void Run(std::function<void()> task);

private:
    bool m_bHeld = false;
    std::deque<std::function<void()>> m_waiting;
};
