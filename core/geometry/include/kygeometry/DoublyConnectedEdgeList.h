#pragma once
// Half-edge structure of plane subdivisions and triangle meshes: vertices, half-edges and faces that point at
// each other, all owned by one factory. Elements never move and are freed only with the factory.
#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <limits>
#include <list>
#include <memory>
#include <new>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

#include "kyfoundation/HugePages.h"

namespace Ky::DoublyConnectedEdgeList {

inline constexpr std::size_t kUnlisted = std::numeric_limits<std::size_t>::max();

template <class P>
struct Polygon_DoublyConnectedEdgeList_traits {
    using Point = P;
    static constexpr bool kPrevFromNext = false;
};
// With prevFromNext, every cycle of half-edges is a triangle's, so that a half-edge's previous one is its next
// one's next and takes no room: eight bytes of every half-edge of a large triangulation.
template <class P, bool prevFromNext = false>
struct Triangle_DoublyConnectedEdgeList_traits {
    using Point = P;
    static constexpr bool kPrevFromNext = prevFromNext;
};

// The previous-half-edge field of a structure that does not store it.
struct NoPrevLink {};

template <class Traits>
struct HalfEdgeT;
template <class Traits>
struct FaceT;

template <class Traits>
struct VertexT {
    typename Traits::Point point{};
    HalfEdgeT<Traits>* incident = nullptr;
    void* attribute = nullptr;
    std::size_t index = kUnlisted;
};

template <class Traits>
struct HalfEdgeT {
    VertexT<Traits>* origin = nullptr;
    HalfEdgeT* twin = nullptr;
    FaceT<Traits>* face = nullptr;
    HalfEdgeT* next = nullptr;
    [[no_unique_address]] std::conditional_t<Traits::kPrevFromNext, NoPrevLink, HalfEdgeT*> prev{};
    std::int32_t attribute = 0;
    // Four bytes beside the attribute keep the record at 48 (40 without the previous link): half-edges are the
    // bulk of a large subdivision.
    std::uint32_t index = std::numeric_limits<std::uint32_t>::max();

    HalfEdgeT* Prev() const
    {
        if constexpr (Traits::kPrevFromNext)
            return next ? next->next : nullptr;
        else
            return prev;
    }
};

template <class P>
struct FaceT<Polygon_DoublyConnectedEdgeList_traits<P>> {
    using HalfEdge = HalfEdgeT<Polygon_DoublyConnectedEdgeList_traits<P>>;
    HalfEdge* outer = nullptr;
    std::list<HalfEdge*> inners;
    void* attribute = nullptr;
    bool visited = false;
    std::size_t index = kUnlisted;
};

template <class P, bool prevFromNext>
struct FaceT<Triangle_DoublyConnectedEdgeList_traits<P, prevFromNext>> {
    HalfEdgeT<Triangle_DoublyConnectedEdgeList_traits<P, prevFromNext>>* edge = nullptr;
    void* attribute = nullptr;
    // Four bytes with the flags keep the record at 24.
    std::uint32_t index = std::numeric_limits<std::uint32_t>::max();
    bool visited = false;
    // Set while a triangulation's records go out, once the face's have.
    bool exported = false;
};

// Single elements from blocks that start at 32 elements and double; bulk requests as blocks of their own.
template <class T>
class ElementStore {
public:
    ElementStore() = default;
    ElementStore(ElementStore const&) = delete;
    ElementStore& operator=(ElementStore const&) = delete;
    ~ElementStore() { Clear(); }

    // Destroys every element and gives the memory back.
    void Clear()
    {
        m_bulk.clear();
        for (auto& block : m_pool)
            for (std::size_t i = 0; i < block.used; ++i) std::launder(block.At(i))->~T();
        m_pool.clear();
        m_single = 0;
        m_runs = false;
    }

    T* CreateOne()
    {
        if (m_pool.empty() || m_pool.back().used == m_pool.back().size)
            m_pool.push_back(PoolBlock(m_pool.empty() ? 32 : m_pool.back().size * 2));
        PoolBlock& block = m_pool.back();
        ++m_single;
        return new (block.At(block.used++)) T();
    }
    // The single elements made so far, and the i-th of them when all came from CreateOne: blocks of 32, 64,
    // 128, ... elements, so that block and place follow from i alone.
    std::size_t SingleCount() const { return m_single; }
    T* SingleAt(std::size_t i) const
    {
        const std::size_t b = std::bit_width((i >> 5) + 1) - 1;
        return m_pool[b].At(i - ((std::size_t(32) << b) - 32));
    }
    bool SinglesInOrder() const { return !m_runs; }
    // n single elements one after another in one pool block; a block's tail too short for them stays unused.
    T* CreateRun(std::size_t n)
    {
        m_runs = true;
        if (m_pool.empty() || m_pool.back().size - m_pool.back().used < n)
            m_pool.push_back(PoolBlock(std::max(n, m_pool.empty() ? std::size_t(32) : m_pool.back().size * 2)));
        PoolBlock& block = m_pool.back();
        T* first = block.At(block.used);
        for (std::size_t i = 0; i < n; ++i) new (block.At(block.used++)) T();
        return first;
    }
    T* CreateBlock(std::size_t n)
    {
        if (n == 0) return nullptr;
        m_bulk.emplace_back(n);
        BulkBlock& block = m_bulk.back();
        for (; block.used < n; ++block.used) new (block.At(block.used)) T();
        return block.At(0);
    }

private:
    struct PoolBlock {
        explicit PoolBlock(std::size_t n)
            : storage(static_cast<unsigned char*>(AllocateLargeBlock(n * sizeof(T), alignof(T)))), size(n)
        {
        }
        PoolBlock(PoolBlock&& o) noexcept : storage(std::exchange(o.storage, nullptr)), size(o.size), used(o.used) {}
        PoolBlock(PoolBlock const&) = delete;
        ~PoolBlock()
        {
            if (storage) ReleaseLargeBlock(storage, size * sizeof(T), alignof(T));
        }
        T* At(std::size_t i) const { return reinterpret_cast<T*>(storage + i * sizeof(T)); }
        unsigned char* storage;
        std::size_t size;
        std::size_t used = 0;
    };
    // A bulk request's contiguous array; destroys what it constructed.
    struct BulkBlock : PoolBlock {
        using PoolBlock::PoolBlock;
        ~BulkBlock()
        {
            for (std::size_t i = this->used; i-- > 0;) std::launder(this->At(i))->~T();
        }
    };
    std::vector<PoolBlock> m_pool;
    std::deque<BulkBlock> m_bulk;
    std::size_t m_single = 0;
    bool m_runs = false;
};

template <class Traits>
class Factory {
public:
    using Vertex = VertexT<Traits>;
    using HalfEdge = HalfEdgeT<Traits>;
    using Face = FaceT<Traits>;

    Factory() = default;
    Factory(Factory const&) = delete;
    Factory& operator=(Factory const&) = delete;
    virtual ~Factory() = default;

    Vertex* CreateVertex(typename Traits::Point const& point)
    {
        Vertex* v = Enter(vertices, m_vertexStore.CreateOne());
        v->point = point;
        return v;
    }
    HalfEdge* CreateHalfEdge()
    {
        HalfEdge* h = m_halfEdgeStore.CreateOne();
        h->index = static_cast<decltype(h->index)>(m_halfEdgeCount++);
        if (m_listHalfEdges) halfEdges.push_back(h);
        return h;
    }
    Face* CreateFace()
    {
        Face* f = m_faceStore.CreateOne();
        if (m_listFaces) return Enter(faces, f);
        f->index = static_cast<decltype(f->index)>(faces.size() + m_unlistedFaces++);
        return f;
    }
    Vertex* CreateVertices(std::size_t n) { return EnterBlock(vertices, m_vertexStore.CreateBlock(n), n); }
    HalfEdge* CreateHalfEdges(std::size_t n)
    {
        HalfEdge* block = m_halfEdgeStore.CreateBlock(n);
        if (m_listHalfEdges) halfEdges.reserve(halfEdges.size() + n);
        for (std::size_t i = 0; i < n; ++i) {
            block[i].index = static_cast<decltype(block[i].index)>(m_halfEdgeCount++);
            if (m_listHalfEdges) halfEdges.push_back(block + i);
        }
        return block;
    }
    Face* CreateFaces(std::size_t n)
    {
        if (!m_listFaces) throw std::logic_error("unlisted faces are made one at a time");
        return EnterBlock(faces, m_faceStore.CreateBlock(n), n);
    }

    // Empties the lists, which list every half-edge again; the elements stay allocated until the factory goes.
    void ClearLists()
    {
        vertices.clear();
        halfEdges.clear();
        faces.clear();
        m_halfEdgeCount = 0;
        m_listHalfEdges = true;
        m_listFaces = true;
        m_unlistedFaces = 0;
    }

    // Off: new half-edges are numbered on but not listed, for a large run that reaches them through its faces.
    void ListHalfEdges(bool list) { m_listHalfEdges = list; }
    bool ListsHalfEdges() const { return m_listHalfEdges; }
    // The half-edges made since the lists were cleared, listed or not.
    std::size_t HalfEdgeCount() const { return m_halfEdgeCount; }
    // Off: new faces are numbered on but not listed, and found by their number in the store, which holds them in
    // the order made. Only a run whose faces come one at a time turns it off, once, until the lists are cleared.
    void ListFaces(bool list)
    {
        if (list == m_listFaces) return;
        if (list || !m_faceStore.SinglesInOrder()) throw std::logic_error("faces cannot be unlisted here");
        m_listFaces = false;
        m_firstUnlistedFace = m_faceStore.SingleCount();
    }
    // The faces made since the lists were cleared, listed or not, and the k-th of them.
    std::size_t FaceCount() const { return faces.size() + m_unlistedFaces; }
    Face* FaceAt(std::size_t k) const
    {
        return k < faces.size() ? faces[k] : m_faceStore.SingleAt(m_firstUnlistedFace + (k - faces.size()));
    }

    std::vector<Vertex*> vertices;
    std::vector<HalfEdge*> halfEdges;
    std::vector<Face*> faces;

private:
    template <class T>
    static T* Enter(std::vector<T*>& list, T* element)
    {
        element->index = static_cast<decltype(element->index)>(list.size());
        list.push_back(element);
        return element;
    }
    template <class T>
    static T* EnterBlock(std::vector<T*>& list, T* block, std::size_t n)
    {
        list.reserve(list.size() + n);
        for (std::size_t i = 0; i < n; ++i) Enter(list, block + i);
        return block;
    }

    std::size_t m_halfEdgeCount = 0;
    bool m_listHalfEdges = true;
    bool m_listFaces = true;
    std::size_t m_unlistedFaces = 0;
    std::size_t m_firstUnlistedFace = 0;
    ElementStore<Vertex> m_vertexStore;
    ElementStore<HalfEdge> m_halfEdgeStore;
    ElementStore<Face> m_faceStore;
};

// Makes v the origin of h; h's old origin, when h was its incident half-edge, takes the next outgoing
// half-edge around it (h.twin.next) or none.
template <class Traits>
void SetOriginVertex(HalfEdgeT<Traits>* h, VertexT<Traits>* v)
{
    VertexT<Traits>* old = h->origin;
    if (old && old->incident == h) {
        HalfEdgeT<Traits>* n = h->twin ? h->twin->next : nullptr;
        old->incident = n && n->origin == old ? n : nullptr;
    }
    h->origin = v;
    v->incident = h;
}

// Calls f with the number of every other outgoing half-edge around h's origin; true only around a closed
// fan whose half-edges f all accepts.
template <class Traits, class F>
bool ForEachAroundOrigin(HalfEdgeT<Traits>* h, F&& f)
{
    if (!h) return false;
    if (h->twin) {
        for (HalfEdgeT<Traits>* e = h->twin->next; e != h;) {
            if (!f(static_cast<std::uint32_t>(e->index))) return false;
            if (!e->twin) goto backwards;
            e = e->twin->next;
        }
        return true;
    }
backwards:
    for (HalfEdgeT<Traits>* e = h->Prev()->twin; e != h; e = e->Prev()->twin) {
        if (!e) return false;
        if (!f(static_cast<std::uint32_t>(e->index))) return false;
    }
    return true;
}

}  // namespace Ky::DoublyConnectedEdgeList
