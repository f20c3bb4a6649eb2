/*
 * Builds vertices, edges and single-trim faces inside a given model, so a test can set up a
 * topology in a few lines. Vertices come first, then the edges between them, then AddTrim, whose
 * returned trimming edge lets the test see later which edge it points to.
 */
#pragma once
// Small B-rep pieces for the topology tests.
#include <gtest/gtest.h>

#include <kymodel/KymBody.h>
#include <kymodel/KymFace.h>
#include <kymodel/KymModel.h>

#include <memory>

namespace KyBrepTest {

using boost::intrusive_ptr;

inline intrusive_ptr<Ky::KymCurve> MakeCurve(Ky::KymModel& model, std::shared_ptr<ON_Curve> primitive)
{
    auto curve = model.Create<Ky::KymCurve>();
    if (primitive) curve->SetPrimitive(std::move(primitive));
    return curve;
}

inline intrusive_ptr<Ky::KymVertex> MakeVertex(Ky::KymModel& model, ON_3dPoint p)
{
    auto vertex = model.Create<Ky::KymVertex>();
    vertex->SetPoint(p);
    return vertex;
}

// Nothing checks that the primitive starts at v0 and ends at v1; the caller must pass them in
// matching order. A null primitive gives an edge with no curve at all, whereas MakeCurve with null
// gives a curve without a primitive.
inline intrusive_ptr<Ky::KymEdge> MakeEdge(Ky::KymModel& model, intrusive_ptr<Ky::KymVertex> v0,
                                           intrusive_ptr<Ky::KymVertex> v1, std::shared_ptr<ON_Curve> primitive)
{
    auto edge = model.Create<Ky::KymEdge>();
    if (primitive) edge->SetCurve(MakeCurve(model, std::move(primitive)));
    edge->SetVertex(0, v0);
    edge->SetVertex(1, v1);
    return edge;
}

// A face of one loop with one trimming edge on `edge`, added to `body`.
inline intrusive_ptr<Ky::KymTEdge> AddTrim(Ky::KymModel& model, Ky::KymBody& body, intrusive_ptr<Ky::KymEdge> edge,
                                           bool reverse)
{
    auto face = model.Create<Ky::KymFace>();
    auto loop = model.Create<Ky::KymLoop>();
    auto tedge = model.Create<Ky::KymTEdge>();
    tedge->SetEdge(edge);
    tedge->SetReverse3D(reverse);
    loop->AddTEdge(tedge);
    face->AddLoop(loop);
    body.AddShape(face);
    return tedge;
}

}  // namespace KyBrepTest
