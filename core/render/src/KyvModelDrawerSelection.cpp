// The drawer's services to selections: drawing a selected element in the highlight colour, the label text of a
// highlighted element, and the selection portion made from the primitive ids a pick pass collected.
#include <GL/glew.h>

#include "kyrender/KyvModelDrawer.h"

#include <ppl.h>

#include <algorithm>
#include <sstream>
#include <stdexcept>

#include "kyfoundation/ScopeExit.h"
#include "kymodel/KymBody.h"
#include "kymodel/KymIVoxel.h"
#include "kymodel/KymLineSet.h"
#include "kymodel/KymMesh.h"
#include "kymodel/KymModel.h"
#include "kymodel/KymPointSet.h"
#include "kyrender/KycPickFilter.h"
#include "kyrender/KyvRenderingContext.h"
#include "kyrender/KyvSelectionInfo.h"
#include "kyrender/KyvSelectionPortions.h"
#include "kyrender/ShapeDowncast.h"

namespace Ky {

namespace {

// Serves selections at both ends: it turns the ids gathered by a pick into a portion, and later
// draws or labels the element that portion belongs to. OnCreateShapeSelectionPortion picks the
// maker by shape class, and the filter decides what the ids stand for. DrawSelectedElement lends
// the drawer another context, the selection and its colour for the length of one call, then runs
// the ordinary draw routines, which see m_pDrawingSelection and draw the highlight. The borrowed
// state is put back by scope guards, so an exception does not leave it behind.
constexpr std::size_t kSortChunk = 2048;

// A portion of class P holding the ids sorted without duplicates.
template <class P, class T>
KyvModelDrawer::Portion MakePortion(std::vector<T> ids)
{
    // Sorting first is what lets unique drop every duplicate, since it only compares neighbours:
    // 7, 3, 7 becomes 3, 7. The list is taken by value, so the caller's ids stay as they were.
    concurrency::parallel_buffered_sort(ids.begin(), ids.end(), std::less<>(), kSortChunk);
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    auto portion = std::make_shared<P>();
    portion->SetIds(std::move(ids));
    return portion;
}

// Triangle corner 3t + k of the mesh, mapped by f(triangle, k) for every id.
template <class T, class F>
std::vector<T> MapCorners(const KyaMeshPrimitive* primitive, const std::vector<unsigned>& ids, F f)
{
    // Without a primitive or index array n is 0: an empty id list still gives an empty result, but
    // any id throws.
    const auto faces = primitive ? primitive->GetVertexIndexArray() : nullptr;
    const std::size_t n = faces ? faces->size() : 0;
    std::vector<T> out;
    out.reserve(ids.size());
    for (unsigned id : ids) {
        // Three consecutive ids belong to one triangle: id 7 is triangle 2, corner 1.
        const std::size_t t = id / 3;
        if (t >= n) throw std::out_of_range("invalid vector subscript");
        out.push_back(f((*faces)[t], id % 3));
    }
    return out;
}

// Null for a missing portion, another class or an empty id list, so a non-null result can be asked
// for its first id.
template <class P>
const P* ListedPortion(const KyvSelectionPortion* portion)
{
    const auto* p = dynamic_cast<const P*>(portion);
    return p && !p->GetIds().empty() ? p : nullptr;
}

}  // namespace

void KyvModelDrawer::DrawSelectedElement(const KyvSelectionInfo& info, const ON_Color& color, KyvRenderingContext* rc,
                                         bool wholeBody, bool depthTest)
{
    const boost::intrusive_ptr<KymShape> shape = info.GetElement();
    KymModel* model = shape ? shape->GetModel() : nullptr;
    // A shape that is no longer part of a model is not drawn.
    if (!model) return;
    // A portion's ids index into the element as it was when picked, so after a change they could
    // name other parts. A selection without a portion is still drawn.
    if (info.GetPortion() && info.IsElementChanged()) return;
    KyvRenderingContext* const savedRC = m_pRC;
    m_pRC = rc;
    m_pDrawingSelection = &info;
    m_selectionColor[0] = static_cast<float>(color.FractionRed());
    m_selectionColor[1] = static_cast<float>(color.FractionGreen());
    m_selectionColor[2] = static_cast<float>(color.FractionBlue());
    m_selectionColor[3] = static_cast<float>(color.FractionAlpha());
    // Ends the highlight state on every exit. If m_pDrawingSelection stayed set, the next ordinary
    // frame would be drawn as a highlight.
    Ky::ScopeExit exit([this, savedRC] {
        glDepthFunc(GL_LESS);
        m_pDrawingSelection = nullptr;
        m_pRC = savedRC;
    });
    // A new id makes the shape count as not yet drawn; with the old one OnDrawPointSet would
    // return at once for a set the frame has just drawn.
    ++m_drawID;
    const boost::intrusive_ptr<KymModel> modelPtr(model);
    OnPreDraw(modelPtr);
    if (depthTest) {
        rc->EnableDepthTest();
        // The highlight lies at the same depth as the surface already drawn, and GL_LESS would
        // reject those equal depths.
        glDepthFunc(GL_LEQUAL);
    } else {
        rc->DisableDepthTest();
    }
    bool transformed = false;
    ON_Xform product(1.0);
    for (const auto& instance : info.GetInstancePath()) {
        if (!instance || !instance->GetTransform()) continue;
        // Path order runs from the outside in: for instances A, B the product is A * B, so B acts
        // on the points first. Entries without a transform are skipped.
        product = product * *instance->GetTransform();
        transformed = true;
    }
    const ON_Xform savedModelView = rc->GetModelViewMatrix();
    const bool normalize = glIsEnabled(GL_NORMALIZE);
    if (transformed) {
        // Instance transforms may scale, which would change the length of normals and so the
        // lighting.
        glEnable(GL_NORMALIZE);
        rc->SetModelViewMatrix(savedModelView * product);
    }
    struct Restore {
        KyvRenderingContext* rc;
        bool transformed, normalize;
        ON_Xform modelView;
        ~Restore()
        {
            if (!transformed) return;
            rc->SetModelViewMatrix(modelView);
            if (!normalize) glDisable(GL_NORMALIZE);
        }
    };
    {
        // The inner block ends before OnPostDraw, so that call already sees the caller's model
        // view matrix.
        Restore restore{rc, transformed, normalize, savedModelView};
        if (wholeBody) {
            // A shape that belongs to no body draws nothing in this mode.
            if (KymBody* body = shape->GetBodyBelongTo()) OnDrawBody(body);
        } else {
            OnDrawShape(shape);
        }
    }
    OnPostDraw(modelPtr);
}

std::wstring KyvModelDrawer::CreateHighligtedElementText(const KyvSelectionInfo& info, bool bodyLabel, int&) const
{
    const boost::intrusive_ptr<KymShape> shape = info.GetElement();
    if (!shape) return {};
    if (bodyLabel) {
        // Without a body the label falls through to the portion or shape text below.
        if (const KymBody* body = shape->GetBodyBelongTo()) return body->GetLabelName();
    }
    const KyvSelectionPortion* portion = info.GetPortion().get();
    std::wostringstream text;
    // Only the first id is shown. Portions made here are sorted, so it is the smallest: ids 12, 5,
    // 9 read as "FacetFace: 5". A portion that is empty or of no listed class gets the shape's own
    // label.
    if (const auto* p = ListedPortion<KyvMeshSelectionTrianglePortion>(portion))
        text << L"FacetFace: " << p->GetIds().front();
    else if (const auto* p = ListedPortion<KyvMeshSelectionEdgePortion>(portion))
        text << L"FacetEdge: " << p->GetIds().front().first << L"-" << p->GetIds().front().second;
    else if (const auto* p = ListedPortion<KyvMeshSelectionVertexPortion>(portion))
        text << L"FacetVertex: " << p->GetIds().front();
    else if (const auto* p = ListedPortion<KyvPointSetSelectionPortion>(portion))
        text << L"Point: " << p->GetIds().front();
    else if (const auto* p = ListedPortion<KyvLineSetSelectionPortion>(portion))
        text << L"Line: " << p->GetIds().front();
    else
        return shape->GetLabelName();
    return text.str();
}

// The same white text on half-transparent black for every selection; the info is not consulted.
void KyvModelDrawer::GetHighlightedElementTextColor(const KyvSelectionInfo&, std::array<float, 4>& backColor,
                                                    std::array<float, 4>& textColor) const
{
    backColor = {0.0f, 0.0f, 0.0f, 0.5f};
    textColor = {1.0f, 1.0f, 1.0f, 1.0f};
}

// The first class that matches decides, and a shape of none of these classes gives null. Only the
// voxel case needs the current rendering context.
KyvModelDrawer::Portion KyvModelDrawer::OnCreateShapeSelectionPortion(boost::intrusive_ptr<KymShape> shape,
                                                                      const std::vector<unsigned>& ids,
                                                                      const KycPickFilter& filter)
{
    if (auto mesh = ShapeDowncast<KymMesh>(shape)) return OnCreateMeshSelectionPortion(mesh, ids, filter);
    if (auto points = ShapeDowncast<KymPointSet>(shape)) return OnCreatePointSetSelectionPortion(points, ids, filter);
    if (auto lines = ShapeDowncast<KymLineSet>(shape)) return OnCreateLineSetSelectionPortion(lines, ids, filter);
    if (auto voxel = ShapeDowncast<KymIVoxel>(shape))
        return OnCreateRasterImage3DSelectionPortion(voxel, ids, filter.m_bVolumeSlicePart, m_pRC);
    return nullptr;
}

KyvModelDrawer::Portion KyvModelDrawer::OnCreateMeshSelectionPortion(boost::intrusive_ptr<KymMesh> mesh,
                                                                     const std::vector<unsigned>& ids,
                                                                     const KycPickFilter& filter)
{
    using Triangle = KyaMeshPrimitive::TriangleIndex;
    const auto primitive = mesh ? mesh->GetPrimitive() : nullptr;
    // Vertex wins over edge and edge over face when several switches are on. For vertices and
    // edges the ids count triangle corners, so MapCorners translates them to mesh indices.
    if (filter.m_bMeshVertex)
        return MakePortion<KyvMeshSelectionVertexPortion>(MapCorners<unsigned>(
            primitive.get(), ids, [](const Triangle& t, unsigned k) { return static_cast<unsigned>(t.index[k]); }));
    if (filter.m_bMeshEdge)
        return MakePortion<KyvMeshSelectionEdgePortion>(
            MapCorners<PairSorted<unsigned>>(primitive.get(), ids, [](const Triangle& t, unsigned k) {
                // Corner k stands for the edge to the next corner, and the modulo closes the
                // triangle: k = 2 joins corner 2 to corner 0.
                return PairSorted<unsigned>(static_cast<unsigned>(t.index[k]),
                                            static_cast<unsigned>(t.index[(k + 1) % 3]));
            }));
    // Here the ids are used as triangle numbers directly, with no division by 3.
    if (filter.m_bMeshFace) return MakePortion<KyvMeshSelectionTrianglePortion>(ids);
    return nullptr;
}

KyvModelDrawer::Portion KyvModelDrawer::OnCreatePointSetSelectionPortion(boost::intrusive_ptr<KymPointSet>,
                                                                         const std::vector<unsigned>& ids,
                                                                         const KycPickFilter& filter)
{
    // Ids are point indices and need no mapping; null means the filter does not pick single
    // points.
    return filter.m_bPointSetPoint ? MakePortion<KyvPointSetSelectionPortion>(ids) : nullptr;
}

KyvModelDrawer::Portion KyvModelDrawer::OnCreateLineSetSelectionPortion(boost::intrusive_ptr<KymLineSet>,
                                                                        const std::vector<unsigned>& ids,
                                                                        const KycPickFilter& filter)
{
    // Works like the point set case, with ids kept as they come.
    return filter.m_bLineSetSegment ? MakePortion<KyvLineSetSelectionPortion>(ids) : nullptr;
}

}  // namespace Ky
