#pragma once
// Serial classes and byte builders shared by the archive tests.
#include <cstring>
#include <string>
#include <vector>

#include "afx.h"

// A shared datum: counted, so that a failed load frees it exactly once.
class CArcMaterial : public CObject {
    DECLARE_SERIAL(CArcMaterial)

public:
    static int s_live;
    CArcMaterial() { ++s_live; }
    ~CArcMaterial() override { --s_live; }
    void AddRef() { ++m_nRef; }
    void Release()
    {
        if (--m_nRef == 0) delete this;
    }
    void Serialize(CArchive& ar) override;

    LONG m_nColor = 0;
    int m_nRef = 0;
};

// Versionable: the name was added in schema 2.
class CArcShape : public CObject {
    DECLARE_SERIAL(CArcShape)

public:
    static int s_live;
    CArcShape() { ++s_live; }
    ~CArcShape() override;
    void SetMaterial(CArcMaterial* m);
    void Serialize(CArchive& ar) override;

    double m_dSize = 0;
    CArcMaterial* m_pMaterial = nullptr;
    BYTE m_name = 0;
    UINT m_nLoadedSchema = 0;
    UINT m_nSecondSchema = 0;
};

class CArcDoc : public CObject {
    DECLARE_SERIAL(CArcDoc)

public:
    ~CArcDoc() override;
    void Serialize(CArchive& ar) override;
    std::vector<CArcShape*> m_shapes;
};

class CArcLeaf : public CObject {
    DECLARE_SERIAL(CArcLeaf)
};

class CArcAbstract : public CObject {
    KY_DECLARE_SERIAL_ABSTRACT(CArcAbstract)

public:
    virtual void Pure() = 0;
};

// Little-endian bytes as MFC writes them.
struct Bytes {
    std::vector<BYTE> b;
    Bytes& w(WORD v) { return raw(&v, 2); }
    Bytes& d(DWORD v) { return raw(&v, 4); }
    Bytes& f(double v) { return raw(&v, 8); }
    Bytes& by(BYTE v) { return raw(&v, 1); }
    Bytes& name(const char* s)
    {
        w(static_cast<WORD>(std::strlen(s)));
        return raw(s, std::strlen(s));
    }
    Bytes& newClass(WORD schema, const char* s) { return w(0xFFFF).w(schema).name(s); }
    Bytes& raw(const void* p, size_t n)
    {
        const BYTE* q = static_cast<const BYTE*>(p);
        b.insert(b.end(), q, q + n);
        return *this;
    }
};

std::vector<BYTE> Contents(CMemFile& file);
