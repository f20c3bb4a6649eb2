#pragma once
// The programs of the volume renderer: one vertex shader and the fragment shader of each feature key.
#include <string>

namespace Ky::detail {

// Bits of the feature key.
enum VolumeShaderFeature : int {
    kVolumeLinear = 1,
    kVolumeStoredNormals = 2,
    kVolumeGradientNormals = 4,
    kVolumeSegments = 8,
    kVolumeSphereClip = 16,
    kVolumeCylinderClip = 32,
};

const char* GetVolumeVertexShaderText();
// The fragment text of a key (0 to 63), made once per process from the steps its features ask for.
const std::string& GetVolumeFragmentShaderText(int key);
// The text for one key, composed anew; keys without lighting bits run no lighting step.
std::string ComposeVolumeFragmentShader(int key);
// Test seam: the text the renderer builds for every key instead of the table's (empty: the table's).
void SetVolumeFragmentShaderOverride(std::string text);
const std::string& GetVolumeFragmentShaderOverride();

}  // namespace Ky::detail
