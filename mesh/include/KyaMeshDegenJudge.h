#pragma once
#include <boost/noncopyable.hpp>

#include <cstdint>
#include <vector>

#include "KyaMeshPrimitive.h"

namespace Ky {

// Decides which triangles are degenerate (a repeated vertex index), records the decision per
// triangle, and replays it for every array that runs parallel to the triangles.
class KY_MESH_API KyaMeshDegenJudge : private boost::noncopyable {
public:
    enum EMode : std::int32_t { Judge = 0, Replay = 1 };
    static constexpr std::uint32_t kRemoved = 0xFFFFFFFFu;

    explicit KyaMeshDegenJudge(size_t nTriangles);
    virtual ~KyaMeshDegenJudge() = default;

    void SetMode(EMode eMode) { m_eMode = eMode; }
    void SetDegenTriangles(const std::vector<size_t>& triangles);
    void ResetIndex();
    bool IsExistDegen() const;

    bool operator()(const KyaMeshPrimitive::TriangleIndex& triangle);
    bool operator()(size_t nTriangle) const;
    bool operator()(const ON_2dPoint& point);
    bool operator()(KyaMeshPrimitive::MeshVertex& vertex);

    // The number of triangles the record covers; triangles beyond it are kept.
    size_t GetTriangleCount() const { return m_newIndices.size(); }

private:
    bool IsRemoved(size_t nTriangle) const
    {
        return nTriangle < m_newIndices.size() && m_newIndices[nTriangle] == kRemoved;
    }

    EMode m_eMode = Judge;
    std::vector<std::uint32_t> m_newIndices;
    size_t m_nKeptCount = 0;
    size_t m_nCurrent = 0;
    size_t m_nCorner = 0;
    std::int32_t m_nPrevVertex = -1;
};

}  // namespace Ky
