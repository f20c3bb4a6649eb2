#pragma once
// One straight side of the tessellation grid in UV, shared by the cells on both sides of it.
#include <boost/noncopyable.hpp>

#include "opennurbs.h"

namespace Ky::Tessellator {

class Cell;
class Factory;
class Vertex;

class Boundary : boost::noncopyable {
public:
    enum Type { Straight = 0, Curved = 1, Degenerate = 2, Untested = 3 };

    // Runs from the end with the lower parameter to the one with the higher parameter.
    Boundary(Vertex* start, Vertex* end);

    // Halves the boundary at uv (a new grid vertex); nothing when it is already split.
    void Split(Factory& factory, ON_2dPoint const& uv);
    // The type, testing the side of the owning cell's patch first when it is untested.
    int TestStraight(double tolerance);

    Boundary* m_children[2] = {nullptr, nullptr};
    Vertex* m_start;
    Vertex* m_end;
    int m_type = Untested;
    // The cell that took the boundary last; it spans one whole side of that cell's node.
    Cell* m_cell = nullptr;
    // The triangulator's half-edge along this side; never read here.
    void* m_halfEdge = nullptr;
    // The tolerance a straight type was found with: a finer tolerance tests again.
    double m_straightTolerance = 0.0;
};

}  // namespace Ky::Tessellator
