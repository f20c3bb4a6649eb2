// Serial classes that live in a library of their own, for the registry tests.
#include "afx.h"

class CPluginShape : public CObject {
    DECLARE_SERIAL(CPluginShape)

public:
    int m_nValue = 7;
};

IMPLEMENT_SERIAL(CPluginShape, CObject, VERSIONABLE_SCHEMA | 3)

extern "C" __attribute__((visibility("default"))) int KyPluginShapeValue(CObject* p)
{
    CPluginShape* shape = dynamic_cast<CPluginShape*>(p);
    return shape ? shape->m_nValue : -1;
}

// The library is an extension module with a string table of its own.
static const kywin32::StringResource kPluginStrings[] = {
    {5001, L"plugin only", L"プラグインだけ"},
    {5002, L"plugin's text", L"プラグインの文"},
};
KY_REGISTER_STRING_TABLE(kPluginStrings);

static AFX_EXTENSION_MODULE g_pluginModule = {};

namespace {

struct PluginAttach {
    PluginAttach()
    {
        if (AfxInitExtensionModule(g_pluginModule, KyModuleFromAddress(&g_pluginModule)))
            new CDynLinkLibrary(g_pluginModule);
    }
    ~PluginAttach() { AfxTermExtensionModule(g_pluginModule); }
} g_attach;

}  // namespace

extern "C" __attribute__((visibility("default"))) HINSTANCE KyPluginModule()
{
    return g_pluginModule.hModule;
}
