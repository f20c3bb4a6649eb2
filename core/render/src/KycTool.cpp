#include "kyinteraction/KycTool.h"

namespace Ky {

KycTool::~KycTool() = default;

}  // namespace Ky
