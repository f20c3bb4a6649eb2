#include "kyexchange/KyxLeftOut.h"

#include "opennurbs.h"

namespace Ky {

namespace {

struct KindName {
    const wchar_t* one;
    const wchar_t* many;
};

constexpr KindName kNames[] = {
    {L"curve", L"curves"},
    {L"surface", L"surfaces"},
    {L"annotation", L"annotations"},
    {L"text dot", L"text dots"},
    {L"hatch", L"hatches"},
    {L"light", L"lights"},
    {L"detail", L"details"},
    {L"clipping plane", L"clipping planes"},
    {L"extrusion", L"extrusions"},
    {L"SubD object", L"SubD objects"},
    {L"other object", L"other objects"},
    {L"object without a layer", L"objects without a layer"},
    {L"linked block", L"linked blocks"},
    {L"block reference without its definition", L"block references without their definitions"},
    {L"hidden point", L"hidden points"},
    {L"mesh face with a corner outside the vertices", L"mesh faces with a corner outside the vertices"},
    {L"mesh normal list of the wrong length", L"mesh normal lists of the wrong length"},
    {L"mesh colour list of the wrong length", L"mesh colour lists of the wrong length"},
    {L"mesh texture point list of the wrong length", L"mesh texture point lists of the wrong length"},
};
static_assert(std::size(kNames) == static_cast<size_t>(KyxLeftOut::Kind::Count_));

}  // namespace

void KyxLeftOut::Add(Kind kind, long long count)
{
    if (count > 0) m_counts[static_cast<size_t>(kind)] += count;
}

void KyxLeftOut::AddObject(unsigned int objectType, long long count)
{
    switch (objectType) {
    case ON::curve_object: Add(Kind::Curve, count); break;
    case ON::surface_object: Add(Kind::Surface, count); break;
    case ON::annotation_object: Add(Kind::Annotation, count); break;
    case ON::text_dot: Add(Kind::TextDot, count); break;
    case ON::hatch_object: Add(Kind::Hatch, count); break;
    case ON::light_object: Add(Kind::Light, count); break;
    case ON::detail_object: Add(Kind::Detail, count); break;
    case ON::clipplane_object: Add(Kind::ClippingPlane, count); break;
    case ON::extrusion_object: Add(Kind::Extrusion, count); break;
    case ON::subd_object: Add(Kind::SubD, count); break;
    default: Add(Kind::OtherObject, count); break;
    }
}

bool KyxLeftOut::IsEmpty() const
{
    for (long long count : m_counts)
        if (count > 0) return false;
    return true;
}

std::wstring KyxLeftOut::Text() const
{
    std::wstring text;
    for (size_t k = 0; k < m_counts.size(); ++k) {
        if (m_counts[k] <= 0) continue;
        text += text.empty() ? L"left out: " : L", ";
        text += std::to_wstring(m_counts[k]) + L" " + (m_counts[k] == 1 ? kNames[k].one : kNames[k].many);
    }
    return text;
}

}  // namespace Ky
