#pragma once
// KyUI::ListenerGuard: keeps a list of listeners steady while it is being notified. Listeners are held by
// std::shared_ptr in the order of addition and removed by raw pointer; additions and removals made while a
// notification runs are queued in its guard and applied when the guard ends, additions first. A notification
// started from inside another one (a listener that causes it) runs under the outer guard, so the list does not
// change until the outermost loop is over.
//
// The owner keeps the list and a weak reference to the guard in force:
//     std::vector<std::shared_ptr<EventListener>> m_listeners;
//     std::weak_ptr<ListenerGuard<EventListener>> m_guard;
//     ListenerGuard<EventListener>::Notify(m_listeners, m_guard, [&](EventListener& l) { l.OnSomething(); });
#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace KyUI {

template <class Listener>
class ListenerGuard {
public:
    using List = std::vector<std::shared_ptr<Listener>>;
    using Current = std::weak_ptr<ListenerGuard>;

    ListenerGuard(List& listeners, Current& current) : m_listeners(listeners), m_current(current) {}
    ~ListenerGuard()
    {
        // `m_current` no longer locks, so these act on the list itself.
        for (std::shared_ptr<Listener>& listener : m_added) Add(m_listeners, m_current, std::move(listener));
        for (const Listener* listener : m_removed) Remove(m_listeners, m_current, listener);
    }
    ListenerGuard(const ListenerGuard&) = delete;
    ListenerGuard& operator=(const ListenerGuard&) = delete;

    // True while a notification of the list runs.
    static bool Notifying(const Current& current) { return !current.expired(); }

    // Calls `call(listener)` once for every entry that the list holds when the loop starts, in order, each kept
    // alive by its own reference during its call. An exception from a call ends the loop; the guard still ends
    // (when it is the outermost) and applies what was queued.
    template <class Call>
    static void Notify(List& listeners, Current& current, Call&& call)
    {
        std::shared_ptr<ListenerGuard> guard = current.lock();
        if (!guard) {
            guard = std::make_shared<ListenerGuard>(listeners, current);
            current = guard;
        }
        // While any guard lives the list is not changed, so its entries stay where they are.
        const std::size_t count = listeners.size();
        for (std::size_t i = 0; i < count; ++i) {
            const std::shared_ptr<Listener> listener = listeners[i];
            call(*listener);
        }
    }

    // Appends the listener, or queues it while a notification runs. A listener may be added more than once; a
    // null one is not added.
    static void Add(List& listeners, Current& current, std::shared_ptr<Listener> listener)
    {
        if (!listener) return;
        if (const std::shared_ptr<ListenerGuard> guard = current.lock())
            guard->m_added.push_back(std::move(listener));
        else
            listeners.push_back(std::move(listener));
    }

    // Erases the first entry holding the listener (the others keep their order; an absent one changes
    // nothing), or queues the removal while a notification runs.
    static void Remove(List& listeners, Current& current, const Listener* listener)
    {
        if (const std::shared_ptr<ListenerGuard> guard = current.lock()) {
            guard->m_removed.push_back(listener);
            return;
        }
        const auto found =
            std::find_if(listeners.begin(), listeners.end(),
                         [listener](const std::shared_ptr<Listener>& entry) { return entry.get() == listener; });
        if (found != listeners.end()) listeners.erase(found);
    }

private:
    List& m_listeners;
    Current& m_current;
    List m_added;
    std::vector<const Listener*> m_removed;
};

}  // namespace KyUI
