/*
 * Gives the VRML tests a round trip through real files: ImportText puts the header line before a
 * body, writes both in binary and imports the file with a CountingObserver that does not stop it.
 * Collect then walks a converted instance tree depth first and sorts its shapes by kind into a
 * Shapes. It adds to what is already there, so a caller starts with a fresh one, and a body
 * reached through two instances is counted twice.
 */
#pragma once
// Shared by the VRML tests: files written from text, an observer, imports of text.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "kyexchange/VRMLImporter.h"
#include "kymodel/KymBody.h"
#include "kymodel/KymInstance.h"
#include "kymodel/KymMesh.h"
#include "kymodel/KymPointSet.h"
#include "kymodel/KymPolyline.h"
#include "kytest/TempDir.h"

namespace VrmlTest {

using namespace Ky::VRMLImporterNS;

class CountingObserver : public VRMLImporterProgressObserver {
public:
    explicit CountingObserver(int stopAt = -1) : m_stopAt(stopAt) {}
    bool OnProgress(const std::pair<std::uint64_t, std::uint64_t>& progress) override
    {
        last = progress;
        // False goes back for the call numbered stopAt and no other: with 3, calls 1 and 2 return
        // true and the third false. The default -1 is not reached, as calls counts up from 1.
        return ++calls != m_stopAt;
    }
    int calls = 0;
    std::pair<std::uint64_t, std::uint64_t> last{};

private:
    int m_stopAt;
};

inline void WriteFile(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

inline std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened reads as an empty string, so a comparison with expected text
    // fails without an exception.
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The header line and `body` as a file in `dir`, imported.
inline bool ImportText(VRMLImporter& importer, const std::filesystem::path& dir, const std::string& body,
                       const std::string& name = "scene.wrl")
{
    const auto path = dir / name;
    WriteFile(path, "#VRML V2.0 utf8\n" + body);
    CountingObserver observer;
    return importer.Import(path.string().c_str(), observer);
}

// The shapes of a converted branch in tree order, with the instances that kept a transform.
struct Shapes {
    std::vector<boost::intrusive_ptr<Ky::KymMesh>> meshes;
    std::vector<boost::intrusive_ptr<Ky::KymPolyline>> polylines;
    std::vector<boost::intrusive_ptr<Ky::KymPointSet>> pointSets;
    std::vector<boost::intrusive_ptr<Ky::KymShape>> all;
    size_t triangles = 0;
    size_t transforms = 0;
};

inline void Collect(const boost::intrusive_ptr<Ky::KymInstance>& instance, Shapes& shapes)
{
    if (instance->GetTransform()) ++shapes.transforms;
    if (const auto assembly = instance->GetChildAssembly())
        for (const auto& child : assembly->GetChildInstances()) Collect(child, shapes);
    if (const auto body = instance->GetChildBody()) {
        for (const auto& shape : body->GetShapes()) {
            shapes.all.push_back(shape);
            if (auto* mesh = dynamic_cast<Ky::KymMesh*>(shape.get())) {
                shapes.meshes.emplace_back(mesh);
                // A mesh may have no index array; it is still listed but adds no triangles.
                if (const auto t = mesh->GetPrimitive()->GetVertexIndexArray()) shapes.triangles += t->size();
            } else if (auto* line = dynamic_cast<Ky::KymPolyline*>(shape.get())) {
                shapes.polylines.emplace_back(line);
            } else if (auto* points = dynamic_cast<Ky::KymPointSet*>(shape.get())) {
                shapes.pointSets.emplace_back(points);
            }
        }
    }
}

}  // namespace VrmlTest
