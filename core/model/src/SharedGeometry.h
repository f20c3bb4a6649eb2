#pragma once
// openNURBS geometry held by shared pointers: copied once per duplication, so that objects that
// shared one geometry share one copy.
#include <KyuDuplicateMap.h>

#include <memory>

namespace Ky {

// False when openNURBS gives no duplicate.
template <class T>
bool DuplicateSharedGeometry(const std::shared_ptr<T>& source, KyuDuplicateMap& map, std::shared_ptr<T>& copy)
{
    if (map.FindShared(source.get(), copy) && copy) return true;
    copy.reset(source->Duplicate());
    if (!copy) return false;
    map.InsertShared(source.get(), copy);
    return true;
}

}  // namespace Ky
