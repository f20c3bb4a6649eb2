#pragma once
// What a computation below the views asks of a live 3D view: its client rectangle and its projector. The 3D views
// are one (kyrender/KyvView.h); the hidden-line entry for a live view takes it and needs no header of render.
#include "opennurbs.h"
#include "windows.h"

namespace Ky {

class KyuViewProjection {
public:
    // The client rectangle, in pixels.
    virtual RECT GetViewportRect() const = 0;
    // The model-view and projection transforms and the depth range for the client rectangle; false when the view
    // cannot give them.
    virtual bool GetViewProjector(ON_Xform& modelView, ON_Xform& projection, double& nearValue,
                                  double& farValue) const = 0;

protected:
    KyuViewProjection() = default;
    KyuViewProjection(const KyuViewProjection&) = default;
    KyuViewProjection& operator=(const KyuViewProjection&) = default;
    ~KyuViewProjection() = default;
};

}  // namespace Ky
