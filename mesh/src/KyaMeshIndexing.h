#pragma once
// Walks over the index arrays of a mesh, in either form, and the order that welds equal colours.
#include "KyaMeshPrimitive.h"

namespace Ky::MeshIndexing {

using TriangleIndex = KyaMeshPrimitive::TriangleIndex;
using IndexArray = KyaMeshPrimitive::IndexArray;

// Colours ordered by their packed value, for maps that weld equal colours.
struct ColorLess {
    bool operator()(const ON_Color& a, const ON_Color& b) const
    {
        return static_cast<unsigned int>(a) < static_cast<unsigned int>(b);
    }
};

// Calls f(size_t&) for every entry: per triangle in order, or per corner (triangle by triangle, corners 0, 1, 2).
template <class F>
void ForEachIndex(IndexArray& a, F&& f)
{
    if (auto* perTriangle = boost::get<std::vector<size_t>>(&a)) {
        for (size_t& i : *perTriangle) f(i);
    } else {
        for (TriangleIndex& t : boost::get<std::vector<TriangleIndex>>(a))
            for (size_t& i : t.index) f(i);
    }
}

template <class F>
void ForEachIndex(std::vector<TriangleIndex>& triangles, F&& f)
{
    for (TriangleIndex& t : triangles)
        for (size_t& i : t.index) f(i);
}

// The number of triangles an index array describes (one entry per triangle in either form).
inline size_t TriangleCount(const IndexArray& a)
{
    if (const auto* perTriangle = boost::get<std::vector<size_t>>(&a)) return perTriangle->size();
    return boost::get<std::vector<TriangleIndex>>(a).size();
}

// Gives `p` an array of its own when anything else holds the same one, so that changing it in
// place touches this mesh alone.
template <class T>
void Detach(std::shared_ptr<T>& p)
{
    if (p && p.use_count() > 1) p = std::make_shared<T>(*p);
}

// Removes the elements whose `remove(position)` is true, keeping the order of the rest, and gives
// back storage once the vector has fallen below half its capacity.
template <class V, class Pred>
void RemoveIf(V& v, Pred&& remove)
{
    size_t out = 0;
    for (size_t i = 0; i < v.size(); ++i)
        if (!remove(i)) v[out++] = v[i];
    v.resize(out);
    if (v.size() < v.capacity() / 2) V(v).swap(v);
}

template <class Pred>
void RemoveIf(IndexArray& a, Pred&& remove)
{
    if (auto* perTriangle = boost::get<std::vector<size_t>>(&a))
        RemoveIf(*perTriangle, remove);
    else
        RemoveIf(boost::get<std::vector<TriangleIndex>>(a), remove);
}

}  // namespace Ky::MeshIndexing
