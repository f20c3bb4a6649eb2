// libFuzzer target: any bytes as a document file, read through the document archive as the program opens one
// (ReadDocument.h). Bad input throws; it must neither crash nor leak.
//
// KY_FUZZ_WRITE_SEEDS=<folder> writes a few stored documents there to start the corpus, then exits.
#include <kymodel/KymMaterial.h>
#include <kymodel/KymPolyline.h>
#include <kymodel/KymTexture.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "ReadDocument.h"

using namespace Ky;

namespace {

void Store(const std::string& path, const CObject& object)
{
    const std::wstring wide(path.begin(), path.end());
    CFile file(wide.c_str(), CFile::modeCreate | CFile::modeWrite);
    KymArchive ar(&file, CArchive::store | CArchive::bNoFlushOnDelete);
    ar.WriteObject(&object);
    ar.Close();
}

void WriteSeeds(const std::string& folder)
{
    auto model = KymModel::CreateModel();
    Store(folder + "/empty-model.kyd", *model);
    auto line = model->Create<KymPolyline>();
    line->SetPoints({ON_3dPoint(1, 2, 3), ON_3dPoint(-1, 5, 0), ON_3dPoint(4, 4, 4)});
    Store(folder + "/polyline.kyd", *line);
    auto material = model->Create<KymMaterial>();
    material->SetDefault(1);
    Store(folder + "/material.kyd", *material);
    auto texture = model->Create<KymFileTexture>();
    texture->SetTextureFilePath(L"C:\\img\\a.png");
    Store(folder + "/texture.kyd", *texture);
    Store(folder + "/model.kyd", *model);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    if (const char* folder = std::getenv("KY_FUZZ_WRITE_SEEDS")) {
        WriteSeeds(folder);
        std::exit(0);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    static const std::string path =
        std::filesystem::temp_directory_path().string() + "/ky-fuzz-document-" + std::to_string(getpid()) + ".kyd";
    if (FILE* fp = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, fp);
        std::fclose(fp);
    }
    KyFuzz::ReadAndRelease(path);
    return 0;
}
