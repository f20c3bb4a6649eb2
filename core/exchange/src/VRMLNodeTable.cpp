// The built-in node types of VRML97 (ISO/IEC 14772-1:1997, clause 6) with their events, fields, types and defaults,
// as one table. Defaults are written as VRML values (multiple strings separated by '|'); events have none.
#include <locale.h>
#include <wchar.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#include "kyexchange/VRMLImporter.h"

namespace Ky::VRMLImporterNS {

namespace {

// One row describes one event or field of one node type, and SetupVRMLDefalutNodes turns it into
// one InterfaceClass. Rows are gathered by the text in node, so rows of one type need not stand
// together. The struct is filled by position, and swapping type and name in a row would still
// compile because both are wide strings. The pointers refer to string literals, which live as long
// as the program, so nothing here is owned or freed.
struct NodeTableRow {
    // A misspelt name raises no error; it starts a further node type that holds just the misspelt
    // rows.
    const wchar_t* node;
    // Must agree with value: an event row carries null, a field or exposedField row carries text.
    // Nothing checks this, since DefaultValue looks at the text alone to decide whether there is a
    // default.
    InterfaceKind kind;
    // Picks the C++ type of the default in DefaultValue and is stored as text beside it. It has to
    // be spelled exactly as one of the names tested there, because an unmatched name is handled as
    // MFString. The scene converter also compares type text with MFNode to find the fields that
    // hold child nodes.
    const wchar_t* type;
    const wchar_t* name;
    // Null and empty text mean different things: null yields an empty any, while empty text can
    // still yield a typed value such as a list without elements. Types that hold one number or one
    // group of numbers need at least that many here, because DefaultValue takes the first element
    // without testing for an empty result.
    const wchar_t* value;  // null for an event
};

// Aliases of the enumerators for the table's second column. As they are constants, the whole table
// is initialised statically and is ready before any constructor of a static object runs.
constexpr InterfaceKind kEI = eventIn, kEO = eventOut, kF = field, kX = exposedField;

// clang-format off
const NodeTableRow kNodeTable[] = {
    {L"Anchor", kEI, L"MFNode", L"addChildren", nullptr},
    {L"Anchor", kEI, L"MFNode", L"removeChildren", nullptr},
    {L"Anchor", kX, L"MFNode", L"children", L""},
    {L"Anchor", kX, L"SFString", L"description", L""},
    {L"Anchor", kX, L"MFString", L"parameter", L""},
    {L"Anchor", kX, L"MFString", L"url", L""},
    {L"Anchor", kF, L"SFVec3f", L"bboxCenter", L"0 0 0"},
    {L"Anchor", kF, L"SFVec3f", L"bboxSize", L"-1 -1 -1"},

    {L"Billboard", kEI, L"MFNode", L"addChildren", nullptr},
    {L"Billboard", kEI, L"MFNode", L"removeChildren", nullptr},
    {L"Billboard", kX, L"SFVec3f", L"axisOfRotation", L"0 1 0"},
    {L"Billboard", kX, L"MFNode", L"children", L""},
    {L"Billboard", kF, L"SFVec3f", L"bboxCenter", L"0 0 0"},
    {L"Billboard", kF, L"SFVec3f", L"bboxSize", L"-1 -1 -1"},

    {L"Collision", kEI, L"MFNode", L"addChildren", nullptr},
    {L"Collision", kEI, L"MFNode", L"removeChildren", nullptr},
    {L"Collision", kX, L"MFNode", L"children", L""},
    {L"Collision", kX, L"SFBool", L"collide", L"TRUE"},
    {L"Collision", kF, L"SFVec3f", L"bboxCenter", L"0 0 0"},
    {L"Collision", kF, L"SFVec3f", L"bboxSize", L"-1 -1 -1"},
    {L"Collision", kF, L"SFNode", L"proxy", L""},
    {L"Collision", kEO, L"SFTime", L"collideTime", nullptr},

    {L"Group", kEI, L"MFNode", L"addChildren", nullptr},
    {L"Group", kEI, L"MFNode", L"removeChildren", nullptr},
    {L"Group", kX, L"MFNode", L"children", L""},
    {L"Group", kF, L"SFVec3f", L"bboxCenter", L"0 0 0"},
    {L"Group", kF, L"SFVec3f", L"bboxSize", L"-1 -1 -1"},

    {L"Transform", kEI, L"MFNode", L"addChildren", nullptr},
    {L"Transform", kEI, L"MFNode", L"removeChildren", nullptr},
    {L"Transform", kX, L"SFVec3f", L"center", L"0 0 0"},
    {L"Transform", kX, L"MFNode", L"children", L""},
    {L"Transform", kX, L"SFRotation", L"rotation", L"0 0 1 0"},
    {L"Transform", kX, L"SFVec3f", L"scale", L"1 1 1"},
    {L"Transform", kX, L"SFRotation", L"scaleOrientation", L"0 0 1 0"},
    {L"Transform", kX, L"SFVec3f", L"translation", L"0 0 0"},
    {L"Transform", kF, L"SFVec3f", L"bboxCenter", L"0 0 0"},
    {L"Transform", kF, L"SFVec3f", L"bboxSize", L"-1 -1 -1"},

    {L"Inline", kX, L"MFString", L"url", L""},
    {L"Inline", kF, L"SFVec3f", L"bboxCenter", L"0 0 0"},
    {L"Inline", kF, L"SFVec3f", L"bboxSize", L"-1 -1 -1"},

    {L"LOD", kX, L"MFNode", L"level", L""},
    {L"LOD", kF, L"SFVec3f", L"center", L"0 0 0"},
    {L"LOD", kF, L"MFFloat", L"range", L""},

    {L"Switch", kX, L"MFNode", L"choice", L""},
    {L"Switch", kX, L"SFInt32", L"whichChoice", L"-1"},

    {L"AudioClip", kX, L"SFString", L"description", L""},
    {L"AudioClip", kX, L"SFBool", L"loop", L"FALSE"},
    {L"AudioClip", kX, L"SFFloat", L"pitch", L"1.0"},
    {L"AudioClip", kX, L"SFTime", L"startTime", L"0"},
    {L"AudioClip", kX, L"SFTime", L"stopTime", L"0"},
    {L"AudioClip", kX, L"MFString", L"url", L""},
    {L"AudioClip", kEO, L"SFTime", L"duration_changed", nullptr},
    {L"AudioClip", kEO, L"SFBool", L"isActive", nullptr},

    {L"DirectionalLight", kX, L"SFFloat", L"ambientIntensity", L"0"},
    {L"DirectionalLight", kX, L"SFColor", L"color", L"1 1 1"},
    {L"DirectionalLight", kX, L"SFVec3f", L"direction", L"0 0 -1"},
    {L"DirectionalLight", kX, L"SFFloat", L"intensity", L"1"},
    {L"DirectionalLight", kX, L"SFBool", L"on", L"TRUE"},

    {L"PointLight", kX, L"SFFloat", L"ambientIntensity", L"0"},
    {L"PointLight", kX, L"SFVec3f", L"attenuation", L"1 0 0"},
    {L"PointLight", kX, L"SFColor", L"color", L"1 1 1"},
    {L"PointLight", kX, L"SFFloat", L"intensity", L"1"},
    {L"PointLight", kX, L"SFVec3f", L"location", L"0 0 0"},
    {L"PointLight", kX, L"SFBool", L"on", L"TRUE"},
    {L"PointLight", kX, L"SFFloat", L"radius", L"100"},

    {L"Script", kX, L"MFString", L"url", L""},
    {L"Script", kF, L"SFBool", L"directOutput", L"FALSE"},
    {L"Script", kF, L"SFBool", L"mustEvaluate", L"FALSE"},

    {L"Shape", kX, L"SFNode", L"appearance", L""},
    {L"Shape", kX, L"SFNode", L"geometry", L""},

    {L"Sound", kX, L"SFVec3f", L"direction", L"0 0 1"},
    {L"Sound", kX, L"SFFloat", L"intensity", L"1"},
    {L"Sound", kX, L"SFVec3f", L"location", L"0 0 0"},
    {L"Sound", kX, L"SFFloat", L"maxBack", L"10"},
    {L"Sound", kX, L"SFFloat", L"maxFront", L"10"},
    {L"Sound", kX, L"SFFloat", L"minBack", L"1"},
    {L"Sound", kX, L"SFFloat", L"minFront", L"1"},
    {L"Sound", kX, L"SFFloat", L"priority", L"0"},
    {L"Sound", kX, L"SFNode", L"source", L""},
    {L"Sound", kF, L"SFBool", L"spatialize", L"TRUE"},

    {L"SpotLight", kX, L"SFFloat", L"ambientIntensity", L"0"},
    {L"SpotLight", kX, L"SFVec3f", L"attenuation", L"1 0 0"},
    {L"SpotLight", kX, L"SFFloat", L"beamWidth", L"1.570796"},
    {L"SpotLight", kX, L"SFColor", L"color", L"1 1 1"},
    {L"SpotLight", kX, L"SFFloat", L"cutOffAngle", L"0.785398"},
    {L"SpotLight", kX, L"SFVec3f", L"direction", L"0 0 -1"},
    {L"SpotLight", kX, L"SFFloat", L"intensity", L"1"},
    {L"SpotLight", kX, L"SFVec3f", L"location", L"0 0 0"},
    {L"SpotLight", kX, L"SFBool", L"on", L"TRUE"},
    {L"SpotLight", kX, L"SFFloat", L"radius", L"100"},

    {L"WorldInfo", kF, L"MFString", L"info", L""},
    {L"WorldInfo", kF, L"SFString", L"title", L""},

    {L"CylinderSensor", kX, L"SFBool", L"autoOffset", L"TRUE"},
    {L"CylinderSensor", kX, L"SFFloat", L"diskAngle", L"0.262"},
    {L"CylinderSensor", kX, L"SFBool", L"enabled", L"TRUE"},
    {L"CylinderSensor", kX, L"SFFloat", L"maxAngle", L"-1"},
    {L"CylinderSensor", kX, L"SFFloat", L"minAngle", L"0"},
    {L"CylinderSensor", kX, L"SFFloat", L"offset", L"0"},
    {L"CylinderSensor", kEO, L"SFBool", L"isActive", nullptr},
    {L"CylinderSensor", kEO, L"SFRotation", L"rotation_changed", nullptr},
    {L"CylinderSensor", kEO, L"SFVec3f", L"trackPoint_changed", nullptr},

    {L"PlaneSensor", kX, L"SFBool", L"autoOffset", L"TRUE"},
    {L"PlaneSensor", kX, L"SFBool", L"enabled", L"TRUE"},
    {L"PlaneSensor", kX, L"SFVec2f", L"maxPosition", L"-1 -1"},
    {L"PlaneSensor", kX, L"SFVec2f", L"minPosition", L"0 0"},
    {L"PlaneSensor", kX, L"SFVec3f", L"offset", L"0 0 0"},
    {L"PlaneSensor", kEO, L"SFBool", L"isActive", nullptr},
    {L"PlaneSensor", kEO, L"SFVec3f", L"trackPoint_changed", nullptr},
    {L"PlaneSensor", kEO, L"SFVec3f", L"translation_changed", nullptr},

    {L"ProximitySensor", kX, L"SFVec3f", L"center", L"0 0 0"},
    {L"ProximitySensor", kX, L"SFVec3f", L"size", L"0 0 0"},
    {L"ProximitySensor", kX, L"SFBool", L"enabled", L"TRUE"},
    {L"ProximitySensor", kEO, L"SFBool", L"isActive", nullptr},
    {L"ProximitySensor", kEO, L"SFVec3f", L"position_changed", nullptr},
    {L"ProximitySensor", kEO, L"SFRotation", L"orientation_changed", nullptr},
    {L"ProximitySensor", kEO, L"SFTime", L"enterTime", nullptr},
    {L"ProximitySensor", kEO, L"SFTime", L"exitTime", nullptr},

    {L"SphereSensor", kX, L"SFBool", L"autoOffset", L"TRUE"},
    {L"SphereSensor", kX, L"SFBool", L"enabled", L"TRUE"},
    {L"SphereSensor", kX, L"SFRotation", L"offset", L"0 1 0 0"},
    {L"SphereSensor", kEO, L"SFBool", L"isActive", nullptr},
    {L"SphereSensor", kEO, L"SFRotation", L"rotation_changed", nullptr},
    {L"SphereSensor", kEO, L"SFVec3f", L"trackPoint_changed", nullptr},

    {L"TimeSensor", kX, L"SFTime", L"cycleInterval", L"1"},
    {L"TimeSensor", kX, L"SFBool", L"enabled", L"TRUE"},
    {L"TimeSensor", kX, L"SFBool", L"loop", L"FALSE"},
    {L"TimeSensor", kX, L"SFTime", L"startTime", L"0"},
    {L"TimeSensor", kX, L"SFTime", L"stopTime", L"0"},
    {L"TimeSensor", kEO, L"SFTime", L"cycleTime", nullptr},
    {L"TimeSensor", kEO, L"SFFloat", L"fraction_changed", nullptr},
    {L"TimeSensor", kEO, L"SFBool", L"isActive", nullptr},
    {L"TimeSensor", kEO, L"SFTime", L"time", nullptr},

    {L"TouchSensor", kX, L"SFBool", L"enabled", L"TRUE"},
    {L"TouchSensor", kEO, L"SFVec3f", L"hitNormal_changed", nullptr},
    {L"TouchSensor", kEO, L"SFVec3f", L"hitPoint_changed", nullptr},
    {L"TouchSensor", kEO, L"SFVec2f", L"hitTexCoord_changed", nullptr},
    {L"TouchSensor", kEO, L"SFBool", L"isActive", nullptr},
    {L"TouchSensor", kEO, L"SFBool", L"isOver", nullptr},
    {L"TouchSensor", kEO, L"SFTime", L"touchTime", nullptr},

    {L"VisibilitySensor", kX, L"SFVec3f", L"center", L"0 0 0"},
    {L"VisibilitySensor", kX, L"SFBool", L"enabled", L"TRUE"},
    {L"VisibilitySensor", kX, L"SFVec3f", L"size", L"0 0 0"},
    {L"VisibilitySensor", kEO, L"SFTime", L"enterTime", nullptr},
    {L"VisibilitySensor", kEO, L"SFTime", L"exitTime", nullptr},
    {L"VisibilitySensor", kEO, L"SFBool", L"isActive", nullptr},

    {L"Box", kF, L"SFVec3f", L"size", L"2 2 2"},

    {L"Cone", kF, L"SFFloat", L"bottomRadius", L"1"},
    {L"Cone", kF, L"SFFloat", L"height", L"2"},
    {L"Cone", kF, L"SFBool", L"side", L"TRUE"},
    {L"Cone", kF, L"SFBool", L"bottom", L"TRUE"},

    {L"Cylinder", kF, L"SFBool", L"bottom", L"TRUE"},
    {L"Cylinder", kF, L"SFFloat", L"height", L"2"},
    {L"Cylinder", kF, L"SFFloat", L"radius", L"1"},
    {L"Cylinder", kF, L"SFBool", L"side", L"TRUE"},
    {L"Cylinder", kF, L"SFBool", L"top", L"TRUE"},

    {L"ElevationGrid", kEI, L"MFFloat", L"set_height", nullptr},
    {L"ElevationGrid", kX, L"SFNode", L"color", L""},
    {L"ElevationGrid", kX, L"SFNode", L"normal", L""},
    {L"ElevationGrid", kX, L"SFNode", L"texCoord", L""},
    {L"ElevationGrid", kF, L"MFFloat", L"height", L""},
    {L"ElevationGrid", kF, L"SFBool", L"ccw", L"TRUE"},
    {L"ElevationGrid", kF, L"SFBool", L"colorPerVertex", L"TRUE"},
    {L"ElevationGrid", kF, L"SFFloat", L"creaseAngle", L"0"},
    {L"ElevationGrid", kF, L"SFBool", L"normalPerVertex", L"TRUE"},
    {L"ElevationGrid", kF, L"SFBool", L"solid", L"TRUE"},
    {L"ElevationGrid", kF, L"SFInt32", L"xDimension", L"0"},
    {L"ElevationGrid", kF, L"SFFloat", L"xSpacing", L"0.0"},
    {L"ElevationGrid", kF, L"SFInt32", L"zDimension", L"0"},
    {L"ElevationGrid", kF, L"SFFloat", L"zSpacing", L"0.0"},

    {L"Extrusion", kEI, L"MFVec2f", L"set_crossSection", nullptr},
    {L"Extrusion", kEI, L"MFRotation", L"set_orientation", nullptr},
    {L"Extrusion", kEI, L"MFVec2f", L"set_scale", nullptr},
    {L"Extrusion", kEI, L"MFVec3f", L"set_spine", nullptr},
    {L"Extrusion", kF, L"SFBool", L"beginCap", L"TRUE"},
    {L"Extrusion", kF, L"SFBool", L"ccw", L"TRUE"},
    {L"Extrusion", kF, L"SFBool", L"convex", L"TRUE"},
    {L"Extrusion", kF, L"SFFloat", L"creaseAngle", L"0"},
    {L"Extrusion", kF, L"MFVec2f", L"crossSection", L"1 1 1 -1 -1 -1 -1 1 1 1"},
    {L"Extrusion", kF, L"SFBool", L"endCap", L"TRUE"},
    {L"Extrusion", kF, L"MFRotation", L"orientation", L"0 0 1 0"},
    {L"Extrusion", kF, L"MFVec2f", L"scale", L"1 1"},
    {L"Extrusion", kF, L"SFBool", L"solid", L"TRUE"},
    {L"Extrusion", kF, L"MFVec3f", L"spine", L"0 0 0 0 1 0"},

    {L"IndexedFaceSet", kEI, L"MFInt32", L"set_colorIndex", nullptr},
    {L"IndexedFaceSet", kEI, L"MFInt32", L"set_coordIndex", nullptr},
    {L"IndexedFaceSet", kEI, L"MFInt32", L"set_normalIndex", nullptr},
    {L"IndexedFaceSet", kEI, L"MFInt32", L"set_texCoordIndex", nullptr},
    {L"IndexedFaceSet", kX, L"SFNode", L"color", L""},
    {L"IndexedFaceSet", kX, L"SFNode", L"coord", L""},
    {L"IndexedFaceSet", kX, L"SFNode", L"normal", L""},
    {L"IndexedFaceSet", kX, L"SFNode", L"texCoord", L""},
    {L"IndexedFaceSet", kF, L"SFBool", L"ccw", L"TRUE"},
    {L"IndexedFaceSet", kF, L"MFInt32", L"colorIndex", L""},
    {L"IndexedFaceSet", kF, L"SFBool", L"colorPerVertex", L"TRUE"},
    {L"IndexedFaceSet", kF, L"SFBool", L"convex", L"TRUE"},
    {L"IndexedFaceSet", kF, L"MFInt32", L"coordIndex", L""},
    {L"IndexedFaceSet", kF, L"SFFloat", L"creaseAngle", L"0"},
    {L"IndexedFaceSet", kF, L"MFInt32", L"normalIndex", L""},
    {L"IndexedFaceSet", kF, L"SFBool", L"normalPerVertex", L"TRUE"},
    {L"IndexedFaceSet", kF, L"SFBool", L"solid", L"TRUE"},
    {L"IndexedFaceSet", kF, L"MFInt32", L"texCoordIndex", L""},

    {L"IndexedLineSet", kEI, L"MFInt32", L"set_colorIndex", nullptr},
    {L"IndexedLineSet", kEI, L"MFInt32", L"set_coordIndex", nullptr},
    {L"IndexedLineSet", kX, L"SFNode", L"color", L""},
    {L"IndexedLineSet", kX, L"SFNode", L"coord", L""},
    {L"IndexedLineSet", kF, L"MFInt32", L"colorIndex", L""},
    {L"IndexedLineSet", kF, L"SFBool", L"colorPerVertex", L"TRUE"},
    {L"IndexedLineSet", kF, L"MFInt32", L"coordIndex", L""},

    {L"PointSet", kX, L"SFNode", L"color", L""},
    {L"PointSet", kX, L"SFNode", L"coord", L""},

    {L"Sphere", kF, L"SFFloat", L"radius", L"1"},

    {L"Text", kX, L"MFString", L"string", L""},
    {L"Text", kX, L"SFNode", L"fontStyle", L""},
    {L"Text", kX, L"MFFloat", L"length", L""},
    {L"Text", kX, L"SFFloat", L"maxExtent", L"0.0"},

    {L"Color", kX, L"MFColor", L"color", L""},
    {L"Coordinate", kX, L"MFVec3f", L"point", L""},
    {L"Normal", kX, L"MFVec3f", L"vector", L""},
    {L"TextureCoordinate", kX, L"MFVec2f", L"point", L""},

    {L"Appearance", kX, L"SFNode", L"material", L""},
    {L"Appearance", kX, L"SFNode", L"texture", L""},
    {L"Appearance", kX, L"SFNode", L"textureTransform", L""},

    {L"FontStyle", kF, L"SFString", L"family", L"SERIF"},
    {L"FontStyle", kF, L"SFBool", L"horizontal", L"TRUE"},
    {L"FontStyle", kF, L"MFString", L"justify", L"BEGIN"},
    {L"FontStyle", kF, L"SFString", L"language", L""},
    {L"FontStyle", kF, L"SFBool", L"leftToRight", L"TRUE"},
    {L"FontStyle", kF, L"SFFloat", L"size", L"1.0"},
    {L"FontStyle", kF, L"SFFloat", L"spacing", L"1.0"},
    {L"FontStyle", kF, L"SFString", L"style", L"PLAIN"},
    {L"FontStyle", kF, L"SFBool", L"topToBottom", L"TRUE"},

    {L"ImageTexture", kX, L"MFString", L"url", L""},
    {L"ImageTexture", kF, L"SFBool", L"repeatS", L"TRUE"},
    {L"ImageTexture", kF, L"SFBool", L"repeatT", L"TRUE"},

    {L"Material", kX, L"SFFloat", L"ambientIntensity", L"0.2"},
    {L"Material", kX, L"SFColor", L"diffuseColor", L"0.8 0.8 0.8"},
    {L"Material", kX, L"SFColor", L"emissiveColor", L"0 0 0"},
    {L"Material", kX, L"SFFloat", L"shininess", L"0.2"},
    {L"Material", kX, L"SFColor", L"specularColor", L"0 0 0"},
    {L"Material", kX, L"SFFloat", L"transparency", L"0"},

    {L"MovieTexture", kX, L"SFBool", L"loop", L"FALSE"},
    {L"MovieTexture", kX, L"SFFloat", L"speed", L"1.0"},
    {L"MovieTexture", kX, L"SFTime", L"startTime", L"0"},
    {L"MovieTexture", kX, L"SFTime", L"stopTime", L"0"},
    {L"MovieTexture", kX, L"MFString", L"url", L""},
    {L"MovieTexture", kF, L"SFBool", L"repeatS", L"TRUE"},
    {L"MovieTexture", kF, L"SFBool", L"repeatT", L"TRUE"},
    {L"MovieTexture", kEO, L"SFFloat", L"duration_changed", nullptr},
    {L"MovieTexture", kEO, L"SFBool", L"isActive", nullptr},

    {L"PixelTexture", kX, L"SFImage", L"image", L"0 0 0"},
    {L"PixelTexture", kF, L"SFBool", L"repeatS", L"TRUE"},
    {L"PixelTexture", kF, L"SFBool", L"repeatT", L"TRUE"},

    {L"TextureTransform", kX, L"SFVec2f", L"center", L"0 0"},
    {L"TextureTransform", kX, L"SFFloat", L"rotation", L"0"},
    {L"TextureTransform", kX, L"SFVec2f", L"scale", L"1 1"},
    {L"TextureTransform", kX, L"SFVec2f", L"translation", L"0 0"},

    {L"ColorInterpolator", kEI, L"SFFloat", L"set_fraction", nullptr},
    {L"ColorInterpolator", kX, L"MFFloat", L"key", L""},
    {L"ColorInterpolator", kX, L"MFColor", L"keyValue", L""},
    {L"ColorInterpolator", kEO, L"SFColor", L"value_changed", nullptr},

    {L"CoordinateInterpolator", kEI, L"SFFloat", L"set_fraction", nullptr},
    {L"CoordinateInterpolator", kX, L"MFFloat", L"key", L""},
    {L"CoordinateInterpolator", kX, L"MFVec3f", L"keyValue", L""},
    {L"CoordinateInterpolator", kEO, L"MFVec3f", L"value_changed", nullptr},

    {L"NormalInterpolator", kEI, L"SFFloat", L"set_fraction", nullptr},
    {L"NormalInterpolator", kX, L"MFFloat", L"key", L""},
    {L"NormalInterpolator", kX, L"MFVec3f", L"keyValue", L""},
    {L"NormalInterpolator", kEO, L"MFVec3f", L"value_changed", nullptr},

    {L"OrientationInterpolator", kEI, L"SFFloat", L"set_fraction", nullptr},
    {L"OrientationInterpolator", kX, L"MFFloat", L"key", L""},
    {L"OrientationInterpolator", kX, L"MFRotation", L"keyValue", L""},
    {L"OrientationInterpolator", kEO, L"SFRotation", L"value_changed", nullptr},

    {L"PositionInterpolator", kEI, L"SFFloat", L"set_fraction", nullptr},
    {L"PositionInterpolator", kX, L"MFFloat", L"key", L""},
    {L"PositionInterpolator", kX, L"MFVec3f", L"keyValue", L""},
    {L"PositionInterpolator", kEO, L"SFVec3f", L"value_changed", nullptr},

    {L"ScalarInterpolator", kEI, L"SFFloat", L"set_fraction", nullptr},
    {L"ScalarInterpolator", kX, L"MFFloat", L"key", L""},
    {L"ScalarInterpolator", kX, L"MFFloat", L"keyValue", L""},
    {L"ScalarInterpolator", kEO, L"SFFloat", L"value_changed", nullptr},

    {L"Background", kEI, L"SFBool", L"set_bind", nullptr},
    {L"Background", kX, L"MFFloat", L"groundAngle", L""},
    {L"Background", kX, L"MFColor", L"groundColor", L""},
    {L"Background", kX, L"MFString", L"backUrl", L""},
    {L"Background", kX, L"MFString", L"bottomUrl", L""},
    {L"Background", kX, L"MFString", L"frontUrl", L""},
    {L"Background", kX, L"MFString", L"leftUrl", L""},
    {L"Background", kX, L"MFString", L"rightUrl", L""},
    {L"Background", kX, L"MFString", L"topUrl", L""},
    {L"Background", kX, L"MFFloat", L"skyAngle", L""},
    {L"Background", kX, L"MFColor", L"skyColor", L"0 0 0"},
    {L"Background", kEO, L"SFBool", L"isBound", nullptr},

    {L"Fog", kX, L"SFColor", L"color", L"1 1 1"},
    {L"Fog", kX, L"SFString", L"fogType", L"LINEAR"},
    {L"Fog", kX, L"SFFloat", L"visibilityRange", L"0"},
    {L"Fog", kEI, L"SFBool", L"set_bind", nullptr},
    {L"Fog", kEO, L"SFBool", L"isBound", nullptr},

    {L"NavigationInfo", kEI, L"SFBool", L"set_bind", nullptr},
    {L"NavigationInfo", kX, L"MFFloat", L"avatarSize", L"0.25 1.5 0.75"},
    {L"NavigationInfo", kX, L"SFBool", L"headlight", L"TRUE"},
    {L"NavigationInfo", kX, L"SFFloat", L"speed", L"1.0"},
    {L"NavigationInfo", kX, L"MFString", L"type", L"WALK"},
    {L"NavigationInfo", kX, L"SFFloat", L"visibilityLimit", L"0.0"},
    {L"NavigationInfo", kEO, L"SFBool", L"isBound", nullptr},

    {L"Viewpoint", kEI, L"SFBool", L"set_bind", nullptr},
    {L"Viewpoint", kX, L"SFFloat", L"fieldOfView", L"0.785398"},
    {L"Viewpoint", kX, L"SFBool", L"jump", L"TRUE"},
    {L"Viewpoint", kX, L"SFRotation", L"orientation", L"0 0 1 0"},
    {L"Viewpoint", kX, L"SFVec3f", L"position", L"0 0 10"},
    {L"Viewpoint", kF, L"SFString", L"description", L""},
    {L"Viewpoint", kEO, L"SFTime", L"bindTime", nullptr},
    {L"Viewpoint", kEO, L"SFBool", L"isBound", nullptr},
};
// clang-format on

std::vector<double> Numbers(const wchar_t* text)
{
    // The C locale fixes the decimal point as a full stop, whatever locale the program has set.
    // Under a locale with a decimal comma, the text 0.785398 would be read as 0 and the scan would
    // stop at the dot. The handle is made once, on the first call, and kept for the life of the
    // program; the language makes this initialisation thread-safe.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", nullptr);
    std::vector<double> numbers;
    // p moves on by exactly what each conversion consumed, so the text needs no splitting first.
    // Empty text skips the loop and gives an empty list.
    for (const wchar_t* p = text; *p;) {
        wchar_t* end = nullptr;
        // wcstod_l skips white space before a number and puts end just past the last character it
        // used. For 0 0 10 the three passes yield 0, 0 and 10, the later ones starting at the
        // blank left by the pass before.
        const double v = wcstod_l(p, &end, cLocale);
        // When nothing could be converted, end is set back to p. Without this exit, trailing
        // blanks or a stray word would hold the loop at the same place for good. Numbers read up
        // to that point are kept, and the rest of the text is dropped without a message.
        if (end == p) break;
        numbers.push_back(v);
        p = end;
    }
    return numbers;
}

// Reads the text as a flat run of numbers and cuts it into values of N components, in order. N has
// to fit T: 2 for a type of two parts, 3 for one of three, 4 for SFRotation. The compiler does not
// catch every mismatch: a three-part type with N = 4 would build and lose every fourth number.
template <class T, std::size_t N>
std::vector<T> Groups(const wchar_t* text)
{
    const auto n = Numbers(text);
    std::vector<T> values;
    // The test is on k + N, so the indexes read in the body stay in range and an incomplete group
    // at the end is dropped. The crossSection default has 10 numbers, so with N = 2, k takes 0, 2,
    // 4, 6 and 8 and five points result, the last equal to the first. Seven numbers with N = 3
    // would give two values, and the seventh number would be ignored.
    for (std::size_t k = 0; k + N <= n.size(); k += N) {
        // The choice is made at compile time and the branches not taken are discarded, so a
        // three-number initialiser need not compile for a two-part type. Rotations go through a
        // four-argument constructor: 0 0 1 0 becomes the axis (0, 0, 1) with angle 0.
        if constexpr (N == 2)
            values.push_back(T{n[k], n[k + 1]});
        else if constexpr (std::is_same_v<T, SFRotation>)
            values.emplace_back(n[k], n[k + 1], n[k + 2], n[k + 3]);
        else
            values.push_back(T{n[k], n[k + 1], n[k + 2]});
    }
    return values;
}

// Converts each number to T through the vector's range constructor. For int this cuts off any
// fraction towards zero, and a number beyond the range of int has no defined result, so integer
// defaults have to be whole numbers that fit.
template <class T>
std::vector<T> Casts(const wchar_t* text)
{
    const auto n = Numbers(text);
    return std::vector<T>(n.begin(), n.end());
}

// A default as the value type of its field type.
boost::any DefaultValue(const std::wstring& type, const wchar_t* text)
{
    // Events have no default, and the empty any returned for them differs from an any that holds
    // an empty list or a null pointer. The test has to come first, because building a wstring from
    // a null pointer is undefined.
    if (!text) return {};
    const std::wstring t(text);
    // The any holds a bool, not text. Just the exact upper-case word counts as true; other text,
    // even TRUE followed by a blank, silently becomes false.
    if (type == L"SFBool") return t == L"TRUE";
    // The cast fixes the held type as int. wcstol returns long, and an any holding a long cannot
    // be read back with an any_cast to int. The text -1 of whichChoice becomes the int -1.
    if (type == L"SFInt32") return static_cast<int>(std::wcstol(text, nullptr, 10));
    // front() needs a non-empty list, so the text of such a row must begin with a number. Both
    // types are held as double; a reader that casts the any to a float value gets bad_any_cast.
    if (type == L"SFFloat" || type == L"SFTime") return Numbers(text).front();
    // A single string is taken whole, so a bar in it is an ordinary character; splitting applies
    // to MFString alone.
    if (type == L"SFString") return t;
    // front() relies on one complete group in the row: two numbers here, three for SFVec3f and
    // SFColor, four for SFRotation. Numbers after the first group would be ignored.
    if (type == L"SFVec2f") return Groups<SFVec2f, 2>(text).front();
    if (type == L"SFVec3f") return Groups<SFVec3f, 3>(text).front();
    if (type == L"SFColor") return Groups<SFColor, 3>(text).front();
    if (type == L"SFRotation") return Groups<SFRotation, 4>(text).front();
    // An image is kept as its plain run of integers, so it shares the form of MFInt32. The default
    // 0 0 0 becomes a vector of three zeros.
    if (type == L"SFImage" || type == L"MFInt32") return Casts<int>(text);
    // The any is not empty here: it holds a null NodePtr. A reader therefore has to test both the
    // cast and the pointer, as ConvertShape does for geometry.
    if (type == L"SFNode") return NodePtr();
    if (type == L"MFFloat") return Casts<double>(text);
    if (type == L"MFVec2f") return Groups<SFVec2f, 2>(text);
    if (type == L"MFVec3f") return Groups<SFVec3f, 3>(text);
    if (type == L"MFColor") return Groups<SFColor, 3>(text);
    if (type == L"MFRotation") return Groups<SFRotation, 4>(text);
    // The text is not read, so a row cannot supply default child nodes. The held type has to stay
    // the vector of NodePtr that ConvertNode names in its cast.
    if (type == L"MFNode") return std::vector<NodePtr>();
    // MFString
    std::vector<std::wstring> strings;
    // A type name that matched no test above also arrives here, so a new field type needs its own
    // branch or its default silently becomes a list of strings.
    std::wstringstream in(t);
    // getline cuts at each bar and leaves the bar out. WALK gives one string, A|B would give two,
    // and A||B three with an empty one in the middle. Empty text fails on the first read and gives
    // an empty list, not a list with one empty string; for the same reason a bar at the very end
    // adds nothing.
    for (std::wstring item; std::getline(in, item, L'|');) strings.push_back(item);
    return strings;
}

}  // namespace

// Collects the rows in a local table first and hands the finished entries to m_nodeTypes
// afterwards. If building a row throws, m_nodeTypes is therefore still untouched.
void VRMLImporter::SetupVRMLDefalutNodes()
{
    NodeTypeTable table;
    for (const auto& row : kNodeTable) {
        std::wstring type(row.type);
        // Has to be a statement of its own, ahead of the one that moves type away. Written inside
        // that call, the arguments could be evaluated in another order, and DefaultValue might see
        // an emptied string, fall through its tests and produce a list of strings.
        boost::any value = DefaultValue(type, row.value);
        // operator[] creates an empty entry the first time a node name turns up, and later rows
        // add to it. Box ends with one interface, Cone with four.
        table[row.node].insert(InterfaceClass(row.kind, std::move(type), row.name, value));
    }
    // Moving needs the non-const reference; through a const one each set of interfaces would be
    // copied. The local table is left with emptied entries and must not be read after this loop.
    for (auto& entry : table) m_nodeTypes.insert(std::move(entry));
}

}  // namespace Ky::VRMLImporterNS
