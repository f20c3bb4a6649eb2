/*
 * Gathers parts of a model by handing small visitors to TypedTraverse, where the return value of
 * Visit steers the walk: true goes on below the node, false passes over what lies there. The
 * visitors write through references into containers owned by the collecting functions or their
 * caller, so a visitor must not outlive them.
 */
#include "kybrep/ModelElements.h"

#include <type_traits>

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

// Collects the nodes of one class; nothing of that class lies below them, so the walk need not enter.
template <class T>
struct ClassCollector : KyaTypedVisitorBase {
    // Nothing removes duplicates, so a node the walk visits twice is listed twice.
    std::vector<boost::intrusive_ptr<T>>& found;
    explicit ClassCollector(std::vector<boost::intrusive_ptr<T>>& f) : found(f) {}
    template <class U>
    bool Visit(boost::intrusive_ptr<U> const& node)
    {
        if constexpr (std::is_same_v<U, T>) {
            found.push_back(node);
            return false;
        }
        return true;
    }
};

// path holds the instances open at the moment, outermost first: Visit pushes, Leave pops. A body
// in instance B inside instance A is recorded with {A, B}, one outside all instances with an empty
// path.
struct VisibleBodyCollector : KyaTypedVisitorBase {
    std::vector<KyaVisibleBody>& bodies;
    std::vector<boost::intrusive_ptr<KymInstance>> path;
    explicit VisibleBodyCollector(std::vector<KyaVisibleBody>& b) : bodies(b) {}

    template <class U>
    bool Visit(boost::intrusive_ptr<U> const& node)
    {
        if constexpr (std::is_same_v<U, KymInstance>) {
            // A hidden instance hides all that lies below it. It is not pushed, so Leave must not
            // pop for it.
            if (!node->IsVisible()) return false;
            path.push_back(node);
            return true;
        } else if constexpr (std::is_same_v<U, KymBody>) {
            bodies.push_back(KyaVisibleBody{node, path});
            return false;
        }
        return true;
    }
    template <class U>
    void Leave(boost::intrusive_ptr<U> const& node)
    {
        if constexpr (std::is_same_v<U, KymInstance>) {
            // The comparison keeps an instance that was turned away from popping its parent's
            // entry.
            if (!path.empty() && path.back() == node) path.pop_back();
        }
    }
};

}  // namespace

// Adds to the set without emptying it first; a node reached in several ways is stored once.
void GetAllDescendant(boost::intrusive_ptr<KymModel> model, std::set<boost::intrusive_ptr<KymObject>>& objects)
{
    AllObjectCollector collector{objects};
    TypedTraverse(model, collector);
}

std::vector<boost::intrusive_ptr<KymFace>> CollectFaces(boost::intrusive_ptr<KymBody> const& body)
{
    std::vector<boost::intrusive_ptr<KymFace>> faces;
    ClassCollector<KymFace> collector(faces);
    TypedTraverse(body, collector);
    return faces;
}

std::vector<boost::intrusive_ptr<KymEdge>> CollectEdgeUses(boost::intrusive_ptr<KymBody> const& body)
{
    std::vector<boost::intrusive_ptr<KymEdge>> edges;
    ClassCollector<KymEdge> collector(edges);
    TypedTraverse(body, collector);
    return edges;
}

std::vector<KyaVisibleBody> CollectVisibleBodies(boost::intrusive_ptr<KymModel> const& model)
{
    std::vector<KyaVisibleBody> bodies;
    VisibleBodyCollector collector(bodies);
    TypedTraverse(model, collector);
    return bodies;
}

}  // namespace Ky
