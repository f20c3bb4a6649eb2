// The drawer's side of a pick pass: what it tells the pick operation before it draws a batch of primitives.
#include "kyrender/KyvModelDrawer.h"

#include "kymodel/KymInstance.h"
#include "kymodel/KymShape.h"
#include "kyrender/KycPickFilter.h"
#include "kyrender/KyvPickOperation.h"

namespace Ky {

const KycPickFilter* KyvModelDrawer::GetPickFilter() const
{
    if (!m_pPickOperation) return nullptr;
    // A pass begun without a filter picks what a default filter picks.
    static const KycPickFilter defaults;
    const KycPickFilter* filter = m_pPickOperation->GetFilter();
    return filter ? filter : &defaults;
}

bool KyvModelDrawer::PickShape(boost::intrusive_ptr<KymShape> shape, unsigned primitive, unsigned count,
                               unsigned offset)
{
    return m_pPickOperation->PickShape(std::move(shape), static_cast<KyvPickOperation::Primitive>(primitive), count,
                                       this, offset);
}

bool KyvModelDrawer::IsGLSelectPick() const
{
    return m_pPickOperation && m_pPickOperation->IsGLSelect();
}

void KyvModelDrawer::PickInstance(boost::intrusive_ptr<KymInstance> instance, bool push)
{
    if (push)
        m_pPickOperation->PushInstance(std::move(instance));
    else
        m_pPickOperation->PopInstance(std::move(instance));
}

}  // namespace Ky
