// libFuzzer target: any bytes as an .obj file and as the material library it names ("mtllib fuzz.mtl" reads the same
// bytes as MTL), imported into a model; what reads is written back as OBJ (arrays kept or merged) and read again.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "FuzzFile.h"
#include "kyexchange/KyxObjExporter.h"
#include "kyexchange/KyxObjImporter.h"
#include "kymodel/KymMesh.h"
#include "kymodel/KymModel.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    const std::string& path = WriteFuzzFile(data, size, ".obj");
    const std::filesystem::path mtl = std::filesystem::path(path).parent_path() / "fuzz.mtl";
    if (FILE* fp = std::fopen(mtl.c_str(), "wb")) {
        std::fwrite(data, 1, size, fp);
        std::fclose(fp);
    }
    const std::wstring wide(path.begin(), path.end());
    auto model = Ky::KymModel::CreateModel();
    std::vector<boost::intrusive_ptr<Ky::KymMesh>> meshes;
    if (!Ky::KyxObjImporter().Import(wide.c_str(), model, meshes) || meshes.empty()) return 0;
    const std::filesystem::path out = std::filesystem::path(path + ".out.obj");
    std::vector<boost::intrusive_ptr<Ky::KymMesh>> again;
    if (Ky::KyxObjExporter().Export(out.wstring().c_str(), meshes, size % 2 == 0, nullptr))
        Ky::KyxObjImporter().Import(out.wstring().c_str(), model, again);
    std::error_code ignored;
    std::filesystem::remove(out, ignored);
    std::filesystem::remove(std::filesystem::path(path + ".out.mtl"), ignored);
    return 0;
}
