// Anchor of the kyafxwin module until its first classes land.
extern "C" __attribute__((visibility("default"))) const char* kyafxwin_ModuleTag() { return "kyafxwin"; }
