#pragma once
// The id, index and name that version-6 and newer files store at the start of a table component's data.
#include "opennurbs.h"

namespace on_io {

struct ComponentAttributes {
    ON_UUID id = ON_nil_uuid;
    ON_UUID parent_id = ON_nil_uuid;
    int index = ON_UNSET_INT_INDEX;
    ON_wString name;
    bool has_id = false;
    bool has_index = false;
};

// The bit-mask block inside an anonymous chunk (materials, hatch patterns, bitmaps).
bool ReadModelComponentBlock(ON_BinaryArchive& ar, ComponentAttributes& attributes);

// The model-attributes chunk with one status byte per group (instance definitions, linetypes, text and dimension
// styles).
bool ReadModelAttributesChunk(ON_BinaryArchive& ar, ComponentAttributes& attributes);

}  // namespace on_io
