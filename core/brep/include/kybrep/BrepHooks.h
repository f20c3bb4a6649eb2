#pragma once
// Checks of brep/ whose work lives in upper layers: tessellation/ installs the face tessellation that finds crossing
// trimming loops when the library loads; see kyfoundation/KyuHook.h.
#include <opennurbs.h>

#include <boost/intrusive_ptr.hpp>

#include <memory>

#include "kyfoundation/KyuHook.h"

namespace Ky {

class KymFace;

// Tessellates the face at tolerance; false only when its trimming loops cross. surfaceOut (may be null) receives
// the NURBS form of the face's surface.
using KyaLoopCrossingCheck = bool(double tolerance, boost::intrusive_ptr<KymFace> face,
                                  std::shared_ptr<ON_NurbsSurface>* surfaceOut);
KyuHook<KyaLoopCrossingCheck>& LoopCrossingCheckHook();

}  // namespace Ky
