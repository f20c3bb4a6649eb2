#include "merovant/InstancePath.h"

namespace {

void MultiplyOnTheRight(ON_Xform& product, const Ky::KymInstance* instance)
{
    if (instance && instance->GetTransform()) product = product * *instance->GetTransform();
}

}  // namespace

ON_Xform ComposeInstancePath(const std::vector<boost::intrusive_ptr<Ky::KymInstance>>& outermostFirst)
{
    return ComposeInstancePath(outermostFirst, nullptr);
}

ON_Xform ComposeInstancePath(const std::vector<boost::intrusive_ptr<Ky::KymInstance>>& outermostFirst,
                             const Ky::KymInstance* innermost)
{
    ON_Xform product(1.0);
    for (const auto& instance : outermostFirst) MultiplyOnTheRight(product, instance.get());
    MultiplyOnTheRight(product, innermost);
    return product;
}
