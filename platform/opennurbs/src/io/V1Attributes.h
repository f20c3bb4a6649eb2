#pragma once
// The attribute chunks that follow a version-1 object's data: its attributes and its own material.

#include "opennurbs.h"

struct ON_V1Attributes {
    ON_3dmObjectAttributes attributes;
    bool has_material = false;  // a colour, transparency, texture, bump map or render material name of its own
    ON_Material material;
    bool text_dot = false;
    bool arrow = false;
    ON_3dVector arrow_head;  // from the point
};

// Reads attribute chunks up to the chunk of `stop` (not entered), or to the end mark when `stop` is 0.
bool ON_ReadV1Attributes(ON_BinaryArchive& archive, unsigned int stop, ON_V1Attributes& out);
