/*
 * Strokes works out a drawing's expected strokes from the model and the view: it places each
 * visited body's triangles in the world, puts a reference line before the other lines, runs
 * CalcSilhouette and scales the result to client pixels by the returned reference. WindowMatrix is
 * the shared base of Project, which goes from world to pixels, and of Strokes, which inverts it to
 * find the reference's ends. RoutesOf and ComposeRoute reach a body's transforms from below, as a
 * check on paths gathered from above. Nothing is kept between calls, but the results follow the
 * view's present camera and client size, so a drawing must be compared before either changes.
 */
#include "ExpectedDrawing.h"

#include "merovant/CalcSilhouetteCommand.h"

#include <KyaMeshPrimitive.h>
#include <kyhlr/HLRCalcSilhouette.h>
#include <kymodel/KymBody.h>
#include <kymodel/KymInstance.h>
#include <kymodel/KymMesh.h>
#include <kymodel/KymPolyline.h>
#include <kyrender/KyvView.h>

#include <algorithm>

namespace ExpectedDrawing {

namespace {

// Indexed by a stroke's m_type, so the order is fixed; 6 is the type that Strokes gives to the
// work instance's lines.
const char* const kNames[7] = {"silhouette", "hidden", "sunken_sharp", "raised_sharp", "face", "unknown", "move_line"};

// viewport * projection * model-view, as a window maps world points (y down).
ON_Xform WindowMatrix(Ky::KyvView& view, const CRect& client)
{
    ON_Xform modelView, projection;
    double nearValue = 0, farValue = 0;
    view.GetProjector(modelView, projection, nearValue, farValue, nullptr);
    ON_Xform window(1.0);
    window.m_xform[0][0] = client.Width() / 2.0;
    // Projected y grows upwards and window y downwards, hence the minus. For a client of (10, 20)
    // to (410, 320), y becomes -150 * y + 170, so 1 lands on 20 and -1 on 320.
    window.m_xform[1][1] = -client.Height() / 2.0;
    window.m_xform[0][3] = client.left + client.Width() / 2.0;
    window.m_xform[1][3] = client.top + client.Height() / 2.0;
    return window * projection * modelView;
}

// The division by w is what makes a perspective projection and its inverse come out right; for a
// plain placement w is 1.
ON_3dPoint Apply(const ON_Xform& m, const ON_3dPoint& p)
{
    const ON_4dPoint h = m * ON_4dPoint(p.x, p.y, p.z, 1.0);
    return ON_3dPoint(h.x / h.w, h.y / h.w, h.z / h.w);
}

// Both arrays are copied, so nothing done to the world mesh can reach the body's cache or shape.
boost::intrusive_ptr<Ky::KymMesh> WorldMesh(const Ky::KyaMesh& source, const ON_Xform& xform, Ky::KymModel& scratch)
{
    boost::intrusive_ptr<Ky::KyaMesh> primitive(new Ky::KyaMesh);
    auto vertices = std::make_shared<Ky::KyaMeshPrimitive::VertexArray>();
    for (const ON_3dPoint& p : *source.GetVertexArray()) vertices->push_back(Apply(xform, p));
    primitive->SetVertexArray(vertices);
    primitive->SetVertexIndexArray(
        std::make_shared<Ky::KyaMeshPrimitive::TriangleArray>(*source.GetVertexIndexArray()));
    auto mesh = scratch.Create<Ky::KymMesh>();
    mesh->SetPrimitive(primitive);
    return mesh;
}

// The route is passed by value, so each parent continues its own copy. An assembly used by two
// instances gives two routes; an instance without a parent assembly, or whose assembly has no
// parent instance, ends one.
void Walk(Ky::KymInstance* instance, std::vector<Ky::KymInstance*> route,
          std::vector<std::vector<Ky::KymInstance*>>& out)
{
    route.push_back(instance);
    Ky::KymAssembly* assembly = instance->GetParentAssembly();
    if (!assembly || assembly->GetParentInstances().empty()) {
        out.push_back(route);
        return;
    }
    for (Ky::KymInstance* up : assembly->GetParentInstances()) Walk(up, route, out);
}

}  // namespace

double Tolerance(const Ky::KymModel& model)
{
    ON_BoundingBox box;
    model.GetRootInstance()->CalcBoundingBox(box, false, false);
    const ON_3dVector d = box.m_max - box.m_min;
    return 0.0002 * std::max({d.x, d.y, d.z});
}

std::vector<std::vector<Ky::KymInstance*>> RoutesOf(const Ky::KymBody& body)
{
    std::vector<std::vector<Ky::KymInstance*>> routes;
    for (Ky::KymInstance* parent : body.GetParentInstances()) Walk(parent, {}, routes);
    return routes;
}

ON_Xform ComposeRoute(const std::vector<Ky::KymInstance*>& route)
{
    ON_Xform world(1.0);
    // The route climbs from the body's instance, so each further transform is outer and goes on
    // the left. An instance without a transform counts as the identity.
    for (Ky::KymInstance* instance : route)
        if (instance->GetTransform()) world = *instance->GetTransform() * world;
    return world;
}

ON_2dPoint Project(Ky::KyvView& view, const ON_3dPoint& world)
{
    CRect client;
    view.GetClientRect(&client);
    const ON_3dPoint p = Apply(WindowMatrix(view, client), world);
    return ON_2dPoint(p.x, p.y);
}

bool Strokes(Ky::KyvView& view, const Ky::KymModel& model, double sharpEdgeAngle, const Placement& placement,
             std::map<std::string, Polylines>& out)
{
    const double tolerance = Tolerance(model);
    Ky::KyaBodyCollectVisitor::Result bodies;
    Ky::KyaBodyCollectVisitor visitor(true, &bodies);
    model.Traverse(visitor);
    auto scratch = Ky::KymModel::CreateModel();
    std::vector<boost::intrusive_ptr<Ky::KymMesh>> meshes;
    for (const auto& [body, path] : bodies) {
        const ON_Xform world = placement(path);
        const auto& proxies = body->GetProxyMeshes();
        const auto cached = proxies.find(Ky::ProxyMeshMapKey(tolerance, 8.0));
        // The lookup can return an entry whose key is not exactly the one asked for, so both
        // halves of the key are compared again. Otherwise a finer tessellation would be taken and
        // the strokes would differ.
        if (cached != proxies.end() && cached->first.m_dFirst == tolerance && cached->first.m_dSecond == 8.0) {
            meshes.push_back(WorldMesh(*cached->second->GetPrimitive(), world, *scratch));
            continue;
        }
        for (const auto& shape : body->GetShapes())
            if (auto* mesh = dynamic_cast<Ky::KymMesh*>(shape.get()); mesh && mesh->GetPrimitive())
                meshes.push_back(WorldMesh(*mesh->GetPrimitive(), world, *scratch));
    }

    CRect client;
    view.GetClientRect(&client);
    ON_Xform inverse = WindowMatrix(view, client);
    inverse.Invert();
    std::vector<KyHLR::UserPolyline> lines;
    // The reference must be the first line, because strokes[0] is read back as its image. Its ends
    // are the world points that project onto the client's top left and bottom right corners.
    lines.push_back({{Apply(inverse, ON_3dPoint(client.left, client.top, 0)),
                      Apply(inverse, ON_3dPoint(client.right, client.bottom, 0))},
                     0});
    for (const auto& child : model.GetRootInstance()->GetChildAssembly()->GetChildInstances()) {
        if (child->GetName() != L"----****work_instance****----" || !child->GetChildBody()) continue;
        for (const auto& shape : child->GetChildBody()->GetShapes()) {
            const auto* polyline = dynamic_cast<const Ky::KymPolyline*>(shape.get());
            if (polyline && polyline->IsVisible() && polyline->GetPoints().size() == 2)
                lines.push_back({polyline->GetPoints(), 6});
        }
        // One matching child that has a body is enough; later ones with the same name are not
        // looked at.
        break;
    }

    KyHLR::ProjectorCriteria criteria;
    criteria.m_bSilhouette = criteria.m_bHiddenLine = criteria.m_bConcaveSharpEdge = criteria.m_bConvexSharpEdge = true;
    criteria.m_dSharpEdgeAngle = sharpEdgeAngle;
    KyHLR::ViewInfoCriteria viewInfo;
    viewInfo.m_viewport = client;
    if (!view.GetProjector(viewInfo.m_modelView, viewInfo.m_projection, viewInfo.m_dNear, viewInfo.m_dFar, nullptr))
        return false;
    std::vector<KyHLR::StrokeLine> strokes;
    if (!KyHLR::CalcSilhouette(criteria, viewInfo, meshes, lines, strokes, nullptr) || strokes.empty()) return false;
    // The reference's image gives the scale: a point halfway between r0 and r1 in x lands in the
    // middle of the client's width. The call to at() throws if the image has fewer than two
    // points.
    const ON_2dPoint r0 = strokes[0].m_points.at(0), r1 = strokes[0].m_points.at(1);
    std::vector<KyHLR::StrokeLine> mapped;
    for (std::size_t i = 1; i < strokes.size(); ++i) {
        KyHLR::StrokeLine& line = mapped.emplace_back();
        line.m_type = strokes[i].m_type;
        for (const ON_2dPoint& p : strokes[i].m_points)
            line.m_points.emplace_back((p.x - r0.x) / (r1.x - r0.x) * client.Width() + client.left,
                                       (p.y - r0.y) / (r1.y - r0.y) * client.Height() + client.top);
    }
    // This follows the mapping because the length limit is in pixels.
    DropDotStrokes(mapped);
    // The caller's map is emptied only on success; after a false return it still holds its former
    // content. A kind without strokes gets no key.
    out.clear();
    for (const KyHLR::StrokeLine& line : mapped) out[kNames[line.m_type]].push_back(line.m_points);
    return true;
}

}  // namespace ExpectedDrawing
