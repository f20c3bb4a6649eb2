#pragma once
// The plain triangulation's own records: per triangle its three corners and, per side, the twin's number
// (triangle * 3 + side), all 32 bits; corners read from one point array, constraint ids in a side table of the
// few sides that carry one. Splits, flips, the constraint walk and the retrieval work on the numbers, and give the
// records the half-edge structure gives: the faces in the order made, each starting at the side LinkFace puts
// first, every vertex's incident side the one that structure would hold.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "kygeometry/DelaunayTriangulator.h"

namespace Ky::DelaunayTriangulator {

// Ids that come out as constraint records: not the fixed sides of cells.
inline bool IsConstraintId(std::int32_t id)
{
    return id != 0 && id != kFixedEdge && id != -kFixedEdge;
}

class IndexTriangulation {
public:
    static constexpr std::uint32_t kNone = 0x7FFFFFFFu;
    // On a twin number: the side itself carries a constraint id (in the side table).
    static constexpr std::uint32_t kIdBit = 0x80000000u;

    struct Triangle {
        std::uint32_t v[3];
        // Twin of side i (from corner i to corner i + 1), kNone on the enclosing triangle's sides.
        std::uint32_t n[3];
    };
    static_assert(sizeof(Triangle) == 24);

    struct Settings {
        double tolerance;
        double epsilon;
        double squaredTolerance;
        bool examineLoopCorners;
        std::size_t maxConstraintSteps;
        bool* loopIntersected;
        bool* constraintInsertionFailed;
    };

    // Whether the walk can locate these points (enough of them, a box of some size).
    static bool Usable(std::vector<Point> const& points);

    // The points as vertices 0 .. n - 1 and the enclosing triangle round them.
    IndexTriangulation(std::vector<Point> const& points, std::size_t constraintCount, Settings const& settings);

    // Every point in order; frees points once the walk's grid is made from them.
    void InsertPoints(std::vector<Point>& points, std::vector<std::size_t> const& order);
    // Constraint k between its vertices (offset by nothing); throws on failure.
    void WalkConstraint(std::vector<Constraint> const& constraints, std::size_t k);
    // The triangles inside the loops as records (see the triangulator's RetrieveTriangles).
    void Retrieve(std::vector<TriangleFace>* faces, std::vector<TriangleHalfEdge>& halfEdges,
                  std::vector<TriangleVertex>& vertices, std::vector<ConstraintOutput>* constraintOutputs,
                  std::vector<Constraint> const& constraints);

private:
    // A side's twin entry with its constraint id, lifted out while its triangle is rewritten.
    struct Side {
        std::uint32_t n;
        std::int32_t id;
    };

    static std::uint32_t Next(std::uint32_t s) { return s % 3 == 2 ? s - 2 : s + 1; }
    static std::uint32_t Prev(std::uint32_t s) { return s % 3 == 0 ? s + 2 : s - 1; }
    std::uint32_t Origin(std::uint32_t s) const { return m_triangles[s / 3].v[s % 3]; }
    std::uint32_t Twin(std::uint32_t s) const { return m_triangles[s / 3].n[s % 3] & ~kIdBit; }
    std::int32_t Id(std::uint32_t s) const;
    void SetId(std::uint32_t s, std::int32_t id);
    int Special(std::uint32_t v) const
    {
        const std::uint32_t k = v - m_superBase;
        return k < 3 ? -static_cast<int>(k) - 1 : 0;
    }
    void Corners(std::uint32_t f, ON_2dPoint c[3]) const
    {
        Triangle const& t = m_triangles[f];
        for (int i = 0; i < 3; ++i) c[i] = m_points[t.v[i]];
    }

    std::uint32_t NewTriangle();
    // Lifts side s out of its triangle. Inline: every split and flip moves four sides, and few carry an id.
    Side Take(std::uint32_t s)
    {
        Side x{m_triangles[s / 3].n[s % 3], 0};
        if (x.n & kIdBit) x.id = TakeId(s);
        return x;
    }
    // Puts side x, which was at slot from, at slot s, and points its twin back at it.
    void Put(std::uint32_t s, Side x, std::uint32_t from)
    {
        m_triangles[s / 3].n[s % 3] = x.n;
        if (x.n & kIdBit) m_ids[s] = x.id;
        const std::uint32_t twin = x.n & ~kIdBit;
        if (twin != kNone && s != from) {
            std::uint32_t& back = m_triangles[twin / 3].n[twin % 3];
            back = (back & kIdBit) | s;
        }
    }
    std::int32_t TakeId(std::uint32_t s);

    void SplitInside(std::uint32_t f, std::uint32_t v, std::uint32_t out[3]);
    void SplitOnEdge(std::uint32_t v, std::uint32_t e, std::uint32_t out[4]);
    void FlipEdge(std::uint32_t e, std::uint32_t out[2]);
    bool IsIllegalEdge(std::uint32_t p, std::uint32_t e) const;
    void LegalizeEdge(std::uint32_t p, std::uint32_t e);
    void InsertPointInLeaf(std::uint32_t f, PointRelation relation, double locateTolerance, double classifyTolerance,
                           std::uint32_t v);

    // The relation insertion may act on (see ExactRelation), and the triangle that holds p by exact orientation.
    PointRelation ExactRelationIn(std::uint32_t f, PointRelation relation, ON_2dPoint const& p) const;
    std::uint32_t ExactlyLocate(ON_2dPoint const& p, std::uint32_t start) const;
    std::uint32_t Locate(ON_2dPoint const& p, double margin, std::uint32_t start) const;
    std::uint32_t SearchAround(double tolerance, ON_2dPoint const& p, std::uint32_t start,
                               PointRelation& relation) const;

    void CollectOutgoing(std::uint32_t v, std::vector<std::uint32_t>& out) const;
    std::uint32_t FindOutgoing(std::uint32_t from, std::uint32_t to) const;
    bool CanFlipNearestIntersectEdge(std::uint32_t from, std::uint32_t e) const;
    bool InsertConstraintStep(std::uint32_t from, std::uint32_t to, std::int32_t id, std::uint32_t& next);
    [[noreturn]] void FailConstraint();

    Settings m_settings;
    std::vector<ON_2dPoint> m_points;
    std::vector<void*> m_attributes;
    // Per vertex the side that the half-edge structure would hold as its incident one, or kNone.
    std::vector<std::uint32_t> m_incident;
    std::vector<Triangle> m_triangles;
    std::unordered_map<std::uint32_t, std::int32_t> m_ids;
    std::unordered_map<std::uint32_t, std::uint32_t> m_duplicates;
    std::uint32_t m_superBase = 0;
};

}  // namespace Ky::DelaunayTriangulator
