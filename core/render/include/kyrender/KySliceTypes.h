#pragma once
// The enumerations of voxel slice images that the drawer settings keep; the slicing code names their values.
namespace Ky::Slice {

// 2 draws a volume as voxels, any other value as slices.
enum Type : int {};
enum Axis : int {};
enum ShapeType : int {};

}  // namespace Ky::Slice
