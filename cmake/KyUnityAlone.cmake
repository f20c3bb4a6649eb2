# Sources compiled alone, outside the batches of a unity build (see KyBuildSpeed.cmake): each defines a file-local
# name that an earlier source of its target also defines, or meets a name another source's using-directive brings in.
# Add a line here when a new source clashes with one of its batch.
# Each instantiates a value type's volumes or interpolators (10-15 CPU-s); batched together they exceed 45 s.
ky_unity_alone(Kyrandel_core core/voxel/src/KyaVoxelFloat.cpp core/voxel/src/KyaVoxelUnsignedChar.cpp
  core/voxel/src/KyaVoxelUnsignedShort.cpp core/voxel/src/VoxelInterpolatorsFloat.cpp
  core/voxel/src/VoxelInterpolatorsUnsignedChar.cpp core/voxel/src/VoxelInterpolatorsUnsignedShort.cpp)
ky_unity_alone(Kyrandel_core core/voxel/src/VoxelScalarInterpolatorsFloat.cpp)
ky_unity_alone(Kyrandel_core core/voxel/src/VoxelScalarInterpolatorsUnsignedChar.cpp)
ky_unity_alone(Kyrandel_core core/voxel/src/VoxelScalarInterpolatorsUnsignedShort.cpp)
