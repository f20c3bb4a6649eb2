// Anchor of the opennurbs module until its first classes land.
extern "C" __attribute__((visibility("default"))) const char* opennurbs_ModuleTag()
{
    return "opennurbs";
}
