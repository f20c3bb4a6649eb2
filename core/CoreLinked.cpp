// Linked into every program and library that links Kyrandel_core: its reference keeps the library loaded where the
// linker drops the libraries whose symbols go unused (--as-needed), so that the hooks Kyrandel_core installs in the
// kernel (the image files, the view-drawing probe) are there wherever it is linked.
#include "kyrender/CoreModule.h"

namespace {

[[gnu::used]] HINSTANCE (*const kKeepKyrandelCoreLoaded)() = &Ky::GetKyrandelCoreInstanceHandle;

}  // namespace
