#include "ArchiveFixtures.h"

IMPLEMENT_SERIAL(CArcMaterial, CObject, 1)
IMPLEMENT_SERIAL(CArcShape, CObject, VERSIONABLE_SCHEMA | 2)
IMPLEMENT_SERIAL(CArcDoc, CObject, 1)
IMPLEMENT_SERIAL(CArcLeaf, CObject, 1)
KY_IMPLEMENT_SERIAL_ABSTRACT(CArcAbstract, CObject, 1)

int CArcMaterial::s_live = 0;
int CArcShape::s_live = 0;

void CArcMaterial::Serialize(CArchive& ar)
{
    if (ar.IsStoring())
        ar << m_nColor;
    else
        ar >> m_nColor;
}

CArcShape::~CArcShape()
{
    SetMaterial(nullptr);
    --s_live;
}

void CArcShape::SetMaterial(CArcMaterial* m)
{
    if (m) m->AddRef();
    if (m_pMaterial) m_pMaterial->Release();
    m_pMaterial = m;
}

void CArcShape::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << m_dSize;
        ar << m_pMaterial;
        ar << m_name;
        return;
    }
    m_nLoadedSchema = ar.GetObjectSchema();
    m_nSecondSchema = ar.GetObjectSchema();
    ar >> m_dSize;
    CArcMaterial* m = nullptr;
    ar >> m;
    SetMaterial(m);
    if (m_nLoadedSchema >= 2) ar >> m_name;
}

CArcDoc::~CArcDoc()
{
    for (CArcShape* s : m_shapes) delete s;
}

void CArcDoc::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << static_cast<DWORD>(m_shapes.size());
        for (CArcShape* s : m_shapes) ar << s;
        return;
    }
    DWORD n;
    ar >> n;
    // No room is reserved from the stored count: each element must first be read.
    for (DWORD i = 0; i < n; ++i) {
        CArcShape* s = nullptr;
        ar >> s;
        m_shapes.push_back(s);
    }
}

std::vector<BYTE> Contents(CMemFile& file)
{
    std::vector<BYTE> out(static_cast<size_t>(file.GetLength()));
    file.SeekToBegin();
    if (!out.empty()) file.Read(out.data(), static_cast<UINT>(out.size()));
    return out;
}
