/*
 * Gives a set of meshes one consistent facing by reversing some of them in place. Align puts the
 * targets into groups whose ids carry a target index and a reverse flag, lets FindReverseMesh
 * settle the flags of a group, and then has ReverseMesh carry them out. Fixed meshes decide the
 * facing of their group; without one, the signed volume of the group as a whole does. The free
 * AlignMeshDirection functions wrap a single such run.
 */
#include "kytessellation/KyaMeshDirectionAligner.h"

#include <algorithm>
#include <map>
#include <stdexcept>

#include "kyfoundation/ParallelPolicy.h"
#include "kymodel/KyaVisitors.h"
#include "kymodel/KymInstance.h"
#include "kymodel/KymMesh.h"
#include "kytessellation/KyaMeshBody.h"

namespace Ky {

// A null instance keeps the earlier targets; otherwise the collected meshes replace them.
void KyaMeshDirectionAligner::SetTargets(boost::intrusive_ptr<KymInstance> const& instance)
{
    if (!instance) return;
    KyaElementCollectVisitor<KymMesh> visitor;
    instance->Traverse(visitor);
    m_targets = std::move(visitor.m_elements);
}

// The index is not range-checked here, so target must be below the number of targets. A mesh
// counts as usable only with at least one vertex and one triangle.
bool KyaMeshDirectionAligner::IsUsable(std::size_t target) const
{
    KymMesh const* mesh = m_targets[target].get();
    if (!mesh) return false;
    const auto primitive = mesh->GetPrimitive();
    if (!primitive) return false;
    const auto vertices = primitive->GetVertexArray();
    const auto triangles = primitive->GetVertexIndexArray();
    return vertices && !vertices->empty() && triangles && !triangles->empty();
}

// Both output lists are optional and are appended to, not cleared. Groups are finished one after
// another, so an exception in one leaves the earlier groups already reversed and the later ones
// untouched.
void KyaMeshDirectionAligner::Align(MeshList* reversed, std::vector<MeshList>* conflicts) const
{
    if (m_targets.empty()) return;
    std::vector<Group> groups;
    CreateMeshGroup(groups);
    for (Group& group : groups) {
        FindReverseMesh(group, conflicts);
        ReverseMesh(group, reversed);
    }
}

namespace {

// Six times the signed volume of the mesh about c.
double SixfoldVolume(KyaMeshPrimitive const& mesh, ON_3dPoint const& c)
{
    const auto vertices = mesh.GetVertexArray();
    const auto triangles = mesh.GetVertexIndexArray();
    if (!vertices || !triangles) return 0.0;
    const auto& p = *vertices;
    double sum = 0.0;
    for (const auto& t : *triangles) {
        const ON_3dVector a = p.at(t.index[0]) - c, b = p.at(t.index[1]) - c, d = p.at(t.index[2]) - c;
        // Each term is six times the signed volume of the tetrahedron between c and the triangle,
        // positive when the triangle winds counterclockwise seen from the side away from c. With c
        // at the origin and corners (1,0,0), (0,1,0), (0,0,1) the term is 1, for a volume of 1/6.
        sum += ON_DotProduct(a, ON_CrossProduct(b, d));
    }
    return sum;
}

// The box and the volume of a mesh index its vertices by the corners: a corner outside them is refused first.
void CheckCorners(KyaMeshPrimitive const& mesh)
{
    const auto vertices = mesh.GetVertexArray();
    const auto triangles = mesh.GetVertexIndexArray();
    if (!triangles) return;
    // A missing vertex array counts as size zero, so the first triangle then throws.
    const std::size_t size = vertices ? vertices->size() : 0;
    for (const auto& t : *triangles)
        for (std::size_t c : t.index)
            if (c >= size) throw std::out_of_range("triangle corner outside the vertex array");
}

}  // namespace

void KyaMeshDirectionAligner::FindReverseMesh(Group& group, std::vector<MeshList>* conflicts) const
{
    // Holds positions within the group, not target indices.
    std::vector<std::size_t> fixed;
    for (std::size_t k = 0; k < group.size(); ++k) {
        KymMesh const* mesh = m_targets[group[k].GetIndex()].get();
        if (std::any_of(m_fixedMeshes.begin(), m_fixedMeshes.end(), [&](auto const& f) { return f.get() == mesh; }))
            fixed.push_back(k);
    }
    // Toggling every member at once keeps their facing relative to each other.
    const auto toggleAll = [&group] {
        for (MeshID& id : group) id.Toggle();
    };
    if (!fixed.empty()) {
        const bool flag = group[fixed.front()].IsReverse();
        const bool agree =
            std::all_of(fixed.begin(), fixed.end(), [&](std::size_t k) { return group[k].IsReverse() == flag; });
        if (agree) {
            // With two fixed members flagged and a free one not, the toggle clears both fixed
            // flags and sets the free one: the fixed meshes stay as they are and the free mesh is
            // reversed instead.
            if (flag) toggleAll();
        } else if (conflicts) {
            MeshList& list = conflicts->emplace_back();
            for (std::size_t k : fixed) list.push_back(m_targets[group[k].GetIndex()]);
        }
        return;
    }
    for (MeshID const& id : group)
        if (const auto primitive = m_targets[id.GetIndex()]->GetPrimitive()) CheckCorners(*primitive);
    ON_BoundingBox box;
    for (MeshID const& id : group) {
        ON_BoundingBox b;
        if (m_targets[id.GetIndex()]->CalcBoundingBox(b) && b.IsValid()) box.Union(b);
    }
    // All members are measured from the same point, so their sums add up to the volume of the
    // group as one surface. For an open surface the result depends on that point, and the centre
    // of the common box ties it to the group's own position.
    const ON_3dPoint c = box.IsValid() ? box.Center() : ON_3dPoint::Origin;
    // Member sums are added in member order: a total near zero keeps its sign from run to run.
    std::vector<double> sums(group.size(), 0.0);
    const std::int64_t n = std::int64_t(group.size());
    // An exception must not leave an OpenMP region, so the first one is kept and rethrown after
    // the loop.
    std::exception_ptr failure;
#pragma omp parallel for schedule(static) if (Ky::Parallel::Worth(group.size(), 2))
    for (std::int64_t k = 0; k < n; ++k) {
        try {
            const auto primitive = m_targets[group[k].GetIndex()]->GetPrimitive();
            const double s = primitive ? SixfoldVolume(*primitive, c) : 0.0;
            // A flagged member counts as if it were already reversed, which negates its volume.
            sums[k] = group[k].IsReverse() ? -s : s;
        } catch (...) {
#pragma omp critical
            if (!failure) failure = std::current_exception();
        }
    }
    if (failure) std::rethrow_exception(failure);
    double total = 0.0;
    for (double s : sums) total += s;
    // Toggling all flags negates the total. An unflagged member of -6 and a flagged one of 2 give
    // -6 - 2 = -8; after the toggle only the first is reversed, and the total is 8. A total of
    // exactly zero keeps the flags.
    if (total < 0.0) toggleAll();
}

void KyaMeshDirectionAligner::ReverseMeshPrimitive(KyaMeshPrimitive& mesh)
{
    // Each distinct normal array gets one negated copy, so meshes of this target that shared it still do.
    std::map<std::vector<ON_3dVector> const*, std::shared_ptr<std::vector<ON_3dVector>>> negated;
    const auto negate = [&negated](KyaMeshPrimitive& m) {
        const auto normals = m.GetNormalArray();
        if (!normals) return;
        auto& copy = negated[normals.get()];
        if (!copy) {
            // The negation works on a copy, so other holders of the old array keep their normals.
            copy = std::make_shared<std::vector<ON_3dVector>>(*normals);
            for (ON_3dVector& v : *copy) v.Reverse();
        }
        m.SetNormalArray(copy);
    };
    if (auto* body = dynamic_cast<KyaMeshBody*>(&mesh)) {
        // The body's triangles are computed from its face meshes: those are the ones to reverse.
        for (auto const& [face, faceMesh] : body->GetAllTessellatedFaces())
            if (faceMesh) faceMesh->ReverseFaces(false);
        negate(*body);
        for (auto const& [face, faceMesh] : body->GetAllTessellatedFaces())
            if (faceMesh) negate(*faceMesh);
        return;
    }
    mesh.ReverseFaces(false);
    negate(mesh);
}

void KyaMeshDirectionAligner::ReverseMesh(Group const& group, MeshList* reversed) const
{
    for (MeshID const& id : group) {
        // The flags must be final by now, because each flagged mesh is reversed right here.
        if (!id.IsReverse()) continue;
        const auto& mesh = m_targets[id.GetIndex()];
        if (const auto primitive = mesh->GetModifiablePrimitive()) ReverseMeshPrimitive(*primitive);
        if (reversed) reversed->push_back(mesh);
    }
}

void AlignMeshDirection(KyaMeshDirectionAligner::MeshList const& meshes, double vertexMergeTolerance,
                        double edgeDistanceTolerance, double edgeAngleTolerance,
                        KyaMeshDirectionAligner::MeshList* reversed)
{
    KyaMeshDirectionAligner aligner;
    aligner.SetTargets(meshes);
    aligner.SetVertexMergeTolerance(vertexMergeTolerance);
    aligner.SetEdgeDistanceTolerance(edgeDistanceTolerance);
    aligner.SetEdgeAngleTolerance(edgeAngleTolerance);
    aligner.Align(reversed, nullptr);
}

void AlignMeshDirection(KyaMeshDirectionAligner::MeshList const& meshes, KyaMeshDirectionAligner::MeshList* reversed)
{
    AlignMeshDirection(meshes, 0.0, 0.0, 0.0, reversed);
}

void AlignMeshDirection(boost::intrusive_ptr<KymInstance> instance, double vertexMergeTolerance,
                        double edgeDistanceTolerance, double edgeAngleTolerance,
                        KyaMeshDirectionAligner::MeshList* reversed)
{
    // This aligner only gathers the meshes of the instance; the overload for lists does the run
    // with its own. A null instance gives an empty list, for which Align returns at once.
    KyaMeshDirectionAligner collector;
    collector.SetTargets(instance);
    AlignMeshDirection(collector.GetTargets(), vertexMergeTolerance, edgeDistanceTolerance, edgeAngleTolerance,
                       reversed);
}

void AlignMeshDirection(boost::intrusive_ptr<KymInstance> instance, KyaMeshDirectionAligner::MeshList* reversed)
{
    AlignMeshDirection(std::move(instance), 0.0, 0.0, 0.0, reversed);
}

}  // namespace Ky
