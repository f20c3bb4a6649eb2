// The 3dm reader on files made here: header checks, the plug-in's absence, names, options, units, colours,
// blocks, and the converters of objects no file holds.
#include <gtest/gtest.h>

#include <omp.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "KyxBlockPath.h"
#include "RhinoTestSupport.h"
#include "kyexchange/KyxRhinoIO.h"
#include "kymodel/KyaVisitors.h"
#include "kymodel/KymBody.h"
#include "kymodel/KymEdge.h"
#include "kymodel/KymFace.h"
#include "kymodel/KymInstance.h"
#include "kymodel/KymMaterial.h"
#include "kymodel/KymMesh.h"
#include "kymodel/KymModel.h"
#include "kymodel/KymPointSet.h"
#include "kymodel/KymVertex.h"
#include "kytest/Process.h"
#include "kytest/ScopedLanguage.h"
#include "kytest/TempDir.h"
#include "kytest/TestData.h"
#include "kytest/WidePath.h"
#include "kywin32/Utf16.h"

namespace Ky {

// Reaches the reader's converters without a file. Each function first sets the members its
// converter works from, then returns the converter's result, so a test can hand over objects that
// cannot be written to an archive.
struct KyxRhinoIOTestAccess {
    // The model and the scale are set anew on each call, so one reader can convert several objects
    // at different scales. An object that is neither a point cloud nor a point grid gives a null
    // pointer.
    static boost::intrusive_ptr<KymInstance> Convert(KyxRhinoIO& io, boost::intrusive_ptr<KymModel> model,
                                                     const ON_Object& object, double unitScale)
    {
        io.m_targetModel = model;
        io.m_unitScale = unitScale;
        // The new instance goes under the assembly of the root instance, so the model passed in
        // must have one, as a model from CreateModel does.
        auto top = model->GetRootInstance()->GetChildAssembly();
        if (const ON_PointCloud* cloud = ON_PointCloud::Cast(&object))
            return io.ConvertRhinoPointCloudToKym(*cloud, top, L"cloud");
        if (const ON_PointGrid* grid = ON_PointGrid::Cast(&object))
            return io.ConvertRhinoPointGridToKym(*grid, top, L"grid");
        return nullptr;
    }
    static boost::intrusive_ptr<KyaMesh> Mesh(KyxRhinoIO& io, boost::intrusive_ptr<KymModel> model, const ON_Mesh& mesh)
    {
        // The unit scale is left as the reader holds it, so the mesh tests compare coordinates
        // with the source values one to one.
        io.m_targetModel = model;
        return io.ConvertRhinoMeshToKyaMesh(mesh);
    }
    static boost::intrusive_ptr<KymInstance> Brep(KyxRhinoIO& io, boost::intrusive_ptr<KymModel> model,
                                                  const ON_Brep& brep)
    {
        io.m_targetModel = model;
        // No object or layer supplies a material on this path, so a new one is made in the same
        // model before the B-rep is converted.
        io.m_curMaterial = model->Create<KymMaterial>();
        return io.ConvertRhinoBrepToKym(brep, model->GetRootInstance()->GetChildAssembly(), L"brep");
    }
};

}  // namespace Ky

namespace {

namespace fs = std::filesystem;
using boost::intrusive_ptr;
using Ky::KyxRhinoIO;

using KyTest::Wide;
using RhinoTest::Collect;
using RhinoTest::Imported;
using RhinoTest::NoPluginReader;

// A version-4 file built in memory: layers and objects added by the test.
class ModelBuilder {
public:
    // Millimetres give a scale of 1, so the numbers in a test's geometry are the ones expected in
    // the model. A test of units overrides this through Model().
    ModelBuilder() { m_model.m_settings.m_ModelUnitsAndTolerances.m_unit_system = ON::LengthUnitSystem::Millimeters; }

    // The returned index equals the layer's position in the table, and tests use it both for
    // objects and to look the layer up again. Names may repeat: only the index and the new id tell
    // two layers apart.
    int AddLayer(const wchar_t* name, bool visible = true)
    {
        ON_Layer& layer = m_model.m_layer_table.AppendNew();
        layer.m_name = name;
        layer.SetLayerIndex(m_model.m_layer_table.Count() - 1);
        layer.SetVisible(visible);
        // A child layer names its parent by this id and not by index, so a layer without an id
        // could not serve as a parent.
        ON_CreateUuid(layer.m_layer_id);
        return layer.LayerIndex();
    }
    // Takes over `object`, which must come from new. The layer index is written as given, without
    // a check, so that a test can put an object on a layer that does not exist.
    ONX_Model_Object& Add(ON_Object* object, int layer, const wchar_t* name = L"")
    {
        ONX_Model_Object& entry = m_model.m_object_table.AppendNew();
        entry.m_object = object;
        // Makes the model delete the geometry along with its table entry.
        entry.m_bDeleteObject = true;
        entry.m_attributes.m_layer_index = layer;
        entry.m_attributes.m_name = name;
        // Definitions list their members by this id, so it must exist before an object is made a
        // member.
        ON_CreateUuid(entry.m_attributes.m_uuid);
        return entry;
    }
    // The returned id is what a reference names, while AddReference and AddMember take the
    // definition's position in the table: the first definition added is 0, the next 1. Tests that
    // nest blocks rely on that order.
    ON_UUID AddDefinition(const std::vector<ON_UUID>& members, const wchar_t* name = L"block")
    {
        ON_InstanceDefinition& idef = m_model.m_idef_table.AppendNew();
        ON_CreateUuid(idef.m_uuid);
        idef.m_name = name;
        for (const ON_UUID& id : members) idef.m_object_uuid.Append(id);
        return idef.m_uuid;
    }
    // A reference to `definition` placed by `xform`; a member of `inDefinition` (by index) when that is >= 0.
    ONX_Model_Object& AddReference(const ON_UUID& definition, const ON_Xform& xform, int layer, int inDefinition = -1)
    {
        // Owned by the model as soon as Add has taken it below.
        auto* reference = new ON_InstanceRef;
        reference->m_instance_definition_uuid = definition;
        reference->m_xform = xform;
        ONX_Model_Object& entry = Add(reference, layer);
        // With the default of -1 the reference stands in the model itself and places its block
        // there.
        if (inDefinition >= 0) {
            // Membership takes two marks: the mode on the object, which keeps it from counting as
            // an object of the model itself, and its id in the definition's list, which lets the
            // definition find it.
            entry.m_attributes.SetMode(ON::idef_object);
            m_model.m_idef_table[inDefinition].m_object_uuid.Append(entry.m_attributes.m_uuid);
        }
        return entry;
    }
    // A member object of definition `inDefinition`.
    ONX_Model_Object& AddMember(ON_Object* object, int layer, int inDefinition)
    {
        ONX_Model_Object& entry = Add(object, layer);
        entry.m_attributes.SetMode(ON::idef_object);
        m_model.m_idef_table[inDefinition].m_object_uuid.Append(entry.m_attributes.m_uuid);
        return entry;
    }
    ONX_Model& Model() { return m_model; }
    fs::path Write(const fs::path& file)
    {
        // Version 4 lies below 50, so these files take the direct way and need no plug-in. A
        // failed write marks the test as failed but does not stop it, and the path is returned all
        // the same.
        EXPECT_TRUE(m_model.Write(file.string().c_str(), 4));
        return file;
    }

private:
    ONX_Model m_model;
};

// A square in the plane z = 0 with one corner at the origin, holding both a face normal and vertex
// normals along +z. The caller owns it until it is given to ModelBuilder::Add.
ON_Mesh* Quad(double size = 1.0)
{
    auto* mesh = new ON_Mesh;
    mesh->m_V.Append(ON_3fPoint(0, 0, 0));
    mesh->m_V.Append(ON_3fPoint(float(size), 0, 0));
    mesh->m_V.Append(ON_3fPoint(float(size), float(size), 0));
    mesh->m_V.Append(ON_3fPoint(0, float(size), 0));
    ON_MeshFace f;
    // Four different corners make this a quad; openNURBS marks a triangle by repeating the third
    // corner as the fourth. The conversion splits it into the triangles 0, 1, 2 and 0, 2, 3.
    f.vi[0] = 0, f.vi[1] = 1, f.vi[2] = 2, f.vi[3] = 3;
    mesh->m_F.Append(f);
    mesh->m_FN.Append(ON_3fVector(0, 0, 1));
    for (int i = 0; i < 4; ++i) mesh->m_N.Append(ON_3fVector(0, 0, 1));
    return mesh;
}

class RhinoIOTest : public KyTest::TempDirTest {
protected:
    // The reader is taken by value, so what it counted as left out is gone on return; a test that
    // wants those counts calls Import on a reader of its own. The keys of `extra` are raw pointers
    // to bodies, to be looked up while the returned instances still hold them.
    intrusive_ptr<Ky::KymModel> Import(const fs::path& file, KyxRhinoIO reader = KyxRhinoIO(),
                                       std::map<Ky::KymBody*, KyxRhinoIO::ExtraInfo>* extra = nullptr)
    {
        auto model = Ky::KymModel::CreateModel();
        reader.Import(Wide(file).c_str(), model, extra, nullptr);
        return model;
    }
};

// The header check and the choice of the way, before any reading.
TEST_F(RhinoIOTest, HeaderCases)
{
    const std::string text = "3D Geometry File Format ";  // 24 characters, then 8 of the version
    struct Case {
        const char* what;
        std::string bytes;
        const char* message;
    };
    // A whole header is 32 bytes, 24 of text and 8 of version. The first case ends one byte short.
    // 49 and 50 stand on both sides of the limit between the two ways, told apart by their
    // messages. A tab before the number counts as a blank. In the case at offset 1 the length is
    // right, 1 + 24 + 7 = 32, but the text is shifted.
    const std::vector<Case> cases = {
        {"31 bytes", (text + "      4").substr(0, 31), "this file contains shorter bytes than header"},
        {"version 4, nothing after the header", text + "       4", "fail to read from a binary file"},
        {"version 49 takes the direct way", text + "      49", "fail to read from a binary file"},
        {"version 50 takes the plug-in", text + "      50", "cannot Load file"},
        {"a blank and 4", text + "      \t4", "fail to read from a binary file"},
        {"text at offset 1", " " + text + "      4", "this file may not 3dm file"},
        {"no header text", std::string(40, 'x'), "this file may not 3dm file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path file = m_tmp / "case.3dm";
        // The temporary stream closes at the end of this statement, so the bytes are on disk
        // before the import opens the file. Each case overwrites the one before.
        std::ofstream(file, std::ios::binary) << c.bytes;
        try {
            Import(file);
            // Reached when the import accepts a bad file; without it such a case would pass
            // unnoticed.
            ADD_FAILURE() << "no failure";
        } catch (const std::runtime_error& e) {
            EXPECT_TRUE(RhinoTest::IsFailureOf(e.what(), c.message, file));
        }
    }
    try {
        Import(m_tmp / "missing.3dm");
        ADD_FAILURE() << "no failure";
    } catch (const std::runtime_error& e) {
        // A file that is not there is told with the system's reason after the path, and the whole
        // text is compared.
        EXPECT_EQ(e.what(),
                  RhinoTest::FailureHead("your file not found", m_tmp / "missing.3dm") + ": No such file or directory");
    }
}

// The same reader without a plug-in is used for both files: the first shows that the direct way
// does not depend on it, the second that a version of 50 does.
TEST_F(RhinoIOTest, WithoutThePluginNewerFilesFailAndOlderOnesRead)
{
    ModelBuilder builder;
    builder.Add(Quad(), builder.AddLayer(L"A"));
    const fs::path v4 = builder.Write(m_tmp / "v4.3dm");
    EXPECT_EQ(Imported(Import(v4, NoPluginReader())).size(), 1u);
    const fs::path v50 = m_tmp / "v50.3dm";
    // A bare header of 32 bytes is enough, since the failure to get the plug-in comes before any
    // content is read.
    std::ofstream(v50, std::ios::binary) << "3D Geometry File Format       50";
    try {
        Import(v50, NoPluginReader());
        ADD_FAILURE() << "no failure";
    } catch (const std::runtime_error& e) {
        EXPECT_TRUE(RhinoTest::IsFailureOf(e.what(), "fail to initialize Quorvin", v50));
    }
}

// A conversion failure reaches the caller as a plain exception with the text, not as a runtime_error.
TEST_F(RhinoIOTest, ConversionFailuresKeepTheirText)
{
    ModelBuilder builder;
    builder.Add(Quad(), builder.AddLayer(L"A"));
    const fs::path file = builder.Write(m_tmp / "a.3dm");
    auto model = Ky::KymModel::CreateModel();
    // The new root instance has no assembly under it, which the conversion needs as the place for
    // its results. The file itself is good, so the header check and the reading pass and the
    // failure comes from the conversion.
    model->SetRootInstance(model->Create<Ky::KymInstance>());
    try {
        KyxRhinoIO().Import(Wide(file).c_str(), model, nullptr, nullptr);
        ADD_FAILURE() << "no failure";
    } catch (const std::runtime_error&) {
        ADD_FAILURE() << "a runtime_error";
    } catch (const std::exception& e) {
        EXPECT_EQ(std::string(e.what()),
                  "cannot find top asm. invalid model structure.\n" + fs::absolute(file).string());
    }
}

TEST_F(RhinoIOTest, InstancesAreNamedAfterTheirLayersWithCounts)
{
    ModelBuilder builder;
    const int a = builder.AddLayer(L"A");
    // A second layer of the same name: the two share one count, though the extra information still
    // tells them apart by index.
    const int a2 = builder.AddLayer(L"A");
    const int hidden = builder.AddLayer(L"B", false);
    builder.Add(Quad(), a, L"first");
    builder.Add(new ON_LineCurve(ON_3dPoint(0, 0, 0), ON_3dPoint(1, 0, 0)), a);  // not taken, counted
    builder.Add(Quad(), a2, L"second");
    builder.Add(Quad(), hidden);
    builder.Add(Quad(), 7);  // no such layer: skipped, not counted
    // Hidden by its own flag on a visible layer. Like the quad on the hidden layer, it is imported
    // and only marked invisible.
    builder.Add(Quad(), a).m_attributes.SetVisible(false);
    const fs::path file = builder.Write(m_tmp / "names.3dm");
    std::map<Ky::KymBody*, KyxRhinoIO::ExtraInfo> extra;
    auto instances = Imported(Import(file, KyxRhinoIO(), &extra));
    std::vector<std::wstring> names;
    std::vector<bool> visible;
    for (const auto& instance : instances) {
        names.push_back(instance->GetName());
        visible.push_back(instance->IsVisible());
    }
    EXPECT_EQ(names, (std::vector<std::wstring>{L"A", L"A (3)", L"B", L"A (4)"}));
    EXPECT_EQ(visible, (std::vector<bool>{true, true, false, false}));
    ASSERT_EQ(extra.size(), 4u);
    const auto& info = extra.at(instances[1]->GetChildBody().get());
    // The index is that of the object's own layer, the second "A", which the name alone would not
    // show.
    EXPECT_EQ(info.layerIndex, a2);
    EXPECT_EQ(info.layerName, L"A");
    EXPECT_EQ(info.objectName, L"second");
    // The id is text of 36 characters: 32 hexadecimal digits and 4 hyphens, without braces.
    EXPECT_EQ(info.objectId.size(), 36u);
    // The instance is named after the layer, the body after the object.
    EXPECT_EQ(instances[1]->GetChildBody()->GetName(), L"second");
}

// With shared instances, objects of one name share one body in the main pass; the definition pass does not share,
// so each block copy holds its own member once.
TEST_F(RhinoIOTest, SharedInstancesAndBlocks)
{
    ModelBuilder builder;
    const int a = builder.AddLayer(L"A");
    builder.Add(Quad(), a, L"one");
    builder.Add(Quad(), a, L"two");
    ONX_Model_Object& m1 = builder.Add(Quad(1.0), a);
    // As a member the quad appears through the reference and not also at its own place, which
    // would add an instance to the three expected below.
    m1.m_attributes.SetMode(ON::idef_object);
    ONX_Model_Object& m2 = builder.Add(Quad(2.0), a);
    m2.m_attributes.SetMode(ON::idef_object);
    const ON_UUID block = builder.AddDefinition({m1.m_attributes.m_uuid, m2.m_attributes.m_uuid});
    auto* reference = new ON_InstanceRef;
    reference->m_instance_definition_uuid = block;
    reference->m_xform = ON_Xform::TranslationTransformation(ON_3dVector(10, 0, 0));
    builder.Add(reference, a, L"ref");
    const fs::path file = builder.Write(m_tmp / "shared.3dm");

    std::map<Ky::KymBody*, KyxRhinoIO::ExtraInfo> extra;
    // The last argument turns on the sharing of instances; the rest keep curves off, as the test
    // of left-out objects shows for the second one.
    auto instances = Imported(Import(file, KyxRhinoIO(0.01, false, false, false, true), &extra));
    // The two plain meshes share "A"; the two copies come from separate definition instances.
    ASSERT_EQ(instances.size(), 3u);
    EXPECT_EQ(Collect<Ky::KymMesh>(instances[0]).size(), 2u);
    // One body has one entry, and the later object has written over the earlier: "two" replaces
    // "one".
    EXPECT_EQ(extra.at(instances[0]->GetChildBody().get()).objectName, L"two");
    for (size_t i = 1; i < 3; ++i) {
        // Under sharing, the copies made from a block come without a name, not with that of the
        // layer.
        EXPECT_EQ(instances[i]->GetName(), L"");
        EXPECT_EQ(Collect<Ky::KymMesh>(instances[i]).size(), 1u) << i;
        ON_BoundingBox box;
        ASSERT_TRUE(instances[i]->GetChildBody()->GetBoundingBox(box, false, false));
        EXPECT_EQ(box.m_min.x, 10.0);
        // The members keep the order of the definition's list: copy 1 is the quad of size 1 and
        // ends at x = 11, copy 2 the one of size 2 and ends at x = 12.
        EXPECT_EQ(box.m_max.x, 10.0 + double(i));
    }
}

// A positive angle turns x towards y: 90 degrees takes (1, 0, 0) to (0, 1, 0), up to rounding.
ON_Xform TurnedAboutZ(double degrees)
{
    return ON_Xform::RotationTransformation(degrees * ON_PI / 180.0, ON_3dVector::ZAxis, ON_3dPoint::Origin);
}

// The transforms of a chain of references compose with the outermost on the left, as an instance path's do: the
// inner shift acts first, then the outer turn.
TEST(RhinoIOBlockPath, OutermostOnTheLeft)
{
    const ON_Xform turn = TurnedAboutZ(90), shift = ON_Xform::TranslationTransformation(10, 0, 0);
    // The shift takes (1, 0, 0) to (11, 0, 0) and the turn takes that to (0, 11, 0). In the other
    // order the point would end at (10, 1, 0).
    const ON_3dPoint p = Ky::ComposeBlockPath({turn, shift}) * ON_3dPoint(1, 0, 0);
    // The cosine of a rounded right angle is not exactly zero, hence the tolerance.
    EXPECT_NEAR(p.x, 0.0, 1e-12);
    EXPECT_NEAR(p.y, 11.0, 1e-12);
    Ky::KyxBlockPath path;
    // References are entered from the outside in, each with its index, name and transform, and
    // left in the opposite order.
    path.Enter(0, L"outer", turn);
    path.Enter(1, L"inner", shift);
    EXPECT_EQ(path.Depth(), 2);
    // Exact equality is meant: the path must multiply the same matrices in the same order as the
    // free function.
    EXPECT_TRUE(path.Transform() == Ky::ComposeBlockPath({turn, shift}));
    path.Leave();
    // Leaving a level must give back the former transform bit for bit. Undoing it by an inverse
    // would bring rounding into the comparison.
    EXPECT_TRUE(path.Transform() == turn);
    path.Leave();
    // With no reference entered, the transform is the identity.
    EXPECT_TRUE(path.Transform() == ON_Xform(1.0));
}

// A reference inside a definition is followed: the pin of a pair of pins comes out placed by the pair's reference
// and its own, and a second level below it too.
TEST_F(RhinoIOTest, NestedReferencesArePlacedByTheirWholeChain)
{
    ModelBuilder builder;
    const int a = builder.AddLayer(L"A");
    const ON_UUID pin = builder.AddDefinition({}, L"Pin");
    // Definitions are named by position from here on: Pin is 0, Pair 1 and Rack 2, in the order
    // they are added.
    builder.AddMember(Quad(), a, 0);
    const ON_UUID pair = builder.AddDefinition({}, L"Pair");
    builder.AddReference(pin, ON_Xform::TranslationTransformation(10, 0, 0), a, 1);
    builder.AddReference(pin, ON_Xform::TranslationTransformation(20, 0, 0), a, 1);
    const ON_UUID rack = builder.AddDefinition({}, L"Rack");
    // A second level: the rack holds one pair, lifted by 5, so its pins lie three references deep.
    builder.AddReference(pair, ON_Xform::TranslationTransformation(0, 0, 5), a, 2);
    // Top references are given names because the extra information of each placed copy is expected
    // to carry them; the inner references stay unnamed.
    builder.AddReference(pair, TurnedAboutZ(90), a, -1).m_attributes.m_name = L"turned pair";
    builder.AddReference(rack, ON_Xform::TranslationTransformation(0, 100, 0), a, -1).m_attributes.m_name = L"rack";
    std::map<Ky::KymBody*, KyxRhinoIO::ExtraInfo> extra;
    const auto instances = Imported(Import(builder.Write(m_tmp / "nested.3dm"), KyxRhinoIO(), &extra));
    // Two top references reach one pair each, and a pair has two pins.
    ASSERT_EQ(instances.size(), 4u);
    const struct {
        const wchar_t* reference;
        ON_BoundingBox box;
    } expected[] = {
        // Turned after the shift: x' = -y, y' = x.
        {L"turned pair", ON_BoundingBox(ON_3dPoint(-1, 10, 0), ON_3dPoint(0, 11, 0))},
        {L"turned pair", ON_BoundingBox(ON_3dPoint(-1, 20, 0), ON_3dPoint(0, 21, 0))},
        {L"rack", ON_BoundingBox(ON_3dPoint(10, 100, 5), ON_3dPoint(11, 101, 5))},
        {L"rack", ON_BoundingBox(ON_3dPoint(20, 100, 5), ON_3dPoint(21, 101, 5))},
    };
    // For the turned pair, the quad spans x 10 to 11 and y 0 to 1 after its shift; the turn makes
    // that x -1 to 0 and y 10 to 11. For the rack, the shifts add up to (10, 100, 5) and (20, 100,
    // 5).
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        ON_BoundingBox box;
        ASSERT_TRUE(instances[i]->GetChildBody()->GetBoundingBox(box, false, false));
        EXPECT_LT(box.m_min.DistanceTo(expected[i].box.m_min), 1e-9);
        EXPECT_LT(box.m_max.DistanceTo(expected[i].box.m_max), 1e-9);
        // Each copy is told under the outermost reference, the one that stands in the model, and
        // not under a reference inside a definition.
        EXPECT_EQ(extra.at(instances[i]->GetChildBody().get()).objectName, expected[i].reference);
    }
}

// A definition that reaches itself, a chain deeper than 64 and a block that places too much refuse the file,
// naming the definition, before anything is placed; a chain of 64 reads.
TEST_F(RhinoIOTest, CyclesDepthAndSizeOfBlocksAreRefused)
{
    // A chain of `depth` definitions "D1" ... each placing the next; the last holds a quad.
    const auto chain = [&](int depth, const fs::path& file) {
        ModelBuilder builder;
        const int a = builder.AddLayer(L"A");
        std::vector<ON_UUID> ids;
        // All definitions are made before any reference, so that each can name the next one's id,
        // and so that definition d sits at position d.
        for (int d = 0; d < depth; ++d)
            ids.push_back(builder.AddDefinition({}, (L"D" + std::to_wstring(d + 1)).c_str()));
        // Definition d places d + 1, and the last places none. For a depth of 64 that is 63 inner
        // references, plus the one in the model that starts the chain.
        for (int d = 0; d + 1 < depth; ++d) builder.AddReference(ids[d + 1], ON_Xform(1.0), a, d);
        builder.AddMember(Quad(), a, depth - 1);
        builder.AddReference(ids[0], ON_Xform(1.0), a);
        return builder.Write(file);
    };
    // Together with the refused chain of 65 below, this fixes the limit from both sides.
    EXPECT_EQ(Imported(Import(chain(64, m_tmp / "deep64.3dm"))).size(), 1u);

    ModelBuilder self;
    const int a = self.AddLayer(L"A");
    const ON_UUID loop = self.AddDefinition({}, L"Loop");
    self.AddMember(Quad(), a, 0);
    // The definition places itself beside a quad. The top reference below is what leads the reader
    // into the loop.
    self.AddReference(loop, ON_Xform::TranslationTransformation(1, 0, 0), a, 0);
    self.AddReference(loop, ON_Xform(1.0), a);

    ModelBuilder pair;
    const int b = pair.AddLayer(L"B");
    const ON_UUID first = pair.AddDefinition({}, L"First");
    const ON_UUID second = pair.AddDefinition({}, L"Second");
    // A loop through two definitions: First places Second, which places First again. The message
    // names First, the definition met a second time.
    pair.AddReference(second, ON_Xform(1.0), b, 0);
    pair.AddReference(first, ON_Xform(1.0), b, 1);
    pair.AddMember(Quad(), b, 1);
    pair.AddReference(first, ON_Xform(1.0), b);

    // 20 levels of two references each: 2^20 copies of one quad.
    ModelBuilder wide;
    const int c = wide.AddLayer(L"C");
    std::vector<ON_UUID> levels;
    for (int d = 0; d < 20; ++d) levels.push_back(wide.AddDefinition({}, (L"W" + std::to_wstring(d + 1)).c_str()));
    // Each level places the next twice, so the copies double from level to level while the file
    // holds just 39 references and one quad. The depth of 20 is well within the limit, so it is
    // the size that is refused.
    for (int d = 0; d + 1 < 20; ++d)
        for (int k = 0; k < 2; ++k) wide.AddReference(levels[d + 1], ON_Xform(1.0), c, d);
    wide.AddMember(Quad(), c, 19);
    wide.AddReference(levels[0], ON_Xform(1.0), c);

    const struct {
        fs::path file;
        const char* message;
    } cases[] = {
        {self.Write(m_tmp / "self.3dm"), "block definition \"Loop\" contains itself"},
        {pair.Write(m_tmp / "pair.3dm"), "block definition \"First\" contains itself"},
        {chain(65, m_tmp / "deep65.3dm"), "block definition \"D65\" is nested deeper than 64 levels"},
        {wide.Write(m_tmp / "wide.3dm"), "block definition \"W"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.string());
        auto model = Ky::KymModel::CreateModel();
        // Counted before the import to show afterwards that a refused file has added nothing to
        // the model.
        const size_t before = model->GetRootInstance()->GetChildAssembly()->GetChildInstances().size();
        try {
            KyxRhinoIO().Import(Wide(c.file).c_str(), model, nullptr, nullptr);
            ADD_FAILURE() << "no failure";
        } catch (const std::exception& e) {
            // The conversion's failure names the file it met it in, under its own text.
            const std::string what = e.what();
            // Compares the start of the text only. For the wide file the expected message ends
            // after "W", which leaves open the level at which the limit is met.
            EXPECT_EQ(what.rfind(c.message, 0), 0u) << what;
            EXPECT_TRUE(what.ends_with("\n" + fs::absolute(c.file).string())) << what;
        }
        EXPECT_EQ(model->GetRootInstance()->GetChildAssembly()->GetChildInstances().size(), before);
    }
}

// Linked and missing definitions are left out with a word; so are curves with their option off.
TEST_F(RhinoIOTest, WhatIsNotTakenIsCounted)
{
    ModelBuilder builder;
    const int a = builder.AddLayer(L"A");
    const ON_UUID linked = builder.AddDefinition({}, L"Linked");
    // A linked definition takes its content from another file, named in the next line. The
    // reference to it is counted as one linked block, and its member quad does not appear in the
    // count.
    builder.Model().m_idef_table[0].m_idef_update_type = ON_InstanceDefinition::linked_def;
    builder.Model().m_idef_table[0].m_source_archive = L"other.3dm";
    builder.AddMember(Quad(), a, 0);
    builder.AddReference(linked, ON_Xform(1.0), a);
    ON_UUID missing;
    // A new id that belongs to no definition in the file, so the reference written with it leads
    // nowhere.
    ON_CreateUuid(missing);
    builder.AddReference(missing, ON_Xform(1.0), a);
    builder.Add(new ON_LineCurve(ON_3dPoint(0, 0, 0), ON_3dPoint(1, 0, 0)), a);
    builder.Add(new ON_LineCurve(ON_3dPoint(0, 0, 0), ON_3dPoint(0, 1, 0)), a);
    builder.Add(Quad(), 7);
    const fs::path file = builder.Write(m_tmp / "left.3dm");
    // A reader of the test's own, since GetLeftOut is asked after the import and the fixture's
    // Import works on a copy.
    KyxRhinoIO reader;
    auto model = Ky::KymModel::CreateModel();
    reader.Import(Wide(file).c_str(), model, nullptr, nullptr);
    // Equal kinds are summed, and the quad on layer 7 is told as an object without a layer. The
    // text lists kinds in its own order, not in that of the file.
    EXPECT_EQ(
        reader.GetLeftOut().Text(),
        L"left out: 2 curves, 1 object without a layer, 1 linked block, 1 block reference without its definition");
    // The second argument turns curves on, and the two lines are then no longer counted.
    KyxRhinoIO curves(0.01, true);
    curves.Import(Wide(file).c_str(), Ky::KymModel::CreateModel(), nullptr, nullptr);
    EXPECT_EQ(curves.GetLeftOut().Count(Ky::KyxLeftOut::Kind::Curve), 0);
}

// Empty layer names read as openNURBS reads them: "Layer NN" after the index, the number moved on past the names
// of earlier top layers (letter case aside), and once more after a blank when an earlier sibling has the name.
// The oracle, when installed, reads the same file alike.
TEST_F(RhinoIOTest, EmptyLayerNamesReadAsOpenNurbsReadsThem)
{
    // Index 2 would be "Layer 03", which is taken, so it becomes 04, and index 3 moves on to 05.
    // Index 7 finds no top layer "Layer 08", but its sibling "layer 08" makes it "Layer 08 08".
    // Index 10 passes the top layer "Layer 11" and becomes 12. Index 11 may be 12 as well, since
    // the earlier "Layer 12" is not a top layer.
    ModelBuilder builder;
    const struct {
        const wchar_t* name;
        int parent;
        const wchar_t* read;
    } layers[] = {
        {L"", -1, L"Layer 01"}, {L"Layer 03", -1, L"Layer 03"}, {L"", -1, L"Layer 04"},        {L"", -1, L"Layer 05"},
        {L"P", -1, L"P"},       {L"", 4, L"Layer 06"},          {L"layer 08", 4, L"layer 08"}, {L"", 4, L"Layer 08 08"},
        {L"", -1, L"Layer 09"}, {L"Layer 11", -1, L"Layer 11"}, {L"", 4, L"Layer 12"},         {L"", -1, L"Layer 12"},
    };
    for (const auto& layer : layers) {
        const int index = builder.AddLayer(layer.name);
        // The parent must come earlier in the list, because its id is made when it is added.
        if (layer.parent >= 0)
            builder.Model().m_layer_table[index].m_parent_layer_id =
                builder.Model().m_layer_table[layer.parent].m_layer_id;
    }
    // Indices above 99 take three digits.
    for (int i = static_cast<int>(std::size(layers)); i < 100; ++i)
        builder.AddLayer((L"L" + std::to_wstring(i)).c_str());
    // The named layers before it fill the indices up to 99, so this one has index 100 and reads as
    // "Layer 101".
    builder.AddLayer(L"");
    const fs::path file = builder.Write(m_tmp / "unnamed.3dm");
    std::vector<KyxRhinoIO::LayerInfo> read;
    KyxRhinoIO().Import(Wide(file).c_str(), Ky::KymModel::CreateModel(), nullptr, &read);
    ASSERT_EQ(read.size(), 101u);
    for (size_t i = 0; i < std::size(layers); ++i) EXPECT_EQ(read[i].name, layers[i].read) << i;
    EXPECT_EQ(read[100].name, L"Layer 101");

    const auto oracle = KyTest::OracleDir();
    // The expected names above are checked in any case; only the comparison with the second reader
    // is passed over when it is not installed.
    if (!oracle) GTEST_SKIP() << "the 3dm oracle is not installed";
    const auto dump = KyTest::RunProcess({"node", (*oracle / "oracle.js").string(), "dump", file.string()});
    ASSERT_EQ(dump.exitCode, 0) << dump.errors;
    std::istringstream lines(dump.output);
    size_t compared = 0;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("layer ", 0) != 0) continue;
        // The number follows "layer " and stoul stops at the first character that is no digit.
        const size_t index = std::stoul(line.substr(6));
        const size_t from = line.find(" name=") + 6;
        // The name is cut out between its two markers and not at blanks, since names such as
        // "Layer 08 08" contain blanks themselves.
        const std::string name = line.substr(from, line.find(" color=") - from);
        ASSERT_LT(index, read.size());
        // Narrowing character by character is enough because the names in this file are plain
        // ASCII.
        EXPECT_EQ(std::string(read[index].name.begin(), read[index].name.end()), name) << index;
        ++compared;
    }
    // Makes sure that every layer was compared; without it a dump that holds no layer lines would
    // pass.
    EXPECT_EQ(compared, read.size());
}

// A metre file: every coordinate comes in millimetres (B-rep, mesh, point, block copy), the block's placement
// carried over to millimetres; normals stay.
TEST_F(RhinoIOTest, UnitsScaleEveryCoordinate)
{
    ModelBuilder builder;
    // Replaces the builder's millimetres, which gives a scale of 1000.
    builder.Model().m_settings.m_ModelUnitsAndTolerances.m_unit_system = ON::LengthUnitSystem::Meters;
    const int a = builder.AddLayer(L"A");
    builder.Add(Quad(), a);
    builder.Add(new ON_Point(1, 2, 3), a);
    ON_Brep* brep = ON_Brep::New();
    ON_NurbsSurface plane(3, false, 2, 2, 2, 2);
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) plane.SetCV(i, j, ON_3dPoint(i, j, 0));
    // A surface of order 2 with two control points has two knots in each direction. Set to 0 and
    // 1, they give a flat unit square whose parameters equal x and y.
    plane.m_knot[0][0] = 0, plane.m_knot[0][1] = 1, plane.m_knot[1][0] = 0, plane.m_knot[1][1] = 1;
    brep->NewFace(plane);
    builder.Add(brep, a);
    ONX_Model_Object& member = builder.Add(new ON_Point(0, 0, 1), a);
    // The point is placed by the reference alone, so it yields one instance and not a second one
    // at its own place.
    member.m_attributes.SetMode(ON::idef_object);
    auto* reference = new ON_InstanceRef;
    reference->m_instance_definition_uuid = builder.AddDefinition({member.m_attributes.m_uuid});
    reference->m_xform = ON_Xform::TranslationTransformation(ON_3dVector(1, 0, 0));
    builder.Add(reference, a);
    const fs::path file = builder.Write(m_tmp / "metres.3dm");

    auto instances = Imported(Import(file));
    ASSERT_EQ(instances.size(), 4u);
    const auto mesh = Collect<Ky::KymMesh>(instances[0]).at(0)->GetPrimitive();
    EXPECT_EQ((*mesh->GetVertexArray())[2], ON_3dPoint(1000, 1000, 0));
    ASSERT_TRUE(mesh->GetNormalArray());
    // A normal is a direction: scaled like a point it would come out as (0, 0, 1000).
    EXPECT_EQ((*mesh->GetNormalArray())[0], ON_3dVector(0, 0, 1));
    EXPECT_EQ(Collect<Ky::KymVertex>(instances[1]).at(0)->GetPoint(), ON_3dPoint(1000, 2000, 3000));
    ON_BoundingBox box;
    ASSERT_TRUE(instances[2]->GetChildBody()->GetBoundingBox(box, false, false));
    EXPECT_NEAR(box.m_max.x, 1000.0, 1e-9);
    // The corners are checked apart from the box, so that a vertex left in metres, at x = 1, does
    // not go unnoticed beside a scaled surface.
    for (const auto& vertex : Collect<Ky::KymVertex>(instances[2]))
        EXPECT_TRUE(vertex->GetPoint().x == 0.0 || std::abs(vertex->GetPoint().x - 1000.0) < 1e-9);
    // The point (0, 0, 1) becomes (0, 0, 1000), and the block's shift of 1 becomes 1000. With the
    // shift left unscaled, x would be 1.
    EXPECT_EQ(Collect<Ky::KymVertex>(instances[3]).at(0)->GetPoint(), ON_3dPoint(1000, 0, 1000));
}

TEST(RhinoIOUnits, MillimetersPerUnit)
{
    using US = ON::LengthUnitSystem;
    struct Case {
        US system;
        double custom;
        double expected;
    };
    // Units without a factor of their own, here none and yards, count as millimetres. A custom
    // scale divides 1000: 100 units per metre make 10 mm each, 0.5 make 2000. Where the scale is
    // zero, negative, infinite or not a number the result is 1, and so it is for 1e-320, whose
    // quotient overflows.
    const std::vector<Case> cases = {
        {US::Microns, 1, 0.001},
        {US::Millimeters, 1, 1.0},
        {US::Centimeters, 1, 10.0},
        {US::Meters, 1, 1000.0},
        {US::Kilometers, 1, 1e6},
        {US::Microinches, 1, 25.4 * 1e-6},
        {US::Mils, 1, 0.0254},
        {US::Inches, 1, 25.4},
        {US::Feet, 1, 12 * 25.4},
        {US::Miles, 1, 1609344.0},
        {US::None, 1, 1.0},
        {US::Yards, 1, 1.0},
        // Custom: the file holds custom units per metre.
        {US::CustomUnits, 100.0, 10.0},
        {US::CustomUnits, 0.5, 2000.0},
        {US::CustomUnits, 0.0, 1.0},
        {US::CustomUnits, -2.0, 1.0},
        {US::CustomUnits, std::numeric_limits<double>::infinity(), 1.0},
        {US::CustomUnits, std::numeric_limits<double>::quiet_NaN(), 1.0},
        {US::CustomUnits, 1e-320, 1.0},
    };
    for (const Case& c : cases) {
        ON_3dmUnitsAndTolerances units;
        units.m_unit_system = c.system;
        units.m_custom_unit_scale = c.custom;
        // The comparison is exact, so an expected value must agree to the last bit; that is why
        // some are written as products.
        EXPECT_EQ(KyxRhinoIO::MillimetersPerUnit(units), c.expected) << static_cast<int>(c.system) << " " << c.custom;
    }
}

TEST(RhinoIOTexture, WindowsPathsResolveAgainstTheFilesFolder)
{
    const std::wstring file = L"/data/models/model.3dm";
    // Relative paths have their backslashes turned and are joined to the folder of the 3dm file,
    // with ".." resolved, so that "..\shared" under /data/models becomes /data/shared. Paths with
    // a drive, a server or a leading slash come back unchanged.
    EXPECT_EQ(KyxRhinoIO::ResolveTexturePath(L"tex\\wood.png", file), L"/data/models/tex/wood.png");
    EXPECT_EQ(KyxRhinoIO::ResolveTexturePath(L"..\\shared\\stone.jpg", file), L"/data/shared/stone.jpg");
    EXPECT_EQ(KyxRhinoIO::ResolveTexturePath(L"C:\\textures\\wood.png", file), L"C:\\textures\\wood.png");
    EXPECT_EQ(KyxRhinoIO::ResolveTexturePath(L"\\\\server\\wood.png", file), L"\\\\server\\wood.png");
    EXPECT_EQ(KyxRhinoIO::ResolveTexturePath(L"/abs/wood.png", file), L"/abs/wood.png");
    // A folder name longer than the 260 characters of the classic Windows path limit must come
    // through uncut.
    const std::wstring deep(400, L'd');
    EXPECT_EQ(KyxRhinoIO::ResolveTexturePath(deep + L"\\w.png", file), L"/data/models/" + deep + L"/w.png");
}

// Vertex colours are transparency in the file and opacity in the model; faces naming a missing vertex drop out
// (files with such faces are refused by the archive, so the mesh is made here).
TEST(RhinoIOMesh, ColorsFaceNormalsAndBadFaces)
{
    std::unique_ptr<ON_Mesh> mesh(Quad());
    // Without vertex normals the conversion turns to the face normals, which the index check below
    // depends on.
    mesh->m_N.Destroy();
    // The first vertex is fully opaque in the file, with a 0, and becomes 255; the others have 200
    // and become 255 - 200 = 55.
    for (int i = 0; i < 4; ++i) mesh->m_C.Append(ON_Color(10, 20, 30, i == 0 ? 0 : 200));
    ON_MeshFace bad;
    // A triangle by its repeated last corner, naming vertex 9 where the mesh has 0 to 3.
    bad.vi[0] = 0, bad.vi[1] = 1, bad.vi[2] = 9, bad.vi[3] = 9;
    mesh->m_F.Append(bad);
    // The list of face normals must stay as long as the list of faces, bad ones included.
    mesh->m_FN.Append(ON_3fVector(0, 0, 1));
    KyxRhinoIO io;
    const auto primitive = Ky::KyxRhinoIOTestAccess::Mesh(io, Ky::KymModel::CreateModel(), *mesh);
    // The quad gives two triangles and the bad face none.
    EXPECT_EQ(primitive->GetVertexIndexArray()->size(), 2u);
    EXPECT_EQ((*primitive->GetVertexIndexArray())[1], (Ky::KyaMeshPrimitive::TriangleIndex{{0, 2, 3}}));
    ASSERT_TRUE(primitive->GetColorArray());
    EXPECT_EQ((*primitive->GetColorArray())[0].Alpha(), 255);
    EXPECT_EQ((*primitive->GetColorArray())[1].Alpha(), 55);
    // Both triangles of the quad point to its face normal.
    ASSERT_TRUE(primitive->GetNormalIndexArray());
    // The normal index is a variant: one number per triangle for face normals, triangles of
    // indices for vertex normals. boost::get throws if it holds the other kind.
    const auto& normalIndex = boost::get<std::vector<size_t>>(*primitive->GetNormalIndexArray());
    EXPECT_EQ(normalIndex, (std::vector<size_t>{0, 0}));
    // The dropped face is told; lists of the wrong length too.
    EXPECT_EQ(io.GetLeftOut().Text(), L"left out: 1 mesh face with a corner outside the vertices");
    // One normal, five colours and one texture point now stand against four vertices, so none of
    // the three lists fits. Each is counted once as a list, not by its entries.
    mesh->m_N.Append(ON_3fVector(0, 0, 1));
    mesh->m_C.Append(ON_Color(1, 2, 3));
    mesh->m_T.Append(ON_2fPoint(0, 0));
    // A new reader starts its counts at zero, apart from those of the first conversion.
    KyxRhinoIO lists;
    Ky::KyxRhinoIOTestAccess::Mesh(lists, Ky::KymModel::CreateModel(), *mesh);
    EXPECT_EQ(lists.GetLeftOut().Count(Ky::KyxLeftOut::Kind::MeshNormalList), 1);
    EXPECT_EQ(lists.GetLeftOut().Count(Ky::KyxLeftOut::Kind::MeshColorList), 1);
    EXPECT_EQ(lists.GetLeftOut().Count(Ky::KyxLeftOut::Kind::MeshTexturePointList), 1);
}

// Meshes large enough for the conversion's loops to share out: the same arrays at every thread count, and the ones a
// plain walk over the faces gives (quads split, faces outside the vertices dropped, normals per vertex or per face),
// for a mesh of triangles alone, one whose quads begin partway, and one whose quads and bad faces begin partway.
TEST(RhinoIOMesh, LargeMeshesConvertAlikeAtEveryThreadCount)
{
    // Quads and bad faces begin at face 70001. Split evenly among 8 threads, a share is 250000
    // faces, so the change falls inside the first share and the later ones start at output
    // positions that depend on the earlier ones.
    constexpr int kVertices = 2000000, kFaces = 2000000, kPlainFaces = 70001;
    // The thread count is set for the process and would carry over into later tests, so the old
    // value is kept and put back at the end.
    const int saved = omp_get_max_threads();
    const char* const kinds[] = {"triangles", "quads", "quads and bad faces"};
    for (int kind = 0; kind < 3; ++kind) {
        ON_Mesh mesh;
        for (int i = 0; i < kVertices; ++i) {
            // Column and row, i % 997 and i / 997, differ for each vertex, so one written to the
            // wrong place shows in the comparison.
            mesh.m_V.Append(ON_3fPoint(float(i % 997), float(i / 997), float(i % 13) * 0.25f));
            mesh.m_N.Append(ON_3fVector(0.0f, float(i % 7) / 7.0f, 1.0f));
        }
        Ky::KyaMeshPrimitive::TriangleArray expected;
        std::vector<size_t> expectedFace;
        long long outside = 0;
        for (int f = 0; f < kFaces; ++f) {
            ON_MeshFace face;
            // The product reaches about 1.6e10, beyond 32 bits, hence the wider type. The step
            // scatters neighbouring faces over the whole vertex array.
            const int a = int((std::int64_t(f) * 7919) % kVertices);
            face.vi[0] = a, face.vi[1] = (a + 1) % kVertices, face.vi[2] = (a + 997) % kVertices;
            const bool special = kind > 0 && f >= kPlainFaces;
            // From the first special face on, every third is a quad. The others repeat the third
            // corner, which makes them triangles.
            face.vi[3] = special && f % 3 == 0 ? (a + 998) % kVertices : face.vi[2];
            const bool bad = special && kind == 2 && f % 1009 == 0;
            // The bad corner moves between the second, third and fourth. Face 70630, the first bad
            // one, has 70630 % 3 = 1 and 70630 % 5 = 0, so its third corner becomes 2000000, the
            // first index past the vertices.
            if (bad) face.vi[1 + f % 3] = kVertices + f % 5;  // outside the vertices
            mesh.m_F.Append(face);
            // Added for bad faces as well, and so before they are skipped below: normal f must
            // belong to face f.
            mesh.m_FN.Append(ON_3fVector(0.0f, 0.0f, float(f % 5)));
            // One bad corner drops the whole face, even when it is the fourth and the first
            // triangle would have been valid.
            if (bad) {
                ++outside;
                continue;
            }
            const size_t c[4] = {size_t(face.vi[0]), size_t(face.vi[1]), size_t(face.vi[2]), size_t(face.vi[3])};
            expected.push_back({{c[0], c[1], c[2]}});
            // The number of the source face, kept per triangle. Both halves of a quad carry the
            // same one, and dropped faces leave gaps.
            expectedFace.push_back(size_t(f));
            if (face.IsQuad()) {
                expected.push_back({{c[0], c[2], c[3]}});
                expectedFace.push_back(size_t(f));
            }
        }
        // Vertex normals must come first: the next line destroys them for good, and the same mesh
        // then serves the case of face normals.
        for (const bool vertexNormals : {true, false}) {
            if (!vertexNormals) mesh.m_N.Destroy();
            for (const int threads : {1, 8}) {
                omp_set_num_threads(threads);
                // A new reader for each conversion, since its count of dropped faces is compared
                // with that of a single mesh.
                KyxRhinoIO io;
                const auto p = Ky::KyxRhinoIOTestAccess::Mesh(io, Ky::KymModel::CreateModel(), mesh);
                const std::string where = std::string(kinds[kind]) + ", threads " + std::to_string(threads) +
                                          (vertexNormals ? ", vertex" : ", face") + " normals";
                // The arrays are dereferenced below, so the test stops here if one is missing.
                ASSERT_TRUE(p && p->GetVertexArray() && p->GetVertexIndexArray() && p->GetNormalArray()) << where;
                EXPECT_TRUE(*p->GetVertexIndexArray() == expected) << where;
                const auto& v = *p->GetVertexArray();
                ASSERT_EQ(v.size(), size_t(kVertices)) << where;
                // One flag for the whole array instead of two million separate expectations.
                bool same = true;
                for (int i = 0; i < kVertices; ++i) same = same && v[i] == ON_3dPoint(mesh.m_V[i]);
                EXPECT_TRUE(same) << where;
                const auto& n = *p->GetNormalArray();
                // Vertex normals are indexed by the triangles themselves, not by a copy of them.
                EXPECT_EQ(p->SharesTrianglesWithNormalIndices(), vertexNormals) << where;
                if (vertexNormals) {
                    // Each corner uses the normal of its own vertex, so the normal indices equal
                    // the triangles.
                    EXPECT_TRUE(boost::get<Ky::KyaMeshPrimitive::TriangleArray>(*p->GetNormalIndexArray()) == expected)
                        << where;
                    ASSERT_EQ(n.size(), size_t(kVertices)) << where;
                    for (int i = 0; i < kVertices && same; ++i) same = n[i] == ON_3dVector(mesh.m_N[i]);
                } else {
                    EXPECT_TRUE(boost::get<std::vector<size_t>>(*p->GetNormalIndexArray()) == expectedFace) << where;
                    // The normals of dropped faces are kept too, which is why the indices can go
                    // by the source face without renumbering.
                    ASSERT_EQ(n.size(), size_t(kFaces)) << where;
                    for (int i = 0; i < kFaces && same; ++i) same = n[i] == ON_3dVector(mesh.m_FN[i]);
                }
                EXPECT_TRUE(same) << where;
                // Each dropped face counts once at both thread counts; the first two kinds of mesh
                // expect zero.
                EXPECT_EQ(io.GetLeftOut().Count(Ky::KyxLeftOut::Kind::MeshFaceOutsideVertices), outside) << where;
            }
        }
    }
    omp_set_num_threads(saved);
}

TEST(RhinoIOLeftOut, KindsAndCountsInOneLine)
{
    Ky::KyxLeftOut leftOut;
    EXPECT_TRUE(leftOut.IsEmpty());
    EXPECT_EQ(leftOut.Text(), L"");
    // Added first yet told last below: the order of the text goes by kind and not by the order of
    // the calls. Without a number, one is counted.
    leftOut.Add(Ky::KyxLeftOut::Kind::LinkedBlock);
    leftOut.AddObject(ON::annotation_object, 2);
    leftOut.AddObject(ON::curve_object, 7);
    // A type without a word of its own goes under the other objects.
    leftOut.AddObject(ON::morph_control_object);
    // A count of zero adds nothing to the text.
    leftOut.Add(Ky::KyxLeftOut::Kind::HiddenPoint, 0);
    EXPECT_FALSE(leftOut.IsEmpty());
    {
        // The language is that at the time of the call to Text(), not at the time of counting. The
        // inner block ends this setting before the Japanese one begins.
        const KyTest::ScopedLanguage english(kywin32::kLangEnglish);
        EXPECT_EQ(leftOut.Text(), L"left out: 7 curves, 2 annotations, 1 other object, 1 linked block");
    }
    // The status line of a Japanese run.
    const KyTest::ScopedLanguage japanese(kywin32::kLangJapanese);
    // The counts follow the words, there is no plural, and the separators change with the
    // language.
    EXPECT_EQ(leftOut.Text(), L"読み込まなかったもの: 曲線 7、注釈 2、その他のオブジェクト 1、リンクブロック 1");
}

// Indices outside the B-rep's tables throw (the archive refuses such B-reps, so they are made here).
TEST(RhinoIOBrep, BadIndicesThrow)
{
    // A flat unit square used by all cases: NewFace takes a copy of it, so damage to one B-rep
    // does not reach the next.
    ON_NurbsSurface plane(3, false, 2, 2, 2, 2);
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) plane.SetCV(i, j, ON_3dPoint(i, j, 0));
    plane.m_knot[0][0] = 0, plane.m_knot[0][1] = 1, plane.m_knot[1][0] = 0, plane.m_knot[1][1] = 1;
    struct Case {
        const char* message;
        std::function<void(ON_Brep&)> damage;
    };
    // Each case breaks one link on the way from face to surface, loop, trim, edge and curve, with
    // an index too large, a negative one or a null pointer. Deleted objects are also set to null,
    // since the B-rep deletes what its tables still hold when it goes.
    const std::vector<Case> cases = {
        {"ERROR: invalid brep.m_F[0].m_si\n", [](ON_Brep& b) { b.m_F[0].m_si = 5; }},
        {"ERROR: invalid brep.m_S[0] is nullptr\n",
         [](ON_Brep& b) {
             delete b.m_S[0];
             b.m_S[0] = nullptr;
         }},
        {"ERROR: invalid brep.m_F[0].m_li\n", [](ON_Brep& b) { b.m_F[0].m_li[0] = 7; }},
        {"ERROR: invalid brep.m_L[0].m_ti\n", [](ON_Brep& b) { b.m_L[0].m_ti[1] = -3; }},
        {"ERROR: invalid brep.m_T[0].m_ei\n", [](ON_Brep& b) { b.m_T[0].m_ei = 99; }},
        {"ERROR: invalid brep.m_C2[0] is nullptr\n",
         [](ON_Brep& b) {
             delete b.m_C2[0];
             b.m_C2[0] = nullptr;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        ON_Brep brep;
        ASSERT_TRUE(brep.NewFace(plane));
        // The cases touch the first entries of the tables, including the second trim of the first
        // loop, so the face must have been built with its four trims.
        ASSERT_EQ(brep.m_T.Count(), 4);
        c.damage(brep);
        KyxRhinoIO io;
        try {
            Ky::KyxRhinoIOTestAccess::Brep(io, Ky::KymModel::CreateModel(), brep);
            ADD_FAILURE() << "no failure";
        } catch (const std::runtime_error& e) {
            // The whole text is compared, with its index and the newline at its end.
            EXPECT_STREQ(e.what(), c.message);
        }
    }
    // The intact face converts: one face, four edges, four vertices.
    ON_Brep brep;
    ASSERT_TRUE(brep.NewFace(plane));
    KyxRhinoIO io;
    auto instance = Ky::KyxRhinoIOTestAccess::Brep(io, Ky::KymModel::CreateModel(), brep);
    EXPECT_EQ(Collect<Ky::KymFace>(instance).size(), 1u);
}

// Hidden flags never reach a file: the cloud converter is given one made here. A point without a flag shows.
TEST(RhinoIOPoints, HiddenCloudPointsAndGrids)
{
    ON_PointCloud cloud;
    for (int i = 0; i < 10; ++i) {
        cloud.m_P.Append(ON_3dPoint(i, 0, 0));
        // The red value equals the point's number, so the colours show which points were kept. The
        // alpha of 100 is expected to come out as 255.
        cloud.m_C.Append(ON_Color(i, 0, 0, 100));
    }
    for (int i : {1, 4, 7}) cloud.SetHiddenPointFlag(i, true);
    // Shortens the list of flags below the number of points; the two points past its end must
    // count as shown.
    cloud.m_H.SetCount(8);  // points 8 and 9 have no flag
    KyxRhinoIO io;
    auto model = Ky::KymModel::CreateModel();
    auto instance = Ky::KyxRhinoIOTestAccess::Convert(io, model, cloud, 2.0);
    auto sets = Collect<Ky::KymPointSet>(instance);
    ASSERT_EQ(sets.size(), 1u);
    // Ten points less the three hidden ones leaves 0, 2, 3, 5, 6, 8 and 9.
    ASSERT_EQ(sets[0]->GetPoints().size(), 7u);
    // Position 1 holds point 2, as point 1 is hidden, and its x is 2 * 2.0 = 4.
    EXPECT_EQ(sets[0]->GetPoints()[1].x, 4.0f);  // point 2, scaled
    EXPECT_TRUE(sets[0]->GetNormals().empty());
    ASSERT_EQ(sets[0]->GetColors().size(), 7u);
    // Colours are thinned out along with the points, so position 1 has the colour of point 2 here
    // too.
    EXPECT_EQ(sets[0]->GetColors()[1].Red(), 2);
    EXPECT_EQ(sets[0]->GetColors()[1].Alpha(), 255);
    EXPECT_EQ(io.GetLeftOut().Text(), L"left out: 3 hidden points");

    ON_PointGrid grid(3, 4);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j) grid.SetPoint(i, j, ON_3dPoint(i, j, 1));
    // The same reader and model serve again; Convert replaces the scale of 2 with 1000.
    auto gridInstance = Ky::KyxRhinoIOTestAccess::Convert(io, model, grid, 1000.0);
    auto gridSets = Collect<Ky::KymPointSet>(gridInstance);
    ASSERT_EQ(gridSets.size(), 1u);
    ASSERT_EQ(gridSets[0]->GetPoints().size(), 12u);
    // The second index runs fastest: position 5 is 1 * 4 + 1, the grid point (1, 1), at (1, 1, 1)
    // before scaling.
    EXPECT_EQ(gridSets[0]->GetPoints()[5], ON_3fPoint(1000, 1000, 1000));
}

}  // namespace
