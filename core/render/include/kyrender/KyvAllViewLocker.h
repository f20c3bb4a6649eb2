#pragma once
// Ky::KyvAllViewLocker: locks the screen of every 3D view of every open document for its lifetime.
#include <vector>

namespace Ky {

class KyvView;

class KyvAllViewLocker {
public:
    KyvAllViewLocker();
    virtual ~KyvAllViewLocker();
    KyvAllViewLocker(const KyvAllViewLocker&) = delete;
    KyvAllViewLocker& operator=(const KyvAllViewLocker&) = delete;

    // Unlocks the locked views that still exist; a second call does nothing.
    void UnlockAll();
    const std::vector<KyvView*>& GetLockedViews() const { return m_views; }

private:
    std::vector<KyvView*> m_views;  // sorted by address
};

}  // namespace Ky
