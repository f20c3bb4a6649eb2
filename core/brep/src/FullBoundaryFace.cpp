#include "kybrep/FullBoundaryFace.h"

#include <kymodel/KymFace.h>
#include <kymodel/KymModel.h>

#include <array>
#include <memory>
#include <vector>

namespace Ky {

namespace {

// Shorter curves and closer vertices than this count as a point.
constexpr double kPointTolerance = 1e-12;

struct Rectangle {
    double u0, u1, v0, v1;
    // Side s runs from corner s to corner s + 1, counter-clockwise from (u0, v0).
    ON_2dPoint Corner(int k) const
    {
        const ON_2dPoint corners[4] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
        return corners[k % 4];
    }
};

Rectangle DomainOf(ON_Surface const& surface)
{
    Rectangle r{};
    surface.GetDomain(0, &r.u0, &r.u1);
    surface.GetDomain(1, &r.v0, &r.v1);
    return r;
}

// The 3-D curve along side `side`, running the way the loop runs; empty for another number.
std::shared_ptr<ON_Curve> SideIsoCurve(ON_Surface const& surface, int side)
{
    if (side < 0 || side > 3) return nullptr;
    const Rectangle r = DomainOf(surface);
    // Sides 0 and 2 run along u at v min and v max, sides 1 and 3 along v at u max and u min.
    const int direction = side % 2;
    const double at[4] = {r.v0, r.u1, r.v1, r.u0};
    std::shared_ptr<ON_Curve> curve(surface.IsoCurve(direction, at[side]));
    if (curve && side >= 2) curve->Reverse();
    return curve;
}

// Whether both corners of the side lie on the seam of the side's direction.
bool IsSeamSide(ON_Surface const& surface, int side)
{
    if (side < 0 || side > 3) return false;
    const Rectangle r = DomainOf(surface);
    const int bit = (side == 0 || side == 2) ? 2 : 1;
    const ON_2dPoint a = r.Corner(side), b = r.Corner(side + 1);
    return (surface.IsAtSeam(a.x, a.y) & bit) && (surface.IsAtSeam(b.x, b.y) & bit);
}

using Vertex = boost::intrusive_ptr<KymVertex>;

// The vertex a trimming edge starts (end = false) or ends at, by its reverse flag.
size_t EndIndex(KymTEdge const& tedge, bool end)
{
    return (tedge.IsReverse3D() != end) ? 1 : 0;
}

// Every end of `edges` at `from` moves to `to`, so that a vertex joined once stays joined.
void ReplaceVertex(std::vector<boost::intrusive_ptr<KymEdge>> const& edges, Vertex const& from, Vertex const& to)
{
    for (auto const& edge : edges)
        for (size_t i = 0; i < 2; ++i)
            if (edge->GetVertex(i) == from) edge->SetVertex(i, to);
}

}  // namespace

bool CreateFullBoundaryFace(ON_Surface const& surface, boost::intrusive_ptr<KymModel> model,
                            boost::intrusive_ptr<KymFace>& face)
{
    face = model->Create<KymFace>();
    auto kymSurface = model->Create<KymSurface>();
    kymSurface->SetPrimitive(std::shared_ptr<ON_Surface>(surface.DuplicateSurface()));
    face->SetSurface(kymSurface);
    auto loop = model->Create<KymLoop>();
    face->AddLoop(loop);

    const Rectangle rectangle = DomainOf(surface);
    std::array<boost::intrusive_ptr<KymTEdge>, 4> tedges;
    std::vector<boost::intrusive_ptr<KymEdge>> edges;
    for (int side = 0; side < 4; ++side) {
        auto tedge = model->Create<KymTEdge>();
        loop->AddTEdge(tedge);
        tedges[side] = tedge;

        auto line = std::make_shared<ON_LineCurve>(rectangle.Corner(side), rectangle.Corner(side + 1));
        line->SetDomain(0.0, 1.0);
        auto uvCurve = model->Create<KymUVCurve>();
        uvCurve->SetPrimitive(line);
        tedge->SetUVCurve(uvCurve);

        std::shared_ptr<ON_Curve> iso = SideIsoCurve(surface, side);
        if (!iso || iso->IsShort(kPointTolerance)) {
            tedge->SetDegenerate(true);
            continue;
        }
        auto curve = model->Create<KymCurve>();
        curve->SetPrimitive(iso);
        auto edge = model->Create<KymEdge>();
        edge->SetCurve(curve);
        tedge->SetEdge(edge);
        edges.push_back(edge);
        for (size_t end = 0; end < 2; ++end) {
            auto vertex = model->Create<KymVertex>();
            vertex->SetPoint(end == 0 ? iso->PointAtStart() : iso->PointAtEnd());
            edge->SetVertex(end, vertex);
        }
    }

    // Seams first: the vertices of the edge a seam side gives up must not be joined into the loop.
    for (int i = 0; i < 2; ++i) {
        auto const& first = tedges[i];
        auto const& second = tedges[i + 2];
        if (!first->GetEdge() || !second->GetEdge() || !IsSeamSide(surface, i) || !IsSeamSide(surface, i + 2)) continue;
        const auto dropped = second->GetEdge();
        second->SetEdge(first->GetEdge());
        second->SetReverse3D(true);
        std::erase(edges, dropped);
    }

    // Each trimming edge's end becomes the next one's start, all the way round.
    std::vector<boost::intrusive_ptr<KymTEdge>> chain;
    for (auto const& tedge : tedges)
        if (!tedge->IsDegenerate()) chain.push_back(tedge);
    for (size_t k = 0; k < chain.size(); ++k) {
        KymTEdge const& current = *chain[k];
        KymTEdge const& next = *chain[(k + 1) % chain.size()];
        const Vertex end = current.GetEdge()->GetVertex(EndIndex(current, true));
        const Vertex start = next.GetEdge()->GetVertex(EndIndex(next, false));
        if (end != start && end->GetPoint().DistanceTo(start->GetPoint()) < kPointTolerance)
            ReplaceVertex(edges, end, start);
    }
    return true;
}

}  // namespace Ky
