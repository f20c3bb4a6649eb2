#pragma once
// Small 3dm files for the import tests, written through our openNURBS: layers (with any parent ids, rings
// included), unit-cube meshes on them, blocks and placed references.
#include <opennurbs.h>

#include <filesystem>
#include <string>
#include <vector>

namespace PartsTest {

class Fixture3dm {
public:
    Fixture3dm();
    // A layer under `parent` (-1: a top layer); its index.
    int Layer(const std::wstring& name, int parent = -1, bool visible = true);
    // Makes the layer's parent id name `parent` afterwards (rings of parents).
    void SetParent(int layer, int parent);
    // A unit cube mesh with its lowest corner at `corner`, on the layer, in block `block` when >= 0.
    void Cube(int layer, const ON_3dPoint& corner = ON_3dPoint(0, 0, 0), int block = -1);
    // A line from `start` one unit along x, on the layer: the import leaves curves out.
    void Curve(int layer, const ON_3dPoint& start = ON_3dPoint(0, 0, 0));
    // A B-rep of one face on the plane z = `z`: a disc of radius 4 with a hole of radius 1 whose circle crosses the
    // rim, so that its trimming loops cross and the face cannot be meshed.
    void CrossingLoopsFace(int layer, double z = 0);
    int Block(const std::wstring& name);
    // A reference to `block` placed by `xform`, on the layer, itself in block `inBlock` when >= 0.
    void Reference(int block, int layer, const ON_Xform& xform, int inBlock = -1);
    bool Write(const std::filesystem::path& path);

private:
    void Add(ON_Object* object, int layer, int block);
    ONX_Model m_model;
    unsigned m_serial = 0;
};

ON_Xform Translation(double x, double y, double z);
ON_Xform RotationAboutZ(double degrees);

}  // namespace PartsTest
