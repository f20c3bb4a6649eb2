// The operations of model/ and brep/ that tessellate, installed when the library loads (kymodel/ModelHooks.h,
// kybrep/BrepHooks.h).
#include <kybrep/BrepHooks.h>
#include <kymodel/KymBody.h>
#include <kymodel/KymFace.h>
#include <kymodel/ModelHooks.h>

#include "kytessellation/KyaMeshBody.h"
#include "kytessellation/KyaMeshFace.h"

namespace Ky {
namespace {

boost::intrusive_ptr<KyaMesh> TessellateBody(KymBody& body, double distTole, double creaseAngle, double curveTole,
                                             KyaTessellateObserver* observer)
{
    boost::intrusive_ptr<KyaMeshBody> bodyMesh(new KyaMeshBody(&body, distTole, creaseAngle, curveTole));
    if (!bodyMesh->Tessellate(observer) || bodyMesh->IsEmpty()) return nullptr;
    return bodyMesh;
}

boost::intrusive_ptr<const KyaMesh> FaceMeshInBody(const KyaMesh& bodyMesh, const KymFace& face)
{
    if (!bodyMesh.IsKindOf(RUNTIME_CLASS(KyaMeshBody))) return nullptr;
    return static_cast<const KyaMeshBody&>(bodyMesh).GetTessellatedFace(&face);
}

bool LoopsDoNotCross(double tolerance, boost::intrusive_ptr<KymFace> face, std::shared_ptr<ON_NurbsSurface>* surfaceOut)
{
    // The face mesh holds the face by a plain pointer: face keeps it alive while it tessellates.
    boost::intrusive_ptr<KyaMeshFace> mesh(new KyaMeshFace(face, tolerance, 0.0, 8.0));
    return mesh->Tessellate(surfaceOut) != KyaMeshFace::LoopIntersected;
}

const bool kTessellationHooksInstalled = [] {
    BodyTessellationHook().Install(&TessellateBody);
    FaceMeshInBodyHook().Install(&FaceMeshInBody);
    LoopCrossingCheckHook().Install(&LoopsDoNotCross);
    return true;
}();

}  // namespace
}  // namespace Ky
