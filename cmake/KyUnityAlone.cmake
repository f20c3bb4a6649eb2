# Sources compiled alone, outside the batches of a unity build (see KyBuildSpeed.cmake). A source whose file-local
# names clash with another source of its batch takes a name of its own, or shares the helper through a header, rather
# than a line here; tools/unity-check/unity-check.py lists what clashes.
# Each instantiates a value type's volumes or interpolators (10-15 CPU-s); batched together they exceed 45 s.
ky_unity_alone(Kyrandel_core core/voxel/src/KyaVoxelFloat.cpp core/voxel/src/KyaVoxelUnsignedChar.cpp
  core/voxel/src/KyaVoxelUnsignedShort.cpp core/voxel/src/VoxelInterpolatorsFloat.cpp
  core/voxel/src/VoxelInterpolatorsUnsignedChar.cpp core/voxel/src/VoxelInterpolatorsUnsignedShort.cpp
  core/voxel/src/VoxelScalarInterpolatorsFloat.cpp core/voxel/src/VoxelScalarInterpolatorsUnsignedChar.cpp
  core/voxel/src/VoxelScalarInterpolatorsUnsignedShort.cpp)
