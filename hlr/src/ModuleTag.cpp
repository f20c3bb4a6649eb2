// Anchor of the Kyrandel_HLR module until its first classes land.
extern "C" __attribute__((visibility("default"))) const char* Kyrandel_HLR_ModuleTag() { return "Kyrandel_HLR"; }
