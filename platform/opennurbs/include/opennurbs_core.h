#pragma once
// Value types, object run time, materials, layers and attributes.
#include "kyguid.h"
#include "opennurbs_defines.h"
#include "opennurbs_point.h"
#include "opennurbs_array.h"
#include "opennurbs_string.h"
#include "opennurbs_interval.h"
#include "opennurbs_bounding_box.h"
#include "opennurbs_point_array.h"
#include "opennurbs_xform.h"
#include "opennurbs_matrix.h"
