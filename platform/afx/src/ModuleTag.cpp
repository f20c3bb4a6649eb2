// Anchor of the kyafx module until its first classes land.
extern "C" __attribute__((visibility("default"))) const char* kyafx_ModuleTag() { return "kyafx"; }
