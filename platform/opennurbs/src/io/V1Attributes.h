#pragma once
// The attribute chunks that follow a version-1 object's data: its attributes, its own material and the references
// to its layer, which are settled once every layer of the file is known.
#include <string>
#include <vector>

#include "opennurbs.h"

// A layer reference (empty name) or a hidden or locked object's real layer, named.
struct ON_V1LayerEvent {
    int index = 0;
    std::string name;
    bool hide = false;
};

struct ON_V1Attributes {
    ON_3dmObjectAttributes attributes;
    bool has_material = false;  // a colour, transparency, texture, bump map or render material name of its own
    ON_Material material;
    std::vector<ON_V1LayerEvent> layer_events;  // in file order
    bool text_dot = false;
    bool arrow = false;
    ON_3dVector arrow_head;  // from the point
};

// Reads attribute chunks up to the chunk of `stop` (not entered), or to the end mark when `stop` is 0.
bool ON_ReadV1Attributes(ON_BinaryArchive& archive, unsigned int stop, ON_V1Attributes& out);

// A layer name of the file with its layer's index, as a hidden or locked object names its real layer.
struct ON_V1LayerName {
    int index = -1;
    std::string name;
};

// The object's layer from its events: a real layer named by the first hidden or locked mark overrides the layer
// references (until a second such mark); an index that is not one of `layer_count` layers becomes layer 0.
void ON_ResolveV1Layer(const std::vector<ON_V1LayerEvent>& events, const std::vector<ON_V1LayerName>& names,
                       int layer_count, ON_3dmObjectAttributes& attributes);
