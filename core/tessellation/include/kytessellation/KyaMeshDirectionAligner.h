#pragma once
// Makes the facing of a set of mesh shapes consistent: meshes that share boundary edges (after merging their
// vertices on a grid), and optionally groups whose free edges lie close and parallel, are grouped; each group
// keeps the facing of its fixed meshes or else encloses a positive volume, and its disagreeing members are
// reversed in place.
#include <KyaMeshPrimitive.h>
#include <opennurbs.h>

#include <boost/intrusive_ptr.hpp>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "kymodel/KymInstance.h"
#include "kymodel/KymMesh.h"

namespace Ky {

class KyaMeshDirectionAligner {
public:
    using MeshList = std::vector<boost::intrusive_ptr<KymMesh>>;

    // A target inside a group: index * 2 + reverse flag.
    class MeshID {
    public:
        MeshID(std::uint32_t index, bool reverse) : m_value(index * 2u + (reverse ? 1u : 0u)) {}
        std::uint32_t GetIndex() const { return m_value >> 1; }
        bool IsReverse() const { return (m_value & 1u) != 0; }
        void Toggle() { m_value ^= 1u; }
        std::uint32_t GetValue() const { return m_value; }
        bool operator==(MeshID const&) const = default;

    private:
        std::uint32_t m_value;
    };
    using Group = std::vector<MeshID>;

    // A directed edge between merged vertices: smaller index in bits 33-63, larger in bits 2-32, bit 0 set when
    // the edge runs from the larger index to the smaller.
    using EdgeKey = std::uint64_t;
    struct EdgeMatch {
        std::uint64_t same = 0;
        std::uint64_t opposite = 0;
    };
    struct MeshEdges {
        std::vector<EdgeKey> edges;
        std::uint64_t target = 0;
    };
    struct MeshGroup {
        std::vector<EdgeKey> edges;
        std::vector<MeshID> members;
    };

    KyaMeshDirectionAligner() = default;
    explicit KyaMeshDirectionAligner(MeshList const& meshes) : m_targets(meshes) {}
    explicit KyaMeshDirectionAligner(boost::intrusive_ptr<KymInstance> const& instance) { SetTargets(instance); }

    void SetTargets(MeshList const& meshes) { m_targets = meshes; }
    // Every mesh below the instance in visiting order, the bodies' proxy meshes included; null leaves the targets.
    void SetTargets(boost::intrusive_ptr<KymInstance> const& instance);
    void SetFixedMeshes(MeshList const& meshes) { m_fixedMeshes = meshes; }
    void SetVertexMergeTolerance(double tolerance) { m_vertexMergeTolerance = tolerance; }
    void SetEdgeDistanceTolerance(double tolerance) { m_edgeDistanceTolerance = tolerance; }
    void SetEdgeAngleTolerance(double radians) { m_edgeAngleTolerance = radians; }

    MeshList const& GetTargets() const { return m_targets; }

    // Reversed meshes are appended to reversed, and the fixed meshes of each contradicting group to conflicts.
    // Targets without a primitive, vertices or triangles take no part. A triangle corner outside its vertex
    // array throws std::out_of_range before any mesh changes.
    void Align(MeshList* reversed, std::vector<MeshList>* conflicts) const;
    // Appends the groups: every closed target alone in index order, then the other groups as formed.
    void CreateMeshGroup(std::vector<Group>& groups) const;
    void FindReverseMesh(Group& group, std::vector<MeshList>* conflicts) const;
    void ReverseMesh(Group const& group, MeshList* reversed) const;

    static ON_3dPoint SnapToGrid(ON_3dPoint const& point, double t);
    static EdgeKey MakeEdgeKey(std::uint64_t a, std::uint64_t b);
    static void CancelOppositeEdges(std::vector<EdgeKey>& keys);
    static EdgeMatch CountEdgeMatches(std::vector<EdgeKey> const& a, std::vector<EdgeKey> const& b, std::size_t t);
    // The winding of the primitive reversed; normals become a negated copy, so arrays shared with other meshes
    // keep their values. A body mesh reverses its face meshes.
    static void ReverseMeshPrimitive(KyaMeshPrimitive& mesh);

private:
    // Joins groups whose free edges lie within the edge tolerances of each other.
    void MergeByProximity(std::vector<MeshGroup>& groups, std::vector<boost::intrusive_ptr<KyaMesh>> const& copies,
                          std::shared_ptr<const std::vector<ON_3dPoint>> const& vertices) const;
    bool IsUsable(std::size_t target) const;

    MeshList m_targets;
    MeshList m_fixedMeshes;
    double m_vertexMergeTolerance = 0.0;
    double m_edgeDistanceTolerance = 0.0;
    double m_edgeAngleTolerance = 0.0;
};

void AlignMeshDirection(KyaMeshDirectionAligner::MeshList const& meshes, double vertexMergeTolerance,
                        double edgeDistanceTolerance, double edgeAngleTolerance,
                        KyaMeshDirectionAligner::MeshList* reversed);
void AlignMeshDirection(KyaMeshDirectionAligner::MeshList const& meshes, KyaMeshDirectionAligner::MeshList* reversed);
void AlignMeshDirection(boost::intrusive_ptr<KymInstance> instance, double vertexMergeTolerance,
                        double edgeDistanceTolerance, double edgeAngleTolerance,
                        KyaMeshDirectionAligner::MeshList* reversed);
void AlignMeshDirection(boost::intrusive_ptr<KymInstance> instance, KyaMeshDirectionAligner::MeshList* reversed);

}  // namespace Ky
