// libFuzzer target: any bytes as a CSV file loaded into a spreadsheet model, with the header on line 0 and on
// line 1; every value is read back.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "FuzzFile.h"
#include "kyui/spreadsheet/SpreadSheetModel.h"

namespace {

class FuzzModel : public KyUI::SpreadSheetModel {
public:
    FuzzModel(const std::wstring& path, size_t headerLine) : SpreadSheetModel(path, headerLine) {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    const std::string& path = WriteFuzzFile(data, size, ".csv");
    const std::wstring wide(path.begin(), path.end());
    for (size_t headerLine = 0; headerLine < 2; headerLine++) {
        try {
            const FuzzModel model(wide, headerLine);
            std::size_t texts = 0;
            for (unsigned int row = 0; row < model.RowCount(); row++)
                for (std::size_t col = 0; col < model.ValueCount(row); col++)
                    texts += model.GetValue(row, static_cast<unsigned int>(col)).which() == 0;
            (void)texts;
        } catch (const std::runtime_error&) {
        }
    }
    return 0;
}
