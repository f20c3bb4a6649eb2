#pragma once
// Meshes and boundary representations.
#include "opennurbs_brep.h"
#include "opennurbs_mesh.h"
