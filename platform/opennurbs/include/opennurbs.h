#pragma once
// Our own implementation of the openNURBS interface the system calls.
#include "opennurbs_archive.h"   // binary archives, 3dm models
#include "opennurbs_core.h"      // value types, object run time, materials, layers, attributes
#include "opennurbs_geometry.h"  // curves, surfaces, Bezier pieces, curve and surface trees
#include "opennurbs_topology.h"  // B-reps and meshes
