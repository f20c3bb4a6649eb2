// A version-1 mesh: vertices quantized to 16 bits within the mesh's box, four vertex indices a face (16-bit below
// 65,535 vertices), normals of three signed bytes and texture points of two 16-bit fractions, all optional but the
// vertices and faces.
#include <memory>
#include <vector>

#include "V1Body.h"

namespace {

// The normals and texture fields serve only as flags: any nonzero value means the section is
// present, with one entry per vertex.
struct Header {
    int points = 0;
    int faces = 0;
    int normals = 0;
    int texture = 0;
    ON_BoundingBox box;
};

bool ReadHeader(ON_BinaryArchive& ar, Header& h)
{
    if (!ar.ReadInt(&h.points) || !ar.ReadInt(&h.faces) || !ar.ReadInt(&h.normals) || !ar.ReadInt(&h.texture) ||
        !ar.ReadPoint(h.box.m_min) || !ar.ReadPoint(h.box.m_max))
        return false;
    if (h.points <= 0 || h.faces <= 0) {
        ar.ReportError("version-1 mesh of %d vertices and %d faces", h.points, h.faces);
        return false;
    }
    const auto n = std::uint64_t(h.points);
    // The sum is done in 64 bits and checked before any array is sized, so large counts neither
    // overflow nor cause huge allocations. Four vertices and one face with normals and texture
    // points need 24 + 8 + 12 + 16 = 60 bytes. The 65535 limit has to match the one in ReadFaces.
    const std::uint64_t bytes = 6 * n + (h.points < 65535 ? 8u : 16u) * std::uint64_t(h.faces) +
                                (h.normals ? 3 * n : 0) + (h.texture ? 4 * n : 0);
    if (bytes > ar.BytesLeftInChunk()) {
        ar.ReportError("version-1 mesh of %d vertices and %d faces is longer than its chunk", h.points, h.faces);
        return false;
    }
    return true;
}

bool ReadVertices(ON_BinaryArchive& ar, const Header& h, ON_Mesh& mesh)
{
    std::vector<short> xyz(3 * size_t(h.points));
    if (!ar.ReadShort(xyz.size(), xyz.data())) return false;
    const ON_3dVector d = h.box.Diagonal();
    // Value 0 lands on the box minimum and 65535 on its maximum. A flat box gives a zero step on
    // that axis, which puts all vertices on the plane without a division by zero.
    const ON_3dVector step(d.x / 65535.0, d.y / 65535.0, d.z / 65535.0);
    mesh.m_V.SetCapacity(h.points);
    for (size_t i = 0; i < xyz.size(); i += 3) {
        // The shorts hold unsigned values, so the cast turns a stored -1 back into 65535; without
        // it the upper half of the range would fall outside the box.
        const auto q = [&](size_t k) { return double(static_cast<unsigned short>(xyz[i + k])); };
        mesh.m_V.Append(ON_3fPoint(float(step.x * q(0) + h.box.m_min.x), float(step.y * q(1) + h.box.m_min.y),
                                   float(step.z * q(2) + h.box.m_min.z)));
    }
    return true;
}

bool ReadFaces(ON_BinaryArchive& ar, const Header& h, ON_Mesh& mesh)
{
    std::vector<int> corners(4 * size_t(h.faces));
    if (h.points < 65535) {
        std::vector<short> small(corners.size());
        if (!ar.ReadShort(small.size(), small.data())) return false;
        // Widening through unsigned short keeps index 40000 as 40000; a direct conversion from
        // short would give -25536.
        for (size_t i = 0; i < small.size(); ++i) corners[i] = static_cast<unsigned short>(small[i]);
    } else if (!ar.ReadInt(corners.size(), corners.data())) {
        return false;
    }
    mesh.m_F.SetCapacity(h.faces);
    for (size_t i = 0; i < corners.size(); i += 4) {
        ON_MeshFace& f = mesh.m_F.AppendNew();
        for (int k = 0; k < 4; ++k) f.vi[k] = corners[i + size_t(k)];
    }
    return true;
}

bool ReadNormals(ON_BinaryArchive& ar, const Header& h, ON_Mesh& mesh)
{
    // The size follows the vertex count, not the value of h.normals, so m_N runs parallel to m_V.
    std::vector<char> xyz(3 * size_t(h.points));
    if (!ar.ReadChar(xyz.size(), xyz.data())) return false;
    mesh.m_N.SetCapacity(h.points);
    // Whether plain char is signed depends on the platform, hence the cast. 127 gives 1.0 and -127
    // gives -1.0. The vectors are stored as decoded, without being brought back to unit length.
    const auto c = [&](size_t k) { return float(static_cast<signed char>(xyz[k]) / 127.0); };
    for (size_t i = 0; i < xyz.size(); i += 3) mesh.m_N.Append(ON_3fVector(c(i), c(i + 1), c(i + 2)));
    return true;
}

bool ReadTexturePoints(ON_BinaryArchive& ar, const Header& h, ON_Mesh& mesh)
{
    std::vector<short> uv(2 * size_t(h.points));
    if (!ar.ReadShort(uv.size(), uv.data())) return false;
    mesh.m_T.SetCapacity(h.points);
    // The unsigned value maps 0 to 0.0 and 65535 to 1.0, so both ends of the texture range are
    // exact.
    const auto t = [&](size_t k) { return float(static_cast<unsigned short>(uv[k]) / 65535.0); };
    for (size_t i = 0; i < uv.size(); i += 2) mesh.m_T.Append(ON_2fPoint(t(i), t(i + 1)));
    return true;
}

}  // namespace

ON_Mesh* ON_ReadV1MeshData(ON_BinaryArchive& ar)
{
    Header h;
    if (!ReadHeader(ar, h)) return nullptr;
    auto mesh = std::make_unique<ON_Mesh>();
    // The sections follow one another without markers, so they must be read in this order:
    // vertices, faces, normals, texture points. If one fails, the partly filled mesh is freed and
    // null is returned.
    if (!ReadVertices(ar, h, *mesh) || !ReadFaces(ar, h, *mesh)) return nullptr;
    if (h.normals && !ReadNormals(ar, h, *mesh)) return nullptr;
    if (h.texture && !ReadTexturePoints(ar, h, *mesh)) return nullptr;
    return mesh.release();
}
