#pragma once
// What a reader met in a file but did not take, as kinds and counts, for the one line that tells the user.
#include <array>
#include <string>

namespace Ky {

class KyxLeftOut {
public:
    // In the order the line names them.
    enum class Kind {
        Curve,
        Surface,
        Annotation,
        TextDot,
        Hatch,
        Light,
        Detail,
        ClippingPlane,
        Extrusion,
        SubD,
        OtherObject,
        ObjectWithoutLayer,
        LinkedBlock,
        MissingBlock,
        HiddenPoint,
        MeshFaceOutsideVertices,
        MeshNormalList,
        MeshColorList,
        MeshTexturePointList,
        Count_
    };

    void Add(Kind kind, long long count = 1);
    // An object of an openNURBS object type (ON::object_type) that was not converted.
    void AddObject(unsigned int objectType, long long count = 1);
    long long Count(Kind kind) const { return m_counts[static_cast<size_t>(kind)]; }
    bool IsEmpty() const;
    // "left out: 7 curves, 2 annotations, 1 linked block" in the thread's UI language; empty when nothing was left
    // out.
    std::wstring Text() const;

private:
    std::array<long long, static_cast<size_t>(Kind::Count_)> m_counts{};
};

}  // namespace Ky
