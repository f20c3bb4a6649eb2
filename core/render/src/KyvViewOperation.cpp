#include "kyrender/KyvViewOperation.h"

#include "kyrender/KyvView.h"

namespace Ky {

bool KyvViewOperationFit::OnExecute(KyvView* view)
{
    if (!view) return false;
    view->Fit(true, 0.03, boost::none);
    return true;
}

bool KyvViewOperationChangeViewDirection::OnExecute(KyvView* view)
{
    if (!view) return false;
    // The view's answer is not passed on: a refused direction still counts as executed.
    view->ChangeViewDirection(m_direction);
    return true;
}

bool KyvViewOperationChangePerseMode::OnExecute(KyvView* view)
{
    if (!view) return false;
    view->SetPerspectiveMode(!view->IsPerspectiveMode(), true);
    return true;
}

bool KyvViewOperationChangePerseMode::OnIsRunning(const KyvView* view) const
{
    return view && view->IsPerspectiveMode();
}

}  // namespace Ky
