// The listener guard of the voxel and segment dialogs: additions and removals made by listeners during a
// notification wait for its end, a listener added twice is heard twice, and a nested notification leaves the
// outer one guarded until its loop is over.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "kyui/ListenerGuard.h"

// Named, not anonymous: the test folder compiles in unity batches.
namespace listener_guard_test {

struct Probe;
using Guard = KyUI::ListenerGuard<Probe>;

// What a probe does the first time it hears a notification.
using Action = std::function<void(struct Owner&, Probe&)>;

struct Probe {
    std::string name;
    Action onFirst;
};

struct Owner {
    std::vector<std::shared_ptr<Probe>> listeners;
    std::weak_ptr<Guard> guard;
    std::string log;
    int depth = 0;

    // Each call is logged by name, with one "'" per level of nesting.
    void Notify()
    {
        ++depth;
        struct Leave {
            int& depth;
            ~Leave() { --depth; }
        } leave{depth};
        Guard::Notify(listeners, guard, [this](Probe& probe) {
            log += (log.empty() ? "" : " ") + probe.name + std::string(static_cast<size_t>(depth - 1), '\'');
            if (probe.onFirst) {
                const Action action = std::move(probe.onFirst);
                probe.onFirst = nullptr;
                action(*this, probe);
            }
        });
    }
    std::shared_ptr<Probe> Make(const std::string& name)
    {
        auto probe = std::make_shared<Probe>();
        probe->name = name;
        return probe;
    }
    void Add(std::shared_ptr<Probe> probe) { Guard::Add(listeners, guard, std::move(probe)); }
    void Remove(const Probe* probe) { Guard::Remove(listeners, guard, probe); }
    const Probe* Find(const std::string& name) const
    {
        for (const auto& l : listeners)
            if (l->name == name) return l.get();
        return nullptr;
    }
    std::string Names() const
    {
        std::string names;
        for (const auto& l : listeners) names += (names.empty() ? "" : " ") + l->name;
        return names;
    }
};

Action AddNew(const std::string& name)
{
    return [name](Owner& owner, Probe&) { owner.Add(owner.Make(name)); };
}
Action RemoveSelf()
{
    return [](Owner& owner, Probe& self) { owner.Remove(&self); };
}
Action RemoveOther(const std::string& name)
{
    return [name](Owner& owner, Probe&) { owner.Remove(owner.Find(name)); };
}
Action Then(Action first, Action second)
{
    return [first, second](Owner& owner, Probe& self) {
        first(owner, self);
        second(owner, self);
    };
}
Action Nested()
{
    return [](Owner& owner, Probe&) { owner.Notify(); };
}

TEST(ListenerGuard, ChangesDuringANotificationWaitForItsEnd)
{
    struct Case {
        const char* what;
        std::vector<std::string> initial;
        std::map<std::string, Action> actions;
        std::string first;   // calls of the first notification
        std::string after;   // the list after it
        std::string second;  // calls of the next one
    };
    const std::vector<Case> cases = {
        {"an addition", {"A", "B"}, {{"A", AddNew("C")}}, "A B", "A B C", "A B C"},
        {"a listener removing itself", {"A", "B", "C"}, {{"B", RemoveSelf()}}, "A B C", "A C", "A C"},
        {"a later listener removed", {"A", "B"}, {{"A", RemoveOther("B")}}, "A B", "A", "A"},
        {"an absent listener removed", {"A", "B"}, {{"A", RemoveOther("Z")}}, "A B", "A B", "A B"},
        {"added and removed in one notification",
         {"A", "B"},
         {{"A",
           [](Owner& owner, Probe&) {
               auto c = owner.Make("C");
               owner.Add(c);
               owner.Remove(c.get());
           }}},
         "A B",
         "A B",
         "A B"},
        {"additions applied in order before removals",
         {"A", "B"},
         {{"A", Then(AddNew("C"), RemoveSelf())}, {"B", AddNew("D")}},
         "A B",
         "B C D",
         "B C D"},
        // A causes a nested notification: B queues D and C removes itself during it, and A adds E after it.
        // Nothing reaches the list before the outer loop ends.
        {"a nested notification",
         {"A", "B", "C"},
         {{"A", Then(Nested(), AddNew("E"))}, {"B", AddNew("D")}, {"C", RemoveSelf()}},
         "A A' B' C' B C",
         "A B D E",
         "A B D E"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Owner owner;
        for (const std::string& name : c.initial) {
            auto probe = owner.Make(name);
            if (auto found = c.actions.find(name); found != c.actions.end()) probe->onFirst = found->second;
            owner.Add(probe);
        }
        owner.Notify();
        EXPECT_EQ(owner.log, c.first);
        EXPECT_FALSE(Guard::Notifying(owner.guard));
        EXPECT_EQ(owner.Names(), c.after);
        owner.log.clear();
        owner.Notify();
        EXPECT_EQ(owner.log, c.second);
    }
}

TEST(ListenerGuard, TheOuterGuardStaysInForceAfterANestedNotification)
{
    Owner owner;
    bool guardedAfterNested = false;
    size_t sizeAfterNested = 0;
    auto a = owner.Make("A");
    a->onFirst = [&](Owner& o, Probe&) {
        o.Notify();
        guardedAfterNested = Guard::Notifying(o.guard);
        o.Add(o.Make("C"));
        sizeAfterNested = o.listeners.size();
    };
    owner.Add(a);
    owner.Add(owner.Make("B"));
    owner.Notify();
    EXPECT_TRUE(guardedAfterNested);
    EXPECT_EQ(sizeAfterNested, 2u);
    EXPECT_EQ(owner.log, "A A' B' B");
    EXPECT_EQ(owner.Names(), "A B C");
}

TEST(ListenerGuard, AListenerAddedTwiceIsHeardTwiceAndRemovedOnceAtATime)
{
    Owner owner;
    auto a = owner.Make("A");
    owner.Add(a);
    owner.Add(owner.Make("B"));
    owner.Add(a);
    owner.Add(nullptr);
    owner.Notify();
    EXPECT_EQ(owner.log, "A B A");
    owner.Remove(a.get());
    EXPECT_EQ(owner.Names(), "B A");
    owner.Remove(a.get());
    owner.Remove(a.get());
    EXPECT_EQ(owner.Names(), "B");
}

TEST(ListenerGuard, AThrowingListenerEndsTheLoopAndTheQueuedChangesAreApplied)
{
    Owner owner;
    auto a = owner.Make("A");
    a->onFirst = AddNew("C");
    auto b = owner.Make("B");
    b->onFirst = Then(RemoveOther("A"), [](Owner&, Probe&) { throw std::runtime_error("listener failed"); });
    owner.Add(a);
    owner.Add(b);
    owner.Add(owner.Make("D"));
    EXPECT_THROW(owner.Notify(), std::runtime_error);
    EXPECT_EQ(owner.log, "A B");
    EXPECT_FALSE(Guard::Notifying(owner.guard));
    EXPECT_EQ(owner.Names(), "B D C");
}

}  // namespace listener_guard_test
