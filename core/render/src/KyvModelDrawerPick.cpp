// The drawer's side of a pick pass: what it tells the pick operation before it draws a batch of primitives.
#include "kyrender/KyvModelDrawer.h"

#include "kyinteraction/KycPickFilter.h"
#include "kymodel/KymInstance.h"
#include "kymodel/KymShape.h"

namespace Ky {

// Until the pick operations exist no pass can run: m_pPickOperation stays null.
const KycPickFilter* KyvModelDrawer::GetPickFilter() const { return nullptr; }

bool KyvModelDrawer::PickShape(boost::intrusive_ptr<KymShape>, unsigned, unsigned, unsigned) { return false; }

bool KyvModelDrawer::IsGLSelectPick() const { return false; }

void KyvModelDrawer::PickInstance(boost::intrusive_ptr<KymInstance>, bool) {}

}  // namespace Ky
