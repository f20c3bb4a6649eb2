#include "kyrender/KycTool.h"

namespace Ky {

KycTool::~KycTool() = default;

}  // namespace Ky
