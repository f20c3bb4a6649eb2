#pragma once
// A unit box as a B-rep: six planar faces of one loop each, twelve line edges shared by two
// trimming edges each, eight vertices, and the trimming edges' lines in each face's parameter square.
#include <kymodel/KymFace.h>

#include <array>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "ModelFixture.h"

namespace KyModelTest {

struct Box {
    std::vector<intrusive_ptr<Ky::KymFace>> faces;
    std::map<std::pair<int, int>, intrusive_ptr<Ky::KymEdge>> edges;  // by (lower, higher) vertex index
    std::array<intrusive_ptr<Ky::KymVertex>, 8> vertices;
};

inline ON_3dPoint BoxCorner(int i, double size = 1.0)
{
    return ON_3dPoint(size * (i & 1), size * ((i >> 1) & 1), size * ((i >> 2) & 1));
}

inline std::shared_ptr<ON_Curve> LineCurve(ON_3dPoint a, ON_3dPoint b)
{
    return std::make_shared<ON_LineCurve>(a, b);
}

// Builds the box and puts its faces into `body` when one is given.
inline Box MakeBox(Ky::KymModel& model, Ky::KymBody* body, double size = 1.0)
{
    Box box;
    for (int i = 0; i < 8; ++i) {
        box.vertices[i] = model.Create<Ky::KymVertex>();
        box.vertices[i]->SetPoint(BoxCorner(i, size));
    }
    for (int i = 0; i < 8; ++i) {
        for (int bit = 1; bit < 8; bit <<= 1) {
            const int j = i | bit;
            if (j == i) continue;
            auto edge = model.Create<Ky::KymEdge>();
            auto curve = model.Create<Ky::KymCurve>();
            curve->SetPrimitive(LineCurve(BoxCorner(i, size), BoxCorner(j, size)));
            edge->SetCurve(curve);
            edge->SetVertex(0, box.vertices[i]);
            edge->SetVertex(1, box.vertices[j]);
            box.edges[{i, j}] = edge;
        }
    }
    for (int axis = 0; axis < 3; ++axis) {
        const int b = (axis + 1) % 3, c = (axis + 2) % 3;
        for (int side = 0; side < 2; ++side) {
            ON_3dVector xdir(0, 0, 0), ydir(0, 0, 0);
            xdir[b] = 1.0;
            ydir[c] = 1.0;
            auto plane = std::make_shared<ON_PlaneSurface>(ON_Plane(BoxCorner(side << axis, size), xdir, ydir));
            plane->SetExtents(0, ON_Interval(0.0, size), true);
            plane->SetExtents(1, ON_Interval(0.0, size), true);
            auto surface = model.Create<Ky::KymSurface>();
            surface->SetPrimitive(plane);
            auto face = model.Create<Ky::KymFace>();
            face->SetSurface(surface);
            auto loop = model.Create<Ky::KymLoop>();
            static const int uv[5][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}};
            for (int k = 0; k < 4; ++k) {
                const int from = side << axis | uv[k][0] << b | uv[k][1] << c;
                const int to = side << axis | uv[k + 1][0] << b | uv[k + 1][1] << c;
                auto tedge = model.Create<Ky::KymTEdge>();
                auto uvCurve = model.Create<Ky::KymUVCurve>();
                uvCurve->SetPrimitive(
                    std::make_shared<ON_LineCurve>(ON_2dPoint(size * uv[k][0], size * uv[k][1]),
                                                   ON_2dPoint(size * uv[k + 1][0], size * uv[k + 1][1])));
                tedge->SetUVCurve(uvCurve);
                tedge->SetEdge(box.edges.at({std::min(from, to), std::max(from, to)}));
                tedge->SetReverse3D(from > to);
                loop->AddTEdge(tedge);
            }
            face->AddLoop(loop);
            box.faces.push_back(face);
            if (body) body->AddShape(face);
        }
    }
    return box;
}

}  // namespace KyModelTest
