#pragma once
// Compile-time walks of the model tree. A functor offers, for every node class T it may meet,
//   bool Visit(boost::intrusive_ptr<T> const&)   (true: walk the node's children)
//   void Leave(boost::intrusive_ptr<T> const&)   (after the children, whatever Visit returned)
// usually as member templates that pick the classes they care about with if constexpr. Leaves (user
// objects, shapes that are neither faces nor meshes, curves, UV curves, vertices, materials, textures)
// are visited and left with no children. A surface's texture is not visited.
#include <kymodel/KyaVisitors.h>
#include <kymodel/KymBody.h>
#include <kymodel/KymFace.h>
#include <kymodel/KymInstance.h>
#include <kymodel/KymMaterial.h>
#include <kymodel/KymMesh.h>
#include <kymodel/KymModel.h>
#include <kymodel/KymTexture.h>
#include <kymodel/KymUserObject.h>

#include <boost/intrusive_ptr.hpp>
#include <set>

namespace Ky {

// Visits every node and walks every child; a base for functors that react to a few classes only.
struct KyaTypedVisitorBase {
    template <class T>
    bool Visit(boost::intrusive_ptr<T> const&)
    {
        return true;
    }
    template <class T>
    void Leave(boost::intrusive_ptr<T> const&)
    {
    }
};

template <class F>
void TypedTraverse(boost::intrusive_ptr<KymModel> const& model, F& f);
template <class F>
void TypedTraverse(boost::intrusive_ptr<KymInstance> const& instance, F& f);
template <class F>
void TypedTraverse(boost::intrusive_ptr<KymAssembly> const& assembly, F& f);
template <class F>
void TypedTraverse(boost::intrusive_ptr<KymBody> const& body, F& f);
template <class F>
void TypedTraverse(boost::intrusive_ptr<KymFace> const& face, F& f);
template <class F>
void TypedTraverse(boost::intrusive_ptr<KymSurface> const& surface, F& f);
template <class F>
void TypedTraverse(boost::intrusive_ptr<KymLoop> const& loop, F& f);
template <class F>
void TypedTraverse(boost::intrusive_ptr<KymTEdge> const& tedge, F& f);
template <class F>
void TypedTraverse(boost::intrusive_ptr<KymEdge> const& edge, F& f);
template <class F>
void TypedTraverse(boost::intrusive_ptr<KymMesh> const& mesh, F& f);

namespace detail {

template <class T, class F>
void Leaf(boost::intrusive_ptr<T> const& node, F& f)
{
    f.Visit(node);
    f.Leave(node);
}

template <class T, class F, class Children>
void Node(boost::intrusive_ptr<T> const& node, F& f, Children&& children)
{
    if (f.Visit(node)) children();
    f.Leave(node);
}

}  // namespace detail

template <class F>
void TypedTraverse(boost::intrusive_ptr<KymModel> const& model, F& f)
{
    detail::Node(model, f, [&] {
        if (auto root = model->GetRootInstance()) TypedTraverse(root, f);
        for (auto const& object : model->GetUserObjects()) detail::Leaf(object, f);
    });
}

template <class F>
void TypedTraverse(boost::intrusive_ptr<KymInstance> const& instance, F& f)
{
    detail::Node(instance, f, [&] {
        if (auto assembly = instance->GetChildAssembly())
            TypedTraverse(assembly, f);
        else if (auto body = instance->GetChildBody())
            TypedTraverse(body, f);
    });
}

template <class F>
void TypedTraverse(boost::intrusive_ptr<KymAssembly> const& assembly, F& f)
{
    detail::Node(assembly, f, [&] {
        for (auto const& instance : assembly->GetChildInstances()) TypedTraverse(instance, f);
    });
}

template <class F>
void TypedTraverse(boost::intrusive_ptr<KymBody> const& body, F& f)
{
    detail::Node(body, f, [&] {
        for (auto const& shape : body->GetShapes()) {
            if (IsKindOfModelClass(*shape, RUNTIME_CLASS(KymFace)))
                TypedTraverse(boost::intrusive_ptr<KymFace>(static_cast<KymFace*>(shape.get())), f);
            else if (IsKindOfModelClass(*shape, RUNTIME_CLASS(KymMesh)))
                TypedTraverse(boost::intrusive_ptr<KymMesh>(static_cast<KymMesh*>(shape.get())), f);
            else
                detail::Leaf(shape, f);
        }
        for (auto const& entry : body->GetProxyMeshes())
            if (entry.second) TypedTraverse(entry.second, f);
    });
}

template <class F>
void TypedTraverse(boost::intrusive_ptr<KymFace> const& face, F& f)
{
    detail::Node(face, f, [&] {
        if (auto surface = face->GetSurface()) TypedTraverse(surface, f);
        for (auto const& loop : face->GetLoops()) TypedTraverse(loop, f);
    });
}

template <class F>
void TypedTraverse(boost::intrusive_ptr<KymSurface> const& surface, F& f)
{
    detail::Node(surface, f, [&] {
        if (auto material = surface->GetMaterial()) detail::Leaf(material, f);
    });
}

template <class F>
void TypedTraverse(boost::intrusive_ptr<KymLoop> const& loop, F& f)
{
    detail::Node(loop, f, [&] {
        for (auto const& tedge : loop->GetTEdges()) TypedTraverse(tedge, f);
    });
}

template <class F>
void TypedTraverse(boost::intrusive_ptr<KymTEdge> const& tedge, F& f)
{
    detail::Node(tedge, f, [&] {
        if (auto uvCurve = tedge->GetUVCurve()) detail::Leaf(uvCurve, f);
        if (auto edge = tedge->GetEdge()) TypedTraverse(edge, f);
    });
}

template <class F>
void TypedTraverse(boost::intrusive_ptr<KymEdge> const& edge, F& f)
{
    detail::Node(edge, f, [&] {
        if (auto curve = edge->GetCurve()) detail::Leaf(curve, f);
        for (size_t i = 0; i < 2; ++i)
            if (auto vertex = edge->GetVertex(i)) detail::Leaf(vertex, f);
    });
}

template <class F>
void TypedTraverse(boost::intrusive_ptr<KymMesh> const& mesh, F& f)
{
    detail::Node(mesh, f, [&] {
        if (auto material = mesh->GetMaterial()) detail::Leaf(material, f);
        if (auto texture = mesh->GetTexture()) detail::Leaf(texture, f);
    });
}

// Inserts the model and every object its walk reaches; objects already in the set stay.
void GetAllDescendant(boost::intrusive_ptr<KymModel> model, std::set<boost::intrusive_ptr<KymObject>>& objects);

}  // namespace Ky
