/*
 * Passes the caller's vector on and returns the helper's result unchanged.
 */
#include "kyui/CollectViews.h"

#include "kyrender/WindowsHelpers.h"

namespace KyUI {

bool CollectViews(std::vector<Ky::KyvView*>& views)
{
    return Ky::GetAllKyViews(views);
}

}  // namespace KyUI
