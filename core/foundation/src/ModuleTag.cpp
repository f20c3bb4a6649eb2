// Anchor of the Kyrandel_core module until its first classes land.
extern "C" __attribute__((visibility("default"))) const char* Kyrandel_core_ModuleTag() { return "Kyrandel_core"; }
