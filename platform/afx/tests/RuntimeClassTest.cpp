#include <gtest/gtest.h>

#include <dlfcn.h>

#include "afx.h"

class CBase : public CObject {
    DECLARE_SERIAL(CBase)
};
IMPLEMENT_SERIAL(CBase, CObject, 1)

class CDerived : public CBase {
    DECLARE_SERIAL(CDerived)
};
IMPLEMENT_SERIAL(CDerived, CBase, VERSIONABLE_SCHEMA | 16)

class CAbstractThing : public CObject {
    KY_DECLARE_SERIAL_ABSTRACT(CAbstractThing)

public:
    virtual int Kind() const = 0;
};
KY_IMPLEMENT_SERIAL_ABSTRACT(CAbstractThing, CObject, VERSIONABLE_SCHEMA | 16)

class CDynamicOnly : public CObject {
    DECLARE_DYNCREATE(CDynamicOnly)
};
IMPLEMENT_DYNCREATE(CDynamicOnly, CObject)

TEST(CRuntimeClass, RecordsNameSizeSchemaAndBase)
{
    const CRuntimeClass* c = RUNTIME_CLASS(CDerived);
    EXPECT_STREQ(c->m_lpszClassName, "CDerived");
    EXPECT_EQ(c->m_nObjectSize, static_cast<int>(sizeof(CDerived)));
    EXPECT_EQ(c->m_wSchema, 0x80000010u);
    EXPECT_EQ(c->GetBaseClass(), RUNTIME_CLASS(CBase));
    EXPECT_EQ(RUNTIME_CLASS(CBase)->GetBaseClass(), RUNTIME_CLASS(CObject));
    EXPECT_EQ(RUNTIME_CLASS(CObject)->GetBaseClass(), nullptr);
    EXPECT_TRUE(c->IsDerivedFrom(RUNTIME_CLASS(CObject)));
    EXPECT_FALSE(RUNTIME_CLASS(CBase)->IsDerivedFrom(c));
    EXPECT_FALSE(c->IsDerivedFrom(nullptr));
}

TEST(CRuntimeClass, CreatesObjectsOfTheRightClass)
{
    std::unique_ptr<CObject> o(RUNTIME_CLASS(CDerived)->CreateObject());
    ASSERT_TRUE(o);
    EXPECT_EQ(o->GetRuntimeClass(), RUNTIME_CLASS(CDerived));
    EXPECT_TRUE(o->IsKindOf(RUNTIME_CLASS(CBase)));
    EXPECT_FALSE(o->IsKindOf(RUNTIME_CLASS(CDynamicOnly)));
    EXPECT_TRUE(o->IsSerializable());
    std::unique_ptr<CObject> d(RUNTIME_CLASS(CDynamicOnly)->CreateObject());
    ASSERT_TRUE(d);
    EXPECT_FALSE(d->IsSerializable());
    EXPECT_EQ(RUNTIME_CLASS(CAbstractThing)->CreateObject(), nullptr);
}

TEST(CRuntimeClass, FromNameFindsSerialClassesOnly)
{
    EXPECT_EQ(CRuntimeClass::FromName("CDerived"), RUNTIME_CLASS(CDerived));
    EXPECT_EQ(CRuntimeClass::FromName(L"CBase"), RUNTIME_CLASS(CBase));
    EXPECT_EQ(CRuntimeClass::FromName("CAbstractThing"), RUNTIME_CLASS(CAbstractThing));
    EXPECT_EQ(CRuntimeClass::FromName("CDynamicOnly"), nullptr);
    EXPECT_EQ(CRuntimeClass::FromName("NoSuchClass"), nullptr);
    EXPECT_EQ(CRuntimeClass::FromName(static_cast<LPCSTR>(nullptr)), nullptr);
    std::unique_ptr<CObject> o(CRuntimeClass::CreateObject("CBase"));
    ASSERT_TRUE(o);
    EXPECT_EQ(o->GetRuntimeClass(), RUNTIME_CLASS(CBase));
    EXPECT_EQ(CRuntimeClass::CreateObject("CAbstractThing"), nullptr);
}

TEST(CRuntimeClass, ClassOfAnotherLibraryIsCreatedByNameAndLeavesWithIt)
{
    EXPECT_EQ(CRuntimeClass::FromName("CPluginShape"), nullptr);
    void* lib = dlopen(KY_AFX_PLUGIN_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << dlerror();
    const CRuntimeClass* c = CRuntimeClass::FromName("CPluginShape");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->m_wSchema, VERSIONABLE_SCHEMA | 3);
    CObject* o = CRuntimeClass::CreateObject(L"CPluginShape");
    ASSERT_NE(o, nullptr);
    EXPECT_TRUE(o->IsKindOf(RUNTIME_CLASS(CObject)));
    EXPECT_EQ(o->GetRuntimeClass(), c);
    auto value = reinterpret_cast<int (*)(CObject*)>(dlsym(lib, "KyPluginShapeValue"));
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value(o), 7);
    delete o;
    dlclose(lib);
    EXPECT_EQ(CRuntimeClass::FromName("CPluginShape"), nullptr);
}
