#include "kytest/BrepBodies.h"

#include <gtest/gtest.h>
#include <kymodel/KymFace.h>
#include <opennurbs.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <utility>

#include "kytest/TestData.h"

namespace KyTest {

namespace {

struct Facts {
    int faces = -1, edges = -1, vertices = -1;
    bool solid = false;
    ON_BoundingBox box;
    bool used = false;
};

int IntAfter(const std::string& line, const char* key)
{
    const size_t at = line.find(key);
    return at == std::string::npos ? -1 : std::stoi(line.substr(at + std::strlen(key)));
}

// The "object ... type=Brep ..." lines. Their numbering need not follow the object table's, so a
// B-rep is matched to its line by counts and bounding box.
std::vector<Facts> ReadBrepFacts(const std::filesystem::path& path)
{
    std::vector<Facts> facts;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("object ", 0) != 0 || line.find(" type=Brep ") == std::string::npos) continue;
        Facts f;
        f.faces = IntAfter(line, " faces=");
        f.edges = IntAfter(line, " edges=");
        f.vertices = IntAfter(line, " vertices=");
        const size_t solid = line.find(" solid=");
        f.solid = solid != std::string::npos && line.compare(solid + 7, 4, "true") == 0;
        const size_t bbox = line.find(" bbox=");
        double v[6] = {};
        if (bbox == std::string::npos ||
            std::sscanf(line.c_str() + bbox + 6, "%lf,%lf,%lf,%lf,%lf,%lf", v, v + 1, v + 2, v + 3, v + 4, v + 5) != 6)
            continue;
        f.box = ON_BoundingBox(ON_3dPoint(v[0], v[1], v[2]), ON_3dPoint(v[3], v[4], v[5]));
        facts.push_back(f);
    }
    return facts;
}

Facts* MatchFacts(std::vector<Facts>& facts, const ON_Brep& brep)
{
    const ON_BoundingBox box = brep.BoundingBox();
    const double tolerance = 1e-6 * (1.0 + box.Diagonal().Length());
    for (Facts& f : facts)
        if (!f.used && f.faces == brep.m_F.Count() && f.vertices == brep.m_V.Count() &&
            f.box.m_min.DistanceTo(box.m_min) < tolerance && f.box.m_max.DistanceTo(box.m_max) < tolerance) {
            f.used = true;
            return &f;
        }
    return nullptr;
}

template <class Curve>
std::shared_ptr<ON_NurbsCurve> NurbsOf(const Curve& curve)
{
    auto nurbs = std::make_shared<ON_NurbsCurve>();
    if (!curve.GetNurbForm(*nurbs)) return nullptr;
    return nurbs;
}

boost::intrusive_ptr<Ky::KymBody> BuildBody(Ky::KymModel& model, const ON_Brep& brep, std::vector<int>& surfaceForms)
{
    auto body = model.Create<Ky::KymBody>();
    std::vector<boost::intrusive_ptr<Ky::KymVertex>> vertices;
    for (int i = 0; i < brep.m_V.Count(); ++i) {
        vertices.push_back(model.Create<Ky::KymVertex>());
        vertices.back()->SetPoint(brep.m_V[i].point);
    }
    size_t openEdges = 0;
    for (int fi = 0; fi < brep.m_F.Count(); ++fi) {
        const ON_BrepFace& f = brep.m_F[fi];
        auto face = model.Create<Ky::KymFace>();
        auto nurbs = std::make_shared<ON_NurbsSurface>();
        const int form = f.m_si >= 0 && brep.m_S[f.m_si] ? brep.m_S[f.m_si]->GetNurbForm(*nurbs) : 0;
        surfaceForms.push_back(form);
        if (form) {
            auto surface = model.Create<Ky::KymSurface>();
            surface->SetPrimitive(nurbs);
            face->SetSurface(surface);
        }
        for (int l = 0; l < f.m_li.Count(); ++l) {
            const int li = f.m_li[l];
            auto loop = model.Create<Ky::KymLoop>();
            for (int t = 0; t < brep.m_L[li].m_ti.Count(); ++t) {
                const int ti = brep.m_L[li].m_ti[t];
                const ON_BrepTrim& trim = brep.m_T[ti];
                auto tedge = model.Create<Ky::KymTEdge>();
                if (auto uv = NurbsOf(trim)) {
                    auto uvCurve = model.Create<Ky::KymUVCurve>();
                    uvCurve->SetPrimitive(uv);
                    tedge->SetUVCurve(uvCurve);
                }
                bool reverse = trim.m_bRev3d;
                if (trim.m_ei >= 0) {
                    const ON_BrepEdge& e = brep.m_E[trim.m_ei];
                    auto edge = model.Create<Ky::KymEdge>();
                    int v0 = e.m_vi[0], v1 = e.m_vi[1];
                    std::shared_ptr<ON_NurbsCurve> geometry = NurbsOf(e);
                    if (v0 != v1 && openEdges++ % 2 == 1) {
                        std::swap(v0, v1);
                        if (geometry) geometry->Reverse();
                        reverse = !reverse;
                    }
                    if (geometry) {
                        auto curve = model.Create<Ky::KymCurve>();
                        curve->SetPrimitive(geometry);
                        edge->SetCurve(curve);
                    }
                    if (v0 >= 0) edge->SetVertex(0, vertices.at(v0));
                    if (v1 >= 0) edge->SetVertex(1, vertices.at(v1));
                    tedge->SetEdge(edge);
                }
                tedge->SetReverse3D(reverse);
                tedge->SetDegenerate(trim.m_type == ON_BrepTrim::singular);
                loop->AddTEdge(tedge);
            }
            face->AddLoop(loop);
        }
        body->AddShape(face);
        if (f.m_bRev) face->Reverse();
    }
    return body;
}

}  // namespace

std::vector<std::filesystem::path> BrepSampleFiles()
{
    std::vector<std::filesystem::path> files;
    for (const char* name : {"3dm/samples/gearbox-v4.3dm", "3dm/samples/gearbox-v7.3dm",
                             "3dm/samples/nested-blocks-v7.3dm", "3dm/V4/v4_MechPartB.3dm", "3dm/V4/v4_WishBone.3dm",
                             "3dm/V4/v4_example_file.3dm", "3dm/V7/v7_my_brep.3dm", "3dm/V7/v7_my_trimmed_surface.3dm"})
        if (auto file = FindTestData(name)) files.push_back(*file);
    return files;
}

std::vector<std::filesystem::path> AllVersionSampleFiles()
{
    std::vector<std::filesystem::path> files;
    for (const char* folder : {"3dm/V2", "3dm/V3", "3dm/V4", "3dm/V5", "3dm/V6", "3dm/V7", "3dm-pending/V4"})
        if (const auto dir = FindTestData(folder))
            for (const auto& entry : std::filesystem::directory_iterator(*dir))
                if (entry.path().extension() == ".3dm") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    for (const char* name :
         {"3dm/samples/gearbox-v4.3dm", "3dm/samples/gearbox-v7.3dm", "3dm/samples/nested-blocks-v7.3dm"})
        if (const auto file = FindTestData(name)) files.push_back(*file);
    return files;
}

std::vector<BrepBody> LoadBrepBodiesWithEdgePerTrim(Ky::KymModel& model, const std::filesystem::path& file)
{
    std::vector<BrepBody> bodies;
    ONX_Model onx;
    if (!onx.Read(file.c_str())) {
        ADD_FAILURE() << "cannot read " << file;
        return bodies;
    }
    auto factsPath = file;
    std::vector<Facts> facts = ReadBrepFacts(factsPath.replace_extension(".facts"));
    for (int i = 0; i < onx.m_object_table.Count(); ++i) {
        const ON_Brep* brep = ON_Brep::Cast(onx.m_object_table[i].m_object);
        if (!brep) continue;
        BrepBody entry;
        entry.name = file.filename().string() + " object " + std::to_string(i);
        if (const Facts* f = MatchFacts(facts, *brep)) {
            entry.factEdges = f->edges;
            entry.factSolid = f->solid;
        } else if (facts.empty()) {
            // A file without facts (the build's own sample): openNURBS says it as the facts would.
            entry.factSolid = brep->IsSolid();
        }
        entry.tolerance = onx.m_settings.m_ModelUnitsAndTolerances.m_absolute_tolerance;
        entry.body = BuildBody(model, *brep, entry.surfaceForms);
        bodies.push_back(std::move(entry));
    }
    return bodies;
}

}  // namespace KyTest
