// Archive forms of the curve and surface classes: written by the 3dm archive code.
#include "opennurbs_geometry.h"

#define ON_GEOMETRY_ARCHIVE_PENDING(cls)     \
    bool cls::Write(ON_BinaryArchive&) const \
    {                                        \
        return false;                        \
    }                                        \
    bool cls::Read(ON_BinaryArchive&)        \
    {                                        \
        return false;                        \
    }
