#pragma once

namespace KyHLR {

// The kind bits of edges and strokes and the masks built from them; HLRProjectedTriangleEdge exposes them as its own.
struct HLREdgeKinds {
    static constexpr int NO_TYPE = 0;
    static constexpr int LEFT_FACE_FRONT = 0x001;
    static constexpr int RIGHT_FACE_FRONT = 0x002;
    static constexpr int CONVEX_TEND_EDGE = 0x004;
    static constexpr int CONCAVE_TEND_EDGE = 0x008;
    static constexpr int BOUNDARY_EDGE = 0x010;
    static constexpr int CONVEX_SHARP_EDGE = 0x020;
    static constexpr int CONCAVE_SHARP_EDGE = 0x040;
    static constexpr int VISIBLE_EDGE = 0x080;
    static constexpr int FREE_EDGE = 0x200;
    static constexpr int DIMENSION_LINE = 0x400;

    static constexpr int VISIBLE_MASK = VISIBLE_EDGE;
    static constexpr int SILHOUETTE_MASK = LEFT_FACE_FRONT | RIGHT_FACE_FRONT | BOUNDARY_EDGE;
    static constexpr int CONVEX_TEND_EDGE_MASK = CONVEX_TEND_EDGE | CONVEX_SHARP_EDGE;
    static constexpr int CONCAVE_TEND_EDGE_MASK = CONCAVE_TEND_EDGE | CONCAVE_SHARP_EDGE;
    static constexpr int SHARP_EDGE_MASK = CONVEX_SHARP_EDGE | CONCAVE_SHARP_EDGE;
    static constexpr int CONVEX_SHARP_EDGE_MASK = CONVEX_SHARP_EDGE;
    static constexpr int CONCAVE_SHARP_EDGE_MASK = CONCAVE_SHARP_EDGE;
    static constexpr int VISIBLE_SILHOUETTE_MASK = SILHOUETTE_MASK | VISIBLE_EDGE;
    static constexpr int VISIBLE_SHARP_EDGE_MASK = SHARP_EDGE_MASK | VISIBLE_EDGE;
    static constexpr int VISIBLE_CONVEX_SHARP_EDGE_MASK = CONVEX_SHARP_EDGE | VISIBLE_EDGE;
    static constexpr int VISIBLE_CONCAVE_SHARP_EDGE_MASK = CONCAVE_SHARP_EDGE | VISIBLE_EDGE;
    static constexpr int VISIBLE_FREE_EDGE_MASK = FREE_EDGE | VISIBLE_EDGE;
    static constexpr int VISIBLE_DIMENSION_LINE_MASK = DIMENSION_LINE | VISIBLE_EDGE;
    // A long stroke on the outermost outline of the drawing; the bit has no single-bit name.
    static constexpr int OUTER_SILHOUETTE_EDGE_MASK = 0x100;
    static constexpr int FREE_EDGE_MASK = FREE_EDGE;
    static constexpr int DIMENSION_LINE_MASK = DIMENSION_LINE;
    static constexpr int ALL_MASK = SILHOUETTE_MASK | SHARP_EDGE_MASK | FREE_EDGE | DIMENSION_LINE;
};

}  // namespace KyHLR
