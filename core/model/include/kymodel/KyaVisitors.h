#pragma once
#include <opennurbs.h>

#include <utility>
#include <vector>

#include "kymodel/KymBody.h"
#include "kymodel/KymInstance.h"
#include "kymodel/KymObject.h"

namespace Ky {

// Whether `object` is of class `pClass` or derived from it, among the model classes.
bool IsKindOfModelClass(const KymObject& object, const CRuntimeClass* pClass);

// Collects the bounding points of every shape, carried through the instances' transforms into
// the coordinates of the walk's starting object's parent.
class KyaBoundingPointsCollectVisitor : public KyaVisitor {
public:
    KyaBoundingPointsCollectVisitor() : m_pointStack(1) {}
    std::vector<ON_3fPoint>& GetPoints() { return m_pointStack.front(); }
    bool Visit(boost::intrusive_ptr<KymObject> object) override;
    void Leave(boost::intrusive_ptr<KymObject> object) override;

private:
    std::vector<std::vector<ON_3fPoint>> m_pointStack;
};

// Collects every visited object of class T, in visiting order.
template <class T>
class KyaElementCollectVisitor : public KyaVisitor {
public:
    bool Visit(boost::intrusive_ptr<KymObject> object) override
    {
        if (IsKindOfModelClass(*object, RUNTIME_CLASS(T))) m_elements.emplace_back(static_cast<T*>(object.get()));
        return true;
    }
    void Leave(boost::intrusive_ptr<KymObject>) override {}

    std::vector<boost::intrusive_ptr<T>> m_elements;
};

// Collects the bodies below the walk's start, each with the instances that lead to it (outermost first). With
// m_visibleOnly a hidden instance is not entered. The walk does not enter bodies.
class KyaBodyCollectVisitor : public KyaVisitor {
public:
    using InstancePath = std::vector<boost::intrusive_ptr<KymInstance>>;
    using Result = std::vector<std::pair<boost::intrusive_ptr<KymBody>, InstancePath>>;

    KyaBodyCollectVisitor(bool visibleOnly, Result* result, InstancePath path = {})
        : m_visibleOnly(visibleOnly), m_path(std::move(path)), m_result(result)
    {
    }

    bool Visit(boost::intrusive_ptr<KymObject> object) override;
    void Leave(boost::intrusive_ptr<KymObject> object) override;

    bool m_visibleOnly;
    InstancePath m_path;
    Result* m_result;
};

}  // namespace Ky
