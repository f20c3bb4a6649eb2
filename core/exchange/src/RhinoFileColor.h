#pragma once
#include <opennurbs.h>

namespace Ky::detail {

// The model keeps opacity in the alpha byte, the file transparency: the one turned into the other, both ways.
inline ON_Color FileColor(ON_Color c)
{
    c.SetAlpha(255 - c.Alpha());
    return c;
}

}  // namespace Ky::detail
