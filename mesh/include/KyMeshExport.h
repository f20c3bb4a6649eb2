#pragma once
// Symbols of Kyrandel_Mesh that other modules use.
#define KY_MESH_API __attribute__((visibility("default")))
