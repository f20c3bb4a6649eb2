// Anchor of the Kyrandel_Mesh module until its first classes land.
extern "C" __attribute__((visibility("default"))) const char* Kyrandel_Mesh_ModuleTag() { return "Kyrandel_Mesh"; }
