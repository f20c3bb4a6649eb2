// Anchor of the Kyrandel_UI module until its first classes land.
extern "C" __attribute__((visibility("default"))) const char* Kyrandel_UI_ModuleTag() { return "Kyrandel_UI"; }
