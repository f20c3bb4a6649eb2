#pragma once
// Version-1 archives: the body after the start section is a flat run of chunks (layers, views, objects with
// their attributes inside) in the layout of the modeller's first release.
#include "opennurbs.h"

// Reads the body into the model's tables; false on damaged data or on objects this reader does not take.
bool ON_ReadV1Body(ON_BinaryArchive& archive, ONX_Model& model);

// The contents of a mesh's geometry chunk, or null (with the reason reported) when it is damaged.
ON_Mesh* ON_ReadV1MeshData(ON_BinaryArchive& archive);

// The contents of a legacy curve's data chunk: one spline is a line or NURBS curve, several a polycurve.
ON_Curve* ON_ReadV1CurveData(ON_BinaryArchive& archive);

// Enters the first chunk of `typecode` among the chunks that follow in the current one, skipping others.
bool ON_BeginV1Chunk(ON_BinaryArchive& archive, unsigned int typecode);

// A version-1 string: a 4-byte length, then that many bytes.
bool ON_ReadV1String(ON_BinaryArchive& archive, std::string& s);

// A version-1 colour: red in the low byte; the top byte is not the colour's.
ON_Color ON_V1Color(std::uint32_t value);
