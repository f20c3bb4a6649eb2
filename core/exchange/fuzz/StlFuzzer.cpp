// libFuzzer target: any bytes as a .stl file, read as binary and then as ASCII STL; what reads is written back
// in both forms and read again.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "FuzzFile.h"
#include "kyexchange/KyxStlExporter.h"
#include "kyexchange/KyxStlImporter.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    const std::string& path = WriteFuzzFile(data, size, ".stl");
    const std::wstring wide(path.begin(), path.end());
    std::vector<boost::intrusive_ptr<Ky::KyaMesh>> meshes;
    if (!Ky::KyxStlImporter::ImportSTL(wide.c_str(), meshes)) return 0;
    std::vector<boost::intrusive_ptr<const Ky::KyaMesh>> written(meshes.begin(), meshes.end());
    const std::wstring out = wide + L".out";
    std::vector<boost::intrusive_ptr<Ky::KyaMesh>> again;
    if (Ky::KyxStlExporter::ExportSTL_binary(out.c_str(), written)) Ky::KyxStlImporter::ImportSTL(out.c_str(), again);
    if (Ky::KyxStlExporter::ExportSTL_text(out.c_str(), written, L"fuzz"))
        Ky::KyxStlImporter::ImportSTL(out.c_str(), again);
    std::remove((path + ".out").c_str());
    return 0;
}
