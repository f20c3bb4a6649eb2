#pragma once
// What the import, load and save tests read back: data file lines, part files as models, and the world boxes of the
// bodies a model shows.
#include <kyexchange/KyxRhinoIO.h>
#include <kymodel/KyaVisitors.h>
#include <kymodel/KymBody.h>
#include <kymodel/KymInstance.h>
#include <kymodel/KymMesh.h>
#include <kymodel/KymModel.h>
#include <kywin32/Utf16.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "merovant/InstancePath.h"

namespace PartsTest {

// The lines of a CR LF file, without their line ends.
inline std::vector<std::string> FileLines(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < bytes.size()) {
        const std::size_t end = bytes.find("\r\n", start);
        if (end == std::string::npos) {
            lines.push_back(bytes.substr(start) + "<no CR LF>");
            break;
        }
        lines.push_back(bytes.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

inline std::wstring Wide(const std::filesystem::path& path)
{
    return kywin32::FromFsPath(path);
}

// A 3dm file read as the program reads part files; its body table in `bodies` when given.
inline boost::intrusive_ptr<Ky::KymModel> ReadModel(const std::filesystem::path& path,
                                                    std::map<Ky::KymBody*, Ky::KyxRhinoIO::ExtraInfo>* bodies = nullptr)
{
    auto model = Ky::KymModel::CreateModel();
    if (!model->GetRootInstance()->GetChildAssembly())
        model->GetRootInstance()->SetChildAssembly(model->Create<Ky::KymAssembly>());
    Ky::KyxRhinoIO(0.01, false, true, false, false).Import(Wide(path).c_str(), model, bodies, nullptr);
    return model;
}

// The world box of every mesh of every body the model shows, once per instance path, in traversal order.
inline std::vector<ON_BoundingBox> MeshWorldBoxes(const Ky::KymModel& model)
{
    Ky::KyaBodyCollectVisitor::Result bodies;
    Ky::KyaBodyCollectVisitor visitor(true, &bodies);
    model.GetRootInstance()->Traverse(visitor);
    std::vector<ON_BoundingBox> boxes;
    for (const auto& [body, path] : bodies) {
        const ON_Xform xform = ComposeInstancePath(path);
        for (const auto& shape : body->GetShapes()) {
            auto* mesh = dynamic_cast<Ky::KymMesh*>(shape.get());
            if (!mesh || !mesh->GetPrimitive()) continue;
            ON_BoundingBox box;
            for (const ON_3dPoint& p : *mesh->GetPrimitive()->GetVertexArray()) box.Set(xform * p, true);
            boxes.push_back(box);
        }
    }
    return boxes;
}

// The bodies under the root instance but the model's own work body.
inline std::size_t CountBodies(const Ky::KymModel& model)
{
    Ky::KyaBodyCollectVisitor::Result bodies;
    Ky::KyaBodyCollectVisitor visitor(false, &bodies);
    model.GetRootInstance()->Traverse(visitor);
    return std::count_if(bodies.begin(), bodies.end(),
                         [&](const auto& entry) { return entry.first.get() != model.GetWorkBody(); });
}

inline bool SameBox(const ON_BoundingBox& a, const ON_BoundingBox& b, double tolerance = 1e-9)
{
    return a.m_min.DistanceTo(b.m_min) <= tolerance && a.m_max.DistanceTo(b.m_max) <= tolerance;
}

}  // namespace PartsTest
