#pragma once
// MoveTarget: one instance that a move acts on, with the instances above it (outermost first, the instance itself
// left out), as a selection resolves it.
#include <kymodel/KymInstance.h>

#include <boost/intrusive_ptr.hpp>

#include <vector>

class BOMInstance;

struct MoveTarget {
    using Path = std::vector<boost::intrusive_ptr<Ky::KymInstance>>;

    // Not owned: the model keeps it alive. Null with an empty path stands for no target.
    BOMInstance* m_instance = nullptr;
    Path m_path;

    MoveTarget() = default;
    MoveTarget(BOMInstance* instance, Path path) : m_instance(instance), m_path(std::move(path)) {}

    bool IsValid() const { return m_instance != nullptr; }
    // Same instance and the same instances above it.
    bool operator==(const MoveTarget& other) const { return m_instance == other.m_instance && m_path == other.m_path; }
};
