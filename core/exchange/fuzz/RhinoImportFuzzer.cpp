// libFuzzer target: any bytes as a .3dm file, converted into a model as the import and every part load do it
// (KyxRhinoIO: the archive read, through the loader plug-in from version 5 on, then the B-rep, mesh, curve and
// layer conversion, block references followed through nested definitions with the guards of cycles, depth and
// size, the layer names and the count of what is left out); a file is taken or refused with an exception, never
// a crash or a leak.
//
// KY_FUZZ_WRITE_SEEDS=<folder> writes a few small files of nested, cyclic and deep blocks and unnamed layers there to
// start the corpus, then exits.
#include <dlfcn.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "FuzzFile.h"
#include "kyexchange/KyxRhinoIO.h"
#include "kymodel/KymInstance.h"
#include "kymodel/KymModel.h"

namespace {

ON_Mesh* Quad()
{
    auto* mesh = new ON_Mesh;
    for (const auto& p : {ON_3fPoint(0, 0, 0), ON_3fPoint(1, 0, 0), ON_3fPoint(1, 1, 0), ON_3fPoint(0, 1, 0)})
        mesh->m_V.Append(p);
    ON_MeshFace face;
    face.vi[0] = 0, face.vi[1] = 1, face.vi[2] = 2, face.vi[3] = 3;
    mesh->m_F.Append(face);
    return mesh;
}

class SeedModel {
public:
    SeedModel()
    {
        m_model.m_settings.m_ModelUnitsAndTolerances.m_unit_system = ON::LengthUnitSystem::Millimeters;
        for (const wchar_t* name : {L"", L"A", L""}) {
            ON_Layer& layer = m_model.m_layer_table.AppendNew();
            layer.m_name = name;
            layer.SetLayerIndex(m_model.m_layer_table.Count() - 1);
            ON_CreateUuid(layer.m_layer_id);
        }
    }
    int Block(const wchar_t* name)
    {
        ON_InstanceDefinition& idef = m_model.m_idef_table.AppendNew();
        ON_CreateUuid(idef.m_uuid);
        idef.m_name = name;
        return m_model.m_idef_table.Count() - 1;
    }
    // An object on layer 1, a member of `block` when that is >= 0.
    void Add(ON_Object* object, int block)
    {
        ONX_Model_Object& entry = m_model.m_object_table.AppendNew();
        entry.m_object = object;
        entry.m_bDeleteObject = true;
        entry.m_attributes.m_layer_index = 1;
        ON_CreateUuid(entry.m_attributes.m_uuid);
        if (block < 0) return;
        entry.m_attributes.SetMode(ON::idef_object);
        m_model.m_idef_table[block].m_object_uuid.Append(entry.m_attributes.m_uuid);
    }
    void Reference(int block, double dx, int inBlock)
    {
        auto* reference = new ON_InstanceRef;
        reference->m_instance_definition_uuid = m_model.m_idef_table[block].m_uuid;
        reference->m_xform = ON_Xform::TranslationTransformation(dx, 0, 0);
        Add(reference, inBlock);
    }
    void Write(const std::string& path) { m_model.Write(path.c_str(), 4); }

private:
    ONX_Model m_model;
};

void WriteSeeds(const std::string& folder)
{
    {
        SeedModel nested;
        const int pin = nested.Block(L"Pin"), pair = nested.Block(L"Pair");
        nested.Add(Quad(), pin);
        nested.Reference(pin, -2, pair);
        nested.Reference(pin, 2, pair);
        nested.Reference(pair, 0, -1);
        nested.Add(new ON_LineCurve(ON_3dPoint(0, 0, 0), ON_3dPoint(1, 0, 0)), -1);
        nested.Write(folder + "/nested.3dm");
    }
    {
        SeedModel cyclic;
        const int loop = cyclic.Block(L"Loop");
        cyclic.Add(Quad(), loop);
        cyclic.Reference(loop, 1, loop);
        cyclic.Reference(loop, 0, -1);
        cyclic.Write(folder + "/cyclic.3dm");
    }
    {
        SeedModel deep;
        std::vector<int> blocks;
        for (int d = 0; d < 8; ++d) blocks.push_back(deep.Block((L"D" + std::to_wstring(d)).c_str()));
        for (int d = 0; d + 1 < 8; ++d) deep.Reference(blocks[d + 1], 1, blocks[d]);
        deep.Add(Quad(), blocks.back());
        deep.Reference(blocks[0], 0, -1);
        deep.Write(folder + "/deep.3dm");
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    if (const char* folder = std::getenv("KY_FUZZ_WRITE_SEEDS")) {
        WriteSeeds(folder);
        std::exit(0);
    }
    // The reader loads and unloads the plug-in for each file; an instrumented module must stay mapped for
    // libFuzzer, so it is held open here for the whole run.
    const std::filesystem::path plugin =
        std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "lib" / "libQuorvin.so";
    dlopen(plugin.c_str(), RTLD_NOW | RTLD_NODELETE);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    const std::string& path = WriteFuzzFile(data, size, ".3dm");
    const std::wstring wide(path.begin(), path.end());
    boost::intrusive_ptr<Ky::KymModel> model = Ky::KymModel::CreateModel();
    const boost::intrusive_ptr<Ky::KymInstance> root = model->GetRootInstance();
    root->SetName(wide);
    if (!root->GetChildAssembly()) root->SetChildAssembly(model->Create<Ky::KymAssembly>());
    std::map<Ky::KymBody*, Ky::KyxRhinoIO::ExtraInfo> bodies;
    std::vector<Ky::KyxRhinoIO::LayerInfo> layers;
    try {
        Ky::KyxRhinoIO reader(0.01, false, true, false, false);
        reader.Import(wide.c_str(), model, &bodies, &layers);
        (void)reader.GetLeftOut().Text();
    } catch (const std::exception&) {
        return 0;
    }
    ON_BoundingBox box;
    root->CalcBoundingBox(box, false, false);
    return 0;
}
