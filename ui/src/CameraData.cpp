/*
 * Stores projection mode, view angle, scale and model view matrix of a view in a BasicCamera and
 * applies them again; Apply ignores a null view, while CreateBasicCamera needs a valid one.
 */
#include "kyui/CameraData.h"

#include <kyrender/KyvView.h>

namespace KyUI {

void BasicCamera::Apply(Ky::KyvView* view) const
{
    if (!view) return;
    view->SetPerspectiveMode(bPerspective, false);
    view->ChangeViewDirection(matrix, dScale, dViewAngle);
}

std::shared_ptr<CameraData> CreateBasicCamera(const Ky::KyvView* view)
{
    auto camera = std::make_shared<BasicCamera>();
    camera->bPerspective = view->IsPerspectiveMode();
    camera->dViewAngle = view->GetViewAngle();
    camera->dScale = view->GetScale();
    camera->matrix = view->GetModelViewMatrix();
    return camera;
}

}  // namespace KyUI
