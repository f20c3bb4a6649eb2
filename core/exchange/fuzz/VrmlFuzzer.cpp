// libFuzzer target: any bytes as a VRML file (plain, or gzip when they start so), parsed, dumped to a null stream
// and converted into a model. The inflating cap is lowered so that a small bomb is refused quickly.
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <stdexcept>

#include "FuzzFile.h"
#include "kyexchange/VRMLImporter.h"
#include "kyexchange/VRMLToKyModelConverter.h"
#include "kymodel/KymInstance.h"
#include "kymodel/KymModel.h"

namespace {

class NoProgress : public Ky::VRMLImporterNS::VRMLImporterProgressObserver {
public:
    bool OnProgress(const std::pair<std::uint64_t, std::uint64_t>&) override { return true; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    const std::string& path = WriteFuzzFile(data, size, ".wrl");
    Ky::VRMLImporterNS::VRMLImporter importer;
    importer.SetMaxInflatedSize(64u << 20);
    NoProgress observer;
    importer.Import(path.c_str(), observer);
    std::wostream null(nullptr);
    importer.Print(null);
    auto model = Ky::KymModel::CreateModel();
    try {
        Ky::VRMLImporterNS::VRMLToKyModelConverter().Convert(&importer, model);
    } catch (const std::runtime_error&) {
        // A scene that would expand too far is refused before anything is made.
    }
    return 0;
}
