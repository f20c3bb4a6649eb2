// The 3dm reader over the shared 3dm files, with the document's options (all off) and the application's (surfaces
// meshed, both outputs), checked against the facts beside each file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "BinaryArchiveReader.h"
#include "RhinoTestSupport.h"
#include "kyexchange/KyxRhinoIO.h"
#include "kyexchange/QuorvinPlugin.h"
#include "kymodel/KyaVisitors.h"
#include "kymodel/KymBody.h"
#include "kymodel/KymCurve.h"
#include "kymodel/KymEdge.h"
#include "kymodel/KymFace.h"
#include "kymodel/KymInstance.h"
#include "kymodel/KymLoop.h"
#include "kymodel/KymMaterial.h"
#include "kymodel/KymMesh.h"
#include "kymodel/KymModel.h"
#include "kymodel/KymPointSet.h"
#include "kymodel/KymSurface.h"
#include "kymodel/KymTEdge.h"
#include "kymodel/KymVertex.h"
#include "kytest/TempDir.h"
#include "kytest/TestData.h"
#include "kytest/WidePath.h"
#include "kywin32/Utf16.h"

namespace {

namespace fs = std::filesystem;
using boost::intrusive_ptr;
using Ky::KyxRhinoIO;

using KyTest::Wide;
using RhinoTest::Collect;
using RhinoTest::Imported;
using RhinoTest::NoPluginReader;
// Narrows character by character, so only ASCII text survives. It serves failure messages; the
// comparisons themselves use the wide strings.
std::string QName(const std::wstring& w)
{
    return std::string(w.begin(), w.end());
}

// The first 32 bytes of a 3dm file are fixed text followed by a version number padded with blanks
// to eight characters, so the number starts at offset 24. atoi skips the blanks: "       4" gives
// 4 and "      50" gives 50.
int HeaderVersion(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    // The 33rd byte stays zero and ends the string for atoi. A file that can't be opened leaves
    // the whole buffer zero and counts as version 0.
    char header[33] = {};
    in.read(header, 32);
    return std::atoi(header + 24);
}

// The model as the reader sees it: read directly below version 50, through the plug-in's block from 50 on.
bool ReadAsTheReaderDoes(const fs::path& file, ONX_Model& model)
{
    if (HeaderVersion(file) < 50) return model.Read(file.string().c_str());
    Ky::QuorvinPlugin plugin;
    if (!plugin.LoadBlock(Wide(file).c_str())) return false;
    // The archive reads out of the block that the plug-in object handed over, so plugin must stay
    // in scope until Read has returned.
    Ky::BinaryArchiveReader archive(plugin.Block(), plugin.BlockSize());
    return model.Read(archive);
}

// "key=value" fields of one facts line; a value runs to the next " key=".
std::map<std::string, std::string> Fields(const std::string& line)
{
    std::map<std::string, std::string> fields;
    // Starts at the second space, the one after the object's number. A line with fewer than two
    // spaces gives npos here and thus an empty map.
    size_t at = line.find(' ', line.find(' ') + 1);
    while (at != std::string::npos && at < line.size()) {
        const size_t eq = line.find('=', at);
        if (eq == std::string::npos) break;
        const std::string key = line.substr(at + 1, eq - at - 1);
        size_t next = eq;
        // Values may hold spaces, so a space ends the value only if the word after it has an "=".
        // In "object 3 name=Loose pin faces=6" the space before "pin" is passed over, because
        // another space comes before the next "="; the one before "faces" ends the value, and name
        // becomes "Loose pin".
        for (;;) {
            next = line.find(' ', next + 1);
            if (next == std::string::npos) break;
            const size_t nextEq = line.find('=', next);
            const size_t nextSpace = line.find(' ', next + 1);
            if (nextEq != std::string::npos && (nextSpace == std::string::npos || nextEq < nextSpace)) break;
        }
        fields[key] = line.substr(eq + 1, (next == std::string::npos ? line.size() : next) - eq - 1);
        // The next round starts on the space before its key, which is why the key is cut from at +
        // 1. After the last field this is npos and ends the loop.
        at = next;
    }
    return fields;
}

// The object lines of the facts that describe what the reader reads, by object index.
std::map<int, std::map<std::string, std::string>> ObjectFacts(const fs::path& file)
{
    fs::path facts = file;
    // From version 50 on, the reader gets the plug-in's block and not the file itself, so the
    // facts to compare with are a separate set: x.3dm goes with x.as-v4.facts, an older file with
    // x.facts.
    facts.replace_extension(HeaderVersion(file) >= 50 ? ".as-v4.facts" : ".facts");
    std::map<int, std::map<std::string, std::string>> objects;
    // A missing facts file isn't reported here: the stream fails and the map comes back empty.
    // Callers either look up with find and skip the object, or use at, which throws and so fails
    // the test.
    std::ifstream in(facts);
    std::string line;
    // The number begins after the seven characters of "object ", and stoi stops at the space
    // behind it.
    while (std::getline(in, line))
        if (line.rfind("object ", 0) == 0) objects[std::stoi(line.substr(7))] = Fields(line);
    return objects;
}

// The instances that the reader must make of the object table, in order: their names and the object behind each.
struct Expected {
    // Empty for copies placed by a block reference.
    std::wstring name;
    // Index into m_object_table. For a block copy it is the index of the top-level reference, not
    // of the member that was copied.
    int object;
};

// Walks the object table once and predicts what Import makes of it. The two flags must equal the
// second and third constructor arguments of the KyxRhinoIO under test, and the model must come
// from the same data as the reader's, or the indices and counts don't correspond.
std::vector<Expected> ExpectedInstances(const ONX_Model& model, bool curves, bool surfaces)
{
    std::vector<Expected> expected;
    // Keyed by name and not by layer index, so layers that read with the same name would share one
    // numbering.
    std::map<std::wstring, long long> counts;
    const std::vector<std::wstring> layerNames = KyxRhinoIO::LayerNamesAsRead(model.m_layer_table);
    // How many instances each object of a definition gives.
    auto takenAlone = [&](const ON_Object* object) -> int {
        if (!object) return 0;
        switch (object->ObjectType()) {
            case ON::point_object:
            case ON::brep_object:
            case ON::mesh_object:
                return 1;
            case ON::pointset_object:
                // The type alone isn't enough: an object that reports this type but isn't an
                // ON_PointCloud gives nothing.
                return ON_PointCloud::Cast(object) ? 1 : 0;
            case ON::curve_object:
                return curves ? 1 : 0;
            case ON::surface_object:
                return surfaces ? 1 : 0;
            default:
                return 0;
        }
    };
    for (int i = 0; i < model.m_object_table.Count(); ++i) {
        const ONX_Model_Object& entry = model.m_object_table[i];
        const int layer = entry.m_attributes.m_layer_index;
        // Members of a definition appear only through the references that place them, so they are
        // passed over here. This test comes before the counting, so neither they nor objects
        // without a valid layer use up a number.
        if (entry.m_attributes.IsInstanceDefinitionObject() || layer < 0 || layer >= model.m_layer_table.Count())
            continue;
        const std::wstring& layerName = layerNames[static_cast<size_t>(layer)];
        // The number goes up before it is known whether the object gives an instance. With curves
        // off, a mesh, a curve and a mesh on layer "A" give "A" and "A (3)". A block reference
        // uses up a number too, although its copies have no name.
        const long long count = ++counts[layerName];
        const std::wstring name = count > 1 ? layerName + L" (" + std::to_wstring(count) + L")" : layerName;
        int instances = takenAlone(entry.m_object);
        if (const ON_InstanceRef* ref = ON_InstanceRef::Cast(entry.m_object)) {
            // The members of the definition, and of the definitions its nested references place, once each.
            std::function<int(const ON_InstanceRef&)> placed = [&](const ON_InstanceRef& r) {
                int n = 0;
                const int d = model.IDefIndex(r.m_instance_definition_uuid);
                if (d >= 0)
                    for (int m = 0; m < model.m_idef_table[d].m_object_uuid.Count(); ++m) {
                        const int member = model.ObjectIndex(model.m_idef_table[d].m_object_uuid[m]);
                        if (member < 0) continue;
                        const ON_Object* object = model.m_object_table[member].m_object;
                        n += ON_InstanceRef::Cast(object) ? placed(*ON_InstanceRef::Cast(object)) : takenAlone(object);
                    }
                return n;
            };
            instances = placed(*ref);
            // Block copies keep the empty name of the definition's instances.
            for (int k = 0; k < instances; ++k) expected.push_back({L"", i});
            continue;
        }
        for (int k = 0; k < instances; ++k) expected.push_back({name, i});
    }
    return expected;
}

// TopologyOf fills this by position, so the order of the members must stay faces, edges, vertices.
struct Topology {
    size_t faces = 0, edges = 0, vertices = 0;
};

Topology TopologyOf(const intrusive_ptr<Ky::KymBody>& body)
{
    const RhinoTest::BrepParts parts = RhinoTest::PartsOf(body);
    return {parts.faces, parts.edges.size(), parts.vertices.size()};
}

// An edge is naked when exactly one trim uses it. A closed box has none; with one of its six faces
// removed it has four. An edge without any trim isn't counted.
size_t NakedEdges(const ON_Brep& brep)
{
    size_t n = 0;
    for (int i = 0; i < brep.m_E.Count(); ++i) n += brep.m_E[i].m_ti.Count() == 1 ? 1 : 0;
    return n;
}

std::vector<fs::path> ReadableFiles()
{
    // V8 is left out on purpose, since those files are refused and have their own test below.
    // Folders that aren't there are passed over, so the list can be empty and callers must check
    // for that.
    std::vector<fs::path> files;
    for (const char* folder : {"3dm/V2", "3dm/V3", "3dm/V4", "3dm/V5", "3dm/V6", "3dm/V7", "3dm/samples"}) {
        const auto dir = KyTest::FindTestData(folder);
        if (!dir) continue;
        for (const auto& e : fs::directory_iterator(*dir))
            if (e.path().extension() == ".3dm" && e.path().filename().string().find("big-mesh") == std::string::npos)
                files.push_back(e.path());
    }
    // directory_iterator gives no fixed order; sorting makes runs comparable.
    std::sort(files.begin(), files.end());
    return files;
}

// Every file imports with both option sets; its instances are the taken objects in order with our reader's layer
// names; bodies hold what the facts say.
TEST(RhinoFiles, EveryFileImportsAsItsFactsSay)
{
    const auto files = ReadableFiles();
    if (files.empty()) GTEST_SKIP() << "no 3dm files in " << KyTest::TestDataDir();
    // Count the comparisons actually made, so that the test can't pass by finding no facts at all.
    size_t breps = 0, meshes = 0;
    for (const auto& file : files) {
        SCOPED_TRACE(file.string());
        ONX_Model onx;
        ASSERT_TRUE(ReadAsTheReaderDoes(file, onx));
        const auto facts = ObjectFacts(file);
        // Both option sets are held against the same direct read and the same facts, which don't
        // depend on the options.
        for (const bool application : {false, true}) {
            SCOPED_TRACE(application ? "application's options" : "document's options");
            auto model = Ky::KymModel::CreateModel();
            std::map<Ky::KymBody*, KyxRhinoIO::ExtraInfo> extra;
            std::vector<KyxRhinoIO::LayerInfo> layers;
            // The second argument takes curves and the third surfaces. Curves stay off in both
            // rounds, in step with the false given to ExpectedInstances below.
            KyxRhinoIO reader(0.01, false, application, false, false);
            ASSERT_NO_THROW(reader.Import(Wide(file).c_str(), model, application ? &extra : nullptr,
                                          application ? &layers : nullptr));
            const auto instances = Imported(model);
            const auto expected = ExpectedInstances(onx, false, application);
            // Must stop the test on a mismatch, because the loop below indexes expected with the
            // positions of instances.
            ASSERT_EQ(instances.size(), expected.size());
            if (application) {
                EXPECT_EQ(layers.size(), static_cast<size_t>(onx.m_layer_table.Count()));
                // The extra information is keyed by body, so equal numbers also show that no two
                // instances share a body: a shared one would take a single entry in the map.
                size_t bodies = 0;
                for (const auto& instance : instances) bodies += instance->GetChildBody() ? 1 : 0;
                EXPECT_EQ(extra.size(), bodies);
            }
            for (size_t k = 0; k < instances.size(); ++k) {
                SCOPED_TRACE("instance " + std::to_string(k) + " object " + std::to_string(expected[k].object));
                EXPECT_EQ(instances[k]->GetName(), expected[k].name);
                // For a block copy this is the reference itself, which is neither a brep nor a
                // mesh, so only its name and the presence of a body are checked.
                const ON_Object* object = onx.m_object_table[expected[k].object].m_object;
                auto body = instances[k]->GetChildBody();
                ASSERT_TRUE(body);
                const auto fact = facts.find(expected[k].object);
                if (fact == facts.end()) continue;
                const auto& f = fact->second;
                if (object->ObjectType() == ON::brep_object && f.count("faces")) {
                    const Topology t = TopologyOf(body);
                    EXPECT_EQ(t.faces, std::stoul(f.at("faces")));
                    // The import merges naked edges that coincide with other edges: only those can go.
                    const size_t edges = std::stoul(f.at("edges")), naked = NakedEdges(*ON_Brep::Cast(object));
                    EXPECT_LE(t.edges, edges);
                    EXPECT_GE(t.edges, edges - naked);
                    if (naked == 0) {
                        EXPECT_EQ(t.edges, edges);
                    }
                    EXPECT_EQ(t.vertices, std::stoul(f.at("vertices")));
                    ++breps;
                } else if (object->ObjectType() == ON::mesh_object && f.count("tris")) {
                    const auto shapes = Collect<Ky::KymMesh>(body);
                    ASSERT_EQ(shapes.size(), 1u);
                    // The index array has one entry per triangle and a quad comes in as two: 4
                    // triangles and 10 quads make 24 entries.
                    EXPECT_EQ(shapes[0]->GetPrimitive()->GetVertexIndexArray()->size(),
                              std::stoul(f.at("tris")) + 2 * std::stoul(f.at("quads")));
                    ++meshes;
                }
            }
        }
    }
    EXPECT_GT(breps, 0u);
    EXPECT_GT(meshes, 0u);
}

// A metre file: the points come in millimetres.
TEST(RhinoFiles, PointsOfAMetreFileComeInMillimetres)
{
    KY_REQUIRE_TESTDATA(file, "3dm/V3/v3_my_points.3dm");
    ONX_Model onx;
    ASSERT_TRUE(onx.Read(file.string().c_str()));
    // Guards the factor of 1000 used below: with a file in another unit the comparison would mean
    // nothing.
    ASSERT_EQ(onx.m_settings.m_ModelUnitsAndTolerances.m_unit_system, ON::LengthUnitSystem::Meters);
    // Single points and the points of clouds go into one list in table order. The imported list is
    // built instance by instance, and the two are compared index by index, so order matters as
    // well as position.
    std::vector<ON_3dPoint> stored;
    for (int i = 0; i < onx.m_object_table.Count(); ++i) {
        if (const ON_Point* p = ON_Point::Cast(onx.m_object_table[i].m_object)) stored.push_back(p->point);
        if (const ON_PointCloud* c = ON_PointCloud::Cast(onx.m_object_table[i].m_object))
            for (const auto& p : c->m_P) stored.push_back(p);
    }
    ASSERT_FALSE(stored.empty());
    auto model = Ky::KymModel::CreateModel();
    KyxRhinoIO().Import(Wide(file).c_str(), model, nullptr, nullptr);
    std::vector<ON_3dPoint> imported;
    for (const auto& instance : Imported(model)) {
        for (const auto& v : Collect<Ky::KymVertex>(instance)) imported.push_back(v->GetPoint());
        for (const auto& set : Collect<Ky::KymPointSet>(instance))
            for (const auto& p : set->GetPoints()) imported.emplace_back(p);
    }
    ASSERT_EQ(imported.size(), stored.size());
    // The tolerance grows with the distance from the origin, about one part in a million. A point
    // stored 5 m out is expected at 5000 mm and may be off by 0.006 mm.
    for (size_t i = 0; i < stored.size(); ++i)
        EXPECT_LT(imported[i].DistanceTo(stored[i] * 1000.0), 1e-3 * (1.0 + stored[i].DistanceTo(ON_3dPoint::Origin)))
            << i;
}

// An inch file with curves taken: the curves come in millimetres with their degrees and control point counts.
TEST(RhinoFiles, CurvesOfAnInchFileComeInMillimetres)
{
    KY_REQUIRE_TESTDATA(file, "3dm/V2/v2_my_curves.3dm");
    ONX_Model onx;
    ASSERT_TRUE(onx.Read(file.string().c_str()));
    ASSERT_EQ(onx.m_settings.m_ModelUnitsAndTolerances.m_unit_system, ON::LengthUnitSystem::Inches);
    const auto facts = ObjectFacts(file);
    auto model = Ky::KymModel::CreateModel();
    // Curves on, surfaces off, the same pair that ExpectedInstances gets below.
    KyxRhinoIO(0.01, true, false, false, false).Import(Wide(file).c_str(), model, nullptr, nullptr);
    const auto instances = Imported(model);
    const auto expected = ExpectedInstances(onx, true, false);
    ASSERT_EQ(instances.size(), expected.size());
    size_t checked = 0;
    for (size_t k = 0; k < instances.size(); ++k) {
        const auto edges = Collect<Ky::KymEdge>(instances[k]);
        // Each taken curve must come as a body with a single edge, so edges[0] stands for the
        // whole instance from here on.
        ASSERT_EQ(edges.size(), 1u);
        ASSERT_TRUE(edges[0]->GetCurve());
        // The curve behind the edge has to be a NURBS curve; with any other class the cast gives
        // null and the test stops.
        auto curve = ON_NurbsCurve::Cast(edges[0]->GetCurve()->GetPrimitive().get());
        ASSERT_TRUE(curve);
        const auto fact = facts.find(expected[k].object);
        // Stricter than the test over all files: here each object needs its facts, since the box
        // is read from them without a further check.
        ASSERT_NE(fact, facts.end());
        // Not every object has a degree in its facts. The bounding box is compared for all of
        // them.
        if (fact->second.count("degree")) {
            EXPECT_EQ(curve->Degree(), std::stoi(fact->second.at("degree")));
            EXPECT_EQ(curve->CVCount(), std::stoi(fact->second.at("cvs")));
        }
        double box[6];
        // Three minimum coordinates, then three maximum ones; the loop below relies on that order
        // when it reads box[3 + i].
        ASSERT_EQ(std::sscanf(fact->second.at("bbox").c_str(), "%lf,%lf,%lf,%lf,%lf,%lf", box, box + 1, box + 2,
                              box + 3, box + 4, box + 5),
                  6);
        const ON_BoundingBox b = curve->BoundingBox();
        for (int i = 0; i < 3; ++i) {
            // Facts are in inches. A value of 2 is expected at 50.8 mm, with a tolerance of 1e-6 *
            // 25.4 * 3, about 0.000076 mm.
            EXPECT_NEAR(b.m_min[i], box[i] * 25.4, 1e-6 * 25.4 * (1 + std::abs(box[i])));
            EXPECT_NEAR(b.m_max[i], box[3 + i] * 25.4, 1e-6 * 25.4 * (1 + std::abs(box[3 + i])));
        }
        ++checked;
    }
    EXPECT_GT(checked, 0u);
}

TEST(RhinoFiles, AnObjectWithoutALayerIsSkipped)
{
    KY_REQUIRE_TESTDATA(file, "3dm/V7/v7_my_surfaces.3dm");
    ONX_Model onx;
    ASSERT_TRUE(ReadAsTheReaderDoes(file, onx));
    int without = 0;
    for (int i = 0; i < onx.m_object_table.Count(); ++i)
        if (onx.m_object_table[i].m_attributes.m_layer_index == -1) ++without;
    // Makes sure that the file still holds the case; without such an object the comparison of
    // counts below would prove nothing about skipping.
    EXPECT_EQ(without, 1);
    auto model = Ky::KymModel::CreateModel();
    KyxRhinoIO(0.01, false, true, false, false).Import(Wide(file).c_str(), model, nullptr, nullptr);
    EXPECT_EQ(Imported(model).size(), ExpectedInstances(onx, false, true).size());
}

// The gearbox, both versions: bodies, bolt copies in place, extra information, layers and the cover's material.
TEST(RhinoFiles, Gearbox)
{
    size_t seen = 0;
    for (const char* name : {"3dm/samples/gearbox-v4.3dm", "3dm/samples/gearbox-v7.3dm"}) {
        // Looked up by hand and not with KY_REQUIRE_TESTDATA, so that one missing sample doesn't
        // keep the other from being tested. The test is skipped at the end only if both are
        // missing.
        const auto file = KyTest::FindTestData(name);
        if (!file) continue;
        ++seen;
        SCOPED_TRACE(name);
        ONX_Model onx;
        ASSERT_TRUE(ReadAsTheReaderDoes(*file, onx));
        auto model = Ky::KymModel::CreateModel();
        std::map<Ky::KymBody*, KyxRhinoIO::ExtraInfo> extra;
        std::vector<KyxRhinoIO::LayerInfo> layers;
        KyxRhinoIO(0.01, false, true, false, false).Import(Wide(*file).c_str(), model, &extra, &layers);
        const auto instances = Imported(model);
        ASSERT_EQ(instances.size(), 25u);
        // As many records as instances: each bolt copy has a body of its own and therefore its own
        // entry.
        EXPECT_EQ(extra.size(), 25u);

        // Layers: the tree's parent ids.
        ASSERT_EQ(layers.size(), 14u);
        // A layer at the top of the tree has an empty parent id; the others name the id of the
        // layer above them.
        EXPECT_EQ(layers[0].parentId, L"");
        EXPECT_EQ(layers[1].parentId, layers[0].id);
        EXPECT_EQ(layers[3].parentId, layers[2].id);
        EXPECT_EQ(layers[11].parentId, layers[10].id);
        EXPECT_EQ(layers[1].name, L"Housing (7c74)");
        // The length of a UUID in its usual text form: 32 hex digits and 4 hyphens, without
        // braces.
        for (const auto& layer : layers) EXPECT_EQ(layer.id.size(), 36u);

        // Names after our reader's layer names.
        std::map<std::wstring, intrusive_ptr<Ky::KymInstance>> byName;
        // Good only for asking whether a name exists. Later instances replace earlier ones with
        // the same name, and all block copies fall together under the empty name.
        for (const auto& instance : instances) byName[instance->GetName()] = instance;
        EXPECT_TRUE(byName.count(L"Housing (7c74)"));
        EXPECT_TRUE(byName.count(L"Housing (7c74) (2)"));

        // Bolt 1: its two copies carry the reference's record; the head lies between z 92 and 96.
        int boltCopies = 0;
        bool headFound = false;
        const ONX_Model_Object* bolt1 = nullptr;
        for (int i = 0; i < onx.m_object_table.Count(); ++i)
            if (onx.m_object_table[i].m_attributes.m_name == ON_wString(L"Bolt 1")) bolt1 = &onx.m_object_table[i];
        ASSERT_TRUE(bolt1);
        for (const auto& instance : instances) {
            auto body = instance->GetChildBody();
            // The copies have no instance name to search by, so they are found through the object
            // name in their body's record. at throws if a body has no record.
            const auto& info = extra.at(body.get());
            if (info.objectName != L"Bolt 1") continue;
            ++boltCopies;
            EXPECT_EQ(instance->GetName(), L"");
            EXPECT_EQ(info.layerIndex, bolt1->m_attributes.m_layer_index);
            EXPECT_EQ(info.layerName, L"Bolt (d4dc)");
            ON_wString id;
            ON_UuidToString(bolt1->m_attributes.m_uuid, id);
            // The reader's ids are in lower case, so the id must be lowered before the exact
            // comparison.
            id.MakeLower();
            EXPECT_EQ(info.objectId, std::wstring(static_cast<const wchar_t*>(id)));
            ON_BoundingBox box;
            ASSERT_TRUE(body->GetBoundingBox(box, false, false));
            // Only one of the two copies has to lie here, as the other is a different member of
            // the bolt. Heights in place, not in the definition, show that the reference's
            // transformation was applied.
            if (std::abs(box.m_min.z - 92.0) < 1e-6 && std::abs(box.m_max.z - 96.0) < 1e-6) headFound = true;
        }
        EXPECT_EQ(boltCopies, 2);
        EXPECT_TRUE(headFound);

        // The cover's colour comes from the object.
        const ONX_Model_Object* cover = nullptr;
        for (int i = 0; i < onx.m_object_table.Count(); ++i)
            if (onx.m_object_table[i].m_attributes.m_name == ON_wString(L"Cover")) cover = &onx.m_object_table[i];
        ASSERT_TRUE(cover);
        // m_color decides the object's colour only with this source; with any other, the
        // comparison below would be against an unused value.
        ASSERT_EQ(cover->m_attributes.ColorSource(), ON::color_from_object);
        bool coverChecked = false;
        // Searched by the body's name, which carries the object's name; the instance is named
        // after the layer.
        for (const auto& instance : instances)
            if (instance->GetChildBody()->GetName() == L"Cover") {
                const auto faces = Collect<Ky::KymFace>(instance->GetChildBody());
                ASSERT_FALSE(faces.empty());
                auto material = faces[0]->GetSurface()->GetMaterial()->GetPrimitive(0);
                ON_Color colour = cover->m_attributes.m_color;
                // The material holds a fully opaque alpha, and the comparison is of the packed
                // 32-bit values, alpha included. The change is made to a copy, so the model read
                // for comparison stays as it was.
                colour.SetAlpha(255);
                EXPECT_EQ(static_cast<unsigned int>(material->m_diffuse), static_cast<unsigned int>(colour));
                EXPECT_EQ(material->m_shine, 80.64);
                coverChecked = true;
            }
        EXPECT_TRUE(coverChecked);
    }
    if (seen == 0) GTEST_SKIP() << "no gearbox samples";
}

// The facts write a box as minimum x, y, z and then maximum x, y, z, in file units. A line without
// a bbox makes at throw, which fails the test.
ON_BoundingBox FactBox(const std::map<std::string, std::string>& fields)
{
    double v[6] = {};
    std::sscanf(fields.at("bbox").c_str(), "%lf,%lf,%lf,%lf,%lf,%lf", v, v + 1, v + 2, v + 3, v + 4, v + 5);
    return ON_BoundingBox(ON_3dPoint(v[0], v[1], v[2]), ON_3dPoint(v[3], v[4], v[5]));
}

// Compares corners with a small absolute tolerance. Exact equality wouldn't do: the quarter turn
// about Z is computed from ON_PI / 2, whose cosine isn't exactly zero in floating point.
bool SameBox(const ON_BoundingBox& a, const ON_BoundingBox& b)
{
    return a.m_min.DistanceTo(b.m_min) < 1e-6 && a.m_max.DistanceTo(b.m_max) < 1e-6;
}

// Two levels of blocks: the pins inside the pairs come out too, each placed by its pair's and its own reference.
TEST(RhinoFiles, NestedBlocksAreFollowedToAnyDepth)
{
    KY_REQUIRE_TESTDATA(file, "3dm/samples/nested-blocks-v7.3dm");
    const auto facts = ObjectFacts(file);
    auto model = Ky::KymModel::CreateModel();
    std::map<Ky::KymBody*, KyxRhinoIO::ExtraInfo> extra;
    KyxRhinoIO(0.01, false, true, false, false).Import(Wide(file).c_str(), model, &extra, nullptr);
    const auto instances = Imported(model);
    // One base plate, two bodies of the loose pin, and five for each of the two pairs: a link bar
    // and two pins of two bodies. 1 + 2 + 2 * 5 = 13.
    ASSERT_EQ(instances.size(), 13u);

    // Member boxes of the facts moved as the references move them: the pairs by their translations (Pair B turned
    // 90 degrees about Z first), the pins inside them by x -20 / +20 and z +5 on top.
    const auto moved = [](ON_BoundingBox box, const ON_Xform& xform) {
        // Gives the axis-aligned box around the moved corners. That is still the exact box of the
        // member, because only shifts and a quarter turn occur here.
        box.Transform(xform);
        return box;
    };
    const auto shift = [](double x, double y, double z) { return ON_Xform::TranslationTransformation(x, y, z); };
    const ON_Xform pairA = shift(0, -30, 0);
    // The right-hand factor acts first. A pin placed at (20, 0, 5) inside the pair turns to (0,
    // 20, 5) and is then shifted to (0, 50, 5); in the other order it would end up elsewhere.
    const ON_Xform pairB =
        shift(0, 30, 0) * ON_Xform::RotationTransformation(ON_PI / 2, ON_3dVector::ZAxis, ON_3dPoint::Origin);
    const ON_BoundingBox pinBody = FactBox(facts.at(0)), pinCap = FactBox(facts.at(1)), linkBar = FactBox(facts.at(2));
    // A multimap, since all bodies that come from one top-level reference share its name: Pair A
    // alone has five boxes.
    std::multimap<std::wstring, ON_BoundingBox> expected = {
        {L"Base plate", FactBox(facts.at(5))},
        {L"Loose pin", moved(pinBody, shift(45, 0, 0))},
        {L"Loose pin", moved(pinCap, shift(45, 0, 0))},
    };
    // Pins inside a pair are expected under the pair's name, not their own: the record follows the
    // outermost reference. Their boxes get the pin's shift first and the pair's placement after
    // it.
    for (const auto& [name, pair] : {std::pair{L"Pair A", pairA}, std::pair{L"Pair B", pairB}}) {
        expected.insert({name, moved(linkBar, pair)});
        for (const double x : {-20.0, 20.0})
            for (const ON_BoundingBox& member : {pinBody, pinCap})
                expected.insert({name, moved(member, pair * shift(x, 0, 5))});
    }
    // The facts' boxes of the references hold exactly the bodies they place.
    std::map<std::wstring, ON_BoundingBox> referenceBoxes = {
        {L"Pair A", FactBox(facts.at(6))}, {L"Pair B", FactBox(facts.at(7))}, {L"Loose pin", FactBox(facts.at(8))}};
    std::map<std::wstring, ON_BoundingBox> unions;
    for (const auto& instance : instances) {
        const auto body = instance->GetChildBody();
        ASSERT_TRUE(body);
        ON_BoundingBox box;
        ASSERT_TRUE(body->GetBoundingBox(box, false, false));
        const std::wstring name = extra.at(body.get()).objectName;
        // A new entry starts as opennurbs' empty box, so the first Union simply takes over the
        // body's box.
        unions[name].Union(box);
        bool found = false;
        for (auto [it, end] = expected.equal_range(name); it != end && !found; ++it)
            if (SameBox(it->second, box)) {
                expected.erase(it);
                found = true;
            }
        EXPECT_TRUE(found) << QName(name) << " " << box.m_min.x << "," << box.m_min.y << "," << box.m_min.z << " "
                           << box.m_max.x << "," << box.m_max.y << "," << box.m_max.z;
    }
    // Anything left over is a member that didn't come in at its expected place.
    EXPECT_TRUE(expected.empty());
    for (const auto& [name, box] : referenceBoxes) EXPECT_TRUE(SameBox(unions[name], box)) << QName(name);
}

TEST(RhinoFiles, WithoutThePluginOnlyOlderFilesRead)
{
    const auto files = ReadableFiles();
    if (files.empty()) GTEST_SKIP() << "no 3dm files in " << KyTest::TestDataDir();
    size_t newer = 0, older = 0;
    for (const auto& file : files) {
        SCOPED_TRACE(file.string());
        auto model = Ky::KymModel::CreateModel();
        NoPluginReader reader;
        // Older files are read without the plug-in, so its absence must make no difference to
        // them.
        if (HeaderVersion(file) < 50) {
            EXPECT_NO_THROW(reader.Import(Wide(file).c_str(), model, nullptr, nullptr));
            ++older;
            continue;
        }
        try {
            reader.Import(Wide(file).c_str(), model, nullptr, nullptr);
            // Reached only if Import returns normally. ADD_FAILURE records the failure and lets
            // the loop go on with the remaining files, where FAIL would leave the test.
            ADD_FAILURE() << "no failure";
        } catch (const std::runtime_error& e) {
            EXPECT_TRUE(RhinoTest::IsFailureOf(e.what(), "fail to initialize Quorvin", file));
        }
        ++newer;
    }
    // Both kinds of file must have been met, or one half of the rule went untested.
    EXPECT_GT(newer, 0u);
    EXPECT_GT(older, 0u);
}

// The plug-in's refusal says why under its own text, as its read does when a file ends early.
TEST(RhinoFiles, Version8AndTruncatedFilesAreRefusedSayingWhy)
{
    KY_REQUIRE_TESTDATA(file, "3dm/V8/v8_caps_and_joins.3dm");
    auto model = Ky::KymModel::CreateModel();
    try {
        KyxRhinoIO().Import(Wide(file).c_str(), model, nullptr, nullptr);
        FAIL() << "no failure";
    } catch (const std::runtime_error& e) {
        // Compared whole, including the version number worked into the reason. For the truncated
        // files below only the beginning and the mention of a position are checked, since the
        // exact byte depends on the file.
        EXPECT_EQ(e.what(), RhinoTest::FailureHead("cannot Load file", file) + ": 3dm version 8.0 is not supported");
    }
    KyTest::TempDir tmp;
    for (const char* name : {"3dm/V4/v4_example_file.3dm", "3dm/V5/v5_my_brep.3dm"}) {
        SCOPED_TRACE(name);
        const auto whole = KyTest::FindTestData(name);
        if (!whole) continue;
        std::ifstream in(*whole, std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in), {}};
        const fs::path cut = tmp / fs::path(name).filename();
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before Import opens it. Half of the file still includes the header, so the
        // version is recognised and the read fails later on.
        std::ofstream(cut, std::ios::binary) << bytes.substr(0, bytes.size() / 2);
        // Bytes 30 and 31 are the last two characters of the version field: " 4" for version 4,
        // which is read directly, and "50" for version 5, which goes through the plug-in. Each way
        // has its own failure text.
        const char* text = bytes.substr(30, 2) == " 4" ? "fail to read from a binary file" : "cannot Load file";
        try {
            KyxRhinoIO().Import(Wide(cut).c_str(), Ky::KymModel::CreateModel(), nullptr, nullptr);
            ADD_FAILURE() << "no failure";
        } catch (const std::runtime_error& e) {
            const std::string head = RhinoTest::FailureHead(text, cut) + ": ";
            // rfind with position 0 can match only at the very start, so this tests for a prefix.
            EXPECT_EQ(std::string(e.what()).rfind(head, 0), 0u) << e.what();
            EXPECT_NE(std::string(e.what()).find(" (at byte "), std::string::npos) << e.what();
        }
    }
}

}  // namespace
