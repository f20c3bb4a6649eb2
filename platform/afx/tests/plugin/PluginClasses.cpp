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
