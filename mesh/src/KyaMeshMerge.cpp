#include <boost/container_hash/hash.hpp>

#include <map>
#include <optional>
#include <unordered_map>

#include "KyaMeshIndexing.h"

namespace Ky {

using namespace MeshIndexing;

namespace {

struct XyzHash {
    template <class P>
    size_t operator()(const P& p) const
    {
        size_t seed = 0;
        boost::hash_combine(seed, p.x);
        boost::hash_combine(seed, p.y);
        boost::hash_combine(seed, p.z);
        return seed;
    }
};

// Destination values shared by all sources: a value met again gets the index it got first.
template <class Value, class Table>
class Welder {
public:
    size_t IndexOf(const Value& v)
    {
        const auto [it, inserted] = m_table.try_emplace(v, m_values->size());
        if (inserted) m_values->push_back(v);
        return it->second;
    }
    std::shared_ptr<std::vector<Value>> m_values = std::make_shared<std::vector<Value>>();

private:
    Table m_table;
};

using VertexWelder = Welder<ON_3dPoint, std::unordered_map<ON_3dPoint, size_t, XyzHash>>;
using NormalWelder = Welder<ON_3dVector, std::unordered_map<ON_3dVector, size_t, XyzHash>>;
using ColorWelder = Welder<ON_Color, std::map<ON_Color, size_t, ColorLess>>;

using Report = std::vector<std::vector<int>>;

// The index form all sources with vertices share, or nothing when one lacks the array or forms differ.
template <class GetIndex>
std::optional<int> CommonForm(const std::vector<boost::intrusive_ptr<const KyaMeshPrimitive>>& sources, GetIndex get)
{
    std::optional<int> form;
    for (const auto& s : sources) {
        if (!s->GetVertexArray()) continue;
        const auto index = get(*s);
        if (!index) return std::nullopt;
        if (form && *form != index->which()) return std::nullopt;
        form = index->which();
    }
    return form;
}

std::shared_ptr<IndexArray> NewIndexArray(int form)
{
    return form == 0 ? std::make_shared<IndexArray>(std::vector<size_t>())
                     : std::make_shared<IndexArray>(std::vector<TriangleIndex>());
}

// Appends one source's indexed values (normals or colours) to the destination.
template <class Value, class W>
void MergeIndexed(const std::vector<Value>* values, const IndexArray* index, W& welder, IndexArray& out,
                  std::vector<int>* report)
{
    if (!values || !index) return;
    const auto map = [&](size_t n) {
        const size_t d = welder.IndexOf((*values)[n]);
        if (report && n < report->size()) (*report)[n] = static_cast<int>(d);
        return d;
    };
    if (const auto* perTriangle = boost::get<std::vector<size_t>>(index)) {
        auto& dst = boost::get<std::vector<size_t>>(out);
        for (size_t n : *perTriangle) dst.push_back(map(n));
    } else {
        auto& dst = boost::get<std::vector<TriangleIndex>>(out);
        for (const TriangleIndex& t : boost::get<std::vector<TriangleIndex>>(*index))
            dst.push_back(TriangleIndex{{map(t.index[0]), map(t.index[1]), map(t.index[2])}});
    }
}

std::vector<int>* NewReportEntry(Report* report, size_t size)
{
    if (!report) return nullptr;
    report->emplace_back(size, -1);
    return &report->back();
}

}  // namespace

bool KyaMeshPrimitive::Merge(boost::intrusive_ptr<KyaMeshPrimitive> destination,
                             const std::vector<boost::intrusive_ptr<const KyaMeshPrimitive>>& sources,
                             Report* vertexReport, Report* normalReport, Report* colorReport)
{
    if (sources.empty()) return false;
    for (Report* r : {vertexReport, normalReport, colorReport})
        if (r) r->reserve(r->size() + sources.size());

    const auto colorForm = CommonForm(sources, [](const KyaMeshPrimitive& s) { return s.GetColorIndexArray(); });
    const auto normalForm = CommonForm(sources, [](const KyaMeshPrimitive& s) { return s.GetNormalIndexArray(); });
    std::shared_ptr<IndexArray> colorIndex = colorForm ? NewIndexArray(*colorForm) : nullptr;
    std::shared_ptr<IndexArray> normalIndex = normalForm ? NewIndexArray(*normalForm) : nullptr;
    VertexWelder vertices;
    NormalWelder normals;
    ColorWelder colors;
    auto triangles = std::make_shared<TriangleArray>();

    for (const auto& source : sources) {
        const auto sv = source->GetVertexArray();
        const auto sn = source->GetNormalArray();
        const auto sc = source->GetColorArray();
        std::vector<int>* vr = NewReportEntry(vertexReport, sv ? sv->size() : 0);
        std::vector<int>* nr = NewReportEntry(normalReport, sn ? sn->size() : 0);
        std::vector<int>* cr = NewReportEntry(colorReport, sc ? sc->size() : 0);
        if (const auto st = source->GetVertexIndexArray(); st && sv) {
            for (const TriangleIndex& t : *st) {
                TriangleIndex d;
                for (int k = 0; k < 3; ++k) {
                    d.index[k] = vertices.IndexOf((*sv)[t.index[k]]);
                    if (vr) (*vr)[t.index[k]] = static_cast<int>(d.index[k]);
                }
                triangles->push_back(d);
            }
        }
        if (normalIndex) MergeIndexed(sn.get(), source->GetNormalIndexArray().get(), normals, *normalIndex, nr);
        if (colorIndex) MergeIndexed(sc.get(), source->GetColorIndexArray().get(), colors, *colorIndex, cr);
    }

    destination->SetVertexArray(vertices.m_values);
    destination->SetVertexIndexArray(triangles);
    destination->SetNormalArray(normalIndex ? normals.m_values : nullptr);
    destination->SetNormalIndexArray(normalIndex);
    destination->SetColorArray(colorIndex ? colors.m_values : nullptr);
    destination->SetColorIndexArray(colorIndex);
    destination->SetUVArray(nullptr);
    destination->SetTextureUVArray(nullptr);
    return true;
}

}  // namespace Ky
