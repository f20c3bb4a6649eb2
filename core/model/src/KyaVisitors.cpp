/*
 * Two visitors gather data while a model tree is walked: points for a bounding box, and bodies
 * with the path of instances leading to them. Each keeps a stack that Visit grows on the way down
 * and Leave shrinks on the way up, so the walk must pair the two calls. Class tests follow the MFC
 * runtime class chain.
 */
#include "kymodel/KyaVisitors.h"

#include "kyfoundation/ParallelPolicy.h"
#include "kymodel/KymInstance.h"
#include "kymodel/KymShape.h"

namespace Ky {

bool IsKindOfModelClass(const KymObject& object, const CRuntimeClass* pClass)
{
    for (const CRuntimeClass* p = object.GetRuntimeClass(); p; p = p->GetBaseClass()) {
        if (p == pClass) return true;
        // The match is tested before this stop, so KymObject itself can match but a class above it
        // never does.
        if (p == RUNTIME_CLASS(KymObject)) break;
    }
    return false;
}

namespace {

const ON_Xform* PlacementOf(const KymObject& object)
{
    if (!IsKindOfModelClass(object, RUNTIME_CLASS(KymInstance))) return nullptr;
    const auto& xform = static_cast<const KymInstance&>(object).GetTransform();
    return xform ? &*xform : nullptr;
}

}  // namespace

bool KyaBoundingPointsCollectVisitor::Visit(boost::intrusive_ptr<KymObject> object)
{
    if (PlacementOf(*object))
        m_pointStack.emplace_back();
    else if (IsKindOfModelClass(*object, RUNTIME_CLASS(KymShape)))
        static_cast<const KymShape&>(*object).CollectBoundingPoints(m_pointStack.back());
    return true;
}

// Below this many points a team costs more than the transform it shares (a copy-shaped loop: the copy loop of
// bench_parallel_policy beside busy threads).
constexpr std::size_t kParallelTransformPoints = 32768;

// Nested placements apply from the inside out: a point at x = 1 under an inner shift of 2 and an
// outer shift of 10 becomes 3, then 13. A base level must lie below the first placement.
void KyaBoundingPointsCollectVisitor::Leave(boost::intrusive_ptr<KymObject> object)
{
    const ON_Xform* pXform = PlacementOf(*object);
    if (!pXform) return;
    auto& top = m_pointStack.back();
    const long n = static_cast<long>(top.size());
#pragma omp parallel for schedule(static) if (Parallel::Worth(top.size(), kParallelTransformPoints))
    for (long i = 0; i < n; ++i) top[i].Transform(*pXform);
    auto& below = m_pointStack[m_pointStack.size() - 2];
    below.insert(below.end(), top.begin(), top.end());
    m_pointStack.pop_back();
}

bool KyaBodyCollectVisitor::Visit(boost::intrusive_ptr<KymObject> object)
{
    if (IsKindOfModelClass(*object, RUNTIME_CLASS(KymInstance))) {
        auto* instance = static_cast<KymInstance*>(object.get());
        if (m_visibleOnly && !instance->IsVisible()) return false;
        m_path.emplace_back(instance);
        return true;
    }
    if (IsKindOfModelClass(*object, RUNTIME_CLASS(KymBody))) {
        if (m_result) m_result->emplace_back(static_cast<KymBody*>(object.get()), m_path);
        return false;
    }
    return true;
}

void KyaBodyCollectVisitor::Leave(boost::intrusive_ptr<KymObject> object)
{
    // Only an instance on top of the path is popped, so a hidden one, which was never pushed,
    // leaves the path intact.
    if (!m_path.empty() && m_path.back().get() == object.get()) m_path.pop_back();
}

}  // namespace Ky
