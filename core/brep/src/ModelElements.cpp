#include "kybrep/TypedTraverse.h"

namespace Ky {

namespace {
struct AllObjectCollector {
    std::set<boost::intrusive_ptr<KymObject>>& objects;
    template <class T>
    bool Visit(boost::intrusive_ptr<T> const& node)
    {
        objects.insert(node);
        return true;
    }
    template <class T>
    void Leave(boost::intrusive_ptr<T> const&)
    {
    }
};
}  // namespace

void GetAllDescendant(boost::intrusive_ptr<KymModel> model, std::set<boost::intrusive_ptr<KymObject>>& objects)
{
    AllObjectCollector collector{objects};
    TypedTraverse(model, collector);
}

}  // namespace Ky
