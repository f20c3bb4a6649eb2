// libFuzzer target: any bytes as a .3dm file, converted into a model as the import and every part load do it
// (KyxRhinoIO: the archive read, through the loader plug-in from version 5 on, then the B-rep, mesh, curve and
// layer conversion); a file is taken or refused with an exception, never a crash or a leak.
#include <dlfcn.h>

#include <cstddef>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "FuzzFile.h"
#include "kyexchange/KyxRhinoIO.h"
#include "kymodel/KymInstance.h"
#include "kymodel/KymModel.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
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
    } catch (const std::exception&) {
        return 0;
    }
    ON_BoundingBox box;
    root->CalcBoundingBox(box, false, false);
    return 0;
}
