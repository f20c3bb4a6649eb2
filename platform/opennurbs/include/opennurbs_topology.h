#pragma once
// Meshes and boundary representations.
#include "opennurbs_mesh.h"
#include "opennurbs_brep.h"
