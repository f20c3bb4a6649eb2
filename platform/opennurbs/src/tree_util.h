#pragma once
// Shared parts of the curve and surface trees (both node kinds have m_bez, m_bbox, m_parent, m_down[2]).
//
// A tree's nodes live in its arena, so refinement allocates per block of nodes, and a whole tree goes with a
// few frees.
#include <algorithm>
#include <cstddef>
#include <memory>
#include <mutex>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

namespace on_tree {

// Arena blocks of trees gone, kept for the next trees: fresh memory costs a page fault per page, far more
// than the refinement that fills it. Blocks double from 1 KB to 1 MB; each size has its own list. The first block
// is small because most trees are: a model keeps the trees of all its edge and trim curves, most of a few nodes.
class BlockCache {
public:
    static constexpr int Sizes = 11;
    using Block = std::unique_ptr<std::max_align_t[]>;

    static constexpr std::size_t BlockSize(int size_class) { return (std::size_t(1) << 10) << size_class; }

    static Block Take(int size_class)
    {
        {
            std::lock_guard<std::mutex> lock(Mutex());
            auto& blocks = Blocks()[size_class];
            if (!blocks.empty()) {
                Block b = std::move(blocks.back());
                blocks.pop_back();
                Kept() -= BlockSize(size_class);
                return b;
            }
        }
        return Block(new std::max_align_t[BlockSize(size_class) / sizeof(std::max_align_t)]);
    }

    static void Give(int size_class, Block b)
    {
        std::lock_guard<std::mutex> lock(Mutex());
        if (Kept() + BlockSize(size_class) > MaxKept) return;
        Blocks()[size_class].push_back(std::move(b));
        Kept() += BlockSize(size_class);
    }

    // Frees every kept block.
    static void Release()
    {
        std::vector<Block> gone[Sizes];
        {
            std::lock_guard<std::mutex> lock(Mutex());
            for (int c = 0; c < Sizes; c++) gone[c].swap(Blocks()[c]);
            Kept() = 0;
        }
    }

private:
    static constexpr std::size_t MaxKept = std::size_t(256) << 20;
    static std::mutex& Mutex()
    {
        static std::mutex m;
        return m;
    }
    static std::size_t& Kept()
    {
        static std::size_t kept = 0;
        return kept;
    }
    static std::vector<Block>* Blocks()
    {
        // Never destroyed, so that trees released at exit still find it.
        static auto* blocks = new std::vector<Block>[Sizes];
        return blocks;
    }
};

class Arena {
public:
    Arena() = default;
    Arena(const Arena&) = delete;
    Arena& operator=(const Arena&) = delete;
    ~Arena()
    {
        for (Used& u : m_blocks) BlockCache::Give(u.size_class, std::move(u.block));
    }

    void* Allocate(std::size_t bytes)
    {
        bytes = (bytes + Align - 1) / Align * Align;
        if (bytes > m_left) Grow(bytes);
        void* p = m_next;
        m_next += bytes;
        m_left -= bytes;
        return p;
    }

private:
    static constexpr std::size_t Align = alignof(std::max_align_t);
    struct Used {
        BlockCache::Block block;
        int size_class;
    };

    void Grow(std::size_t bytes)
    {
        int c = m_blocks.empty() ? 0 : std::min(m_blocks.back().size_class + 1, BlockCache::Sizes - 1);
        while (BlockCache::BlockSize(c) < bytes && c + 1 < BlockCache::Sizes) c++;
        if (BlockCache::BlockSize(c) < bytes) throw std::bad_alloc();  // nodes are far smaller than a block
        m_blocks.push_back(Used{BlockCache::Take(c), c});
        m_next = reinterpret_cast<std::byte*>(m_blocks.back().block.get());
        m_left = BlockCache::BlockSize(c);
    }

    std::vector<Used> m_blocks;
    std::byte* m_next = nullptr;
    std::size_t m_left = 0;
};

struct NodeAccess {
    // A node in arena (on the heap when null).
    template <class Node>
    static Node* NewNode(Arena* arena, Node* parent)
    {
        Node* n = arena ? new (arena->Allocate(sizeof(Node))) Node() : new Node();
        n->m_arena = arena;
        n->m_parent = parent;
        return n;
    }

    template <class Node>
    static void DeleteNode(Node* n)
    {
        if (!n) return;
        if (n->m_arena)
            n->~Node();
        else
            delete n;
    }

    template <class Node>
    static Arena* ArenaOf(const Node& n)
    {
        return n.m_arena;
    }

    template <class Node>
    static void DestroyNode(Node& node)
    {
        DeleteNode(node.m_down[0]);
        DeleteNode(node.m_down[1]);
        node.m_down[0] = node.m_down[1] = nullptr;
        ON_Delete(node.m_bez);
        node.m_bez = nullptr;
    }

    // Links two new children with the pieces split(left, right) fills; nothing changes when it fails.
    // Pieces stay single heap objects: their owners may take them out of the tree.
    template <class Node, class Split>
    static bool AttachChildren(Node& node, Split&& split)
    {
        using Piece = std::remove_pointer_t<decltype(node.m_bez)>;
        std::unique_ptr<Piece> left(new Piece()), right(new Piece());
        if (!split(*left, *right)) return false;
        Node* c[2] = {NewNode(node.m_arena, &node), NewNode(node.m_arena, &node)};
        c[0]->m_bez = left.release();
        c[1]->m_bez = right.release();
        node.m_down[0] = c[0];
        node.m_down[1] = c[1];
        return true;
    }
};

template <class Node>
int CountLeaves(const Node* node)
{
    if (!node) return 0;
    if (!node->m_down[0] && !node->m_down[1]) return 1;
    return CountLeaves(node->m_down[0]) + CountLeaves(node->m_down[1]);
}

// Leaves: the piece's CV box; inner nodes: the union of the children's boxes.
template <class Node>
void UpdateBox(Node& node)
{
    if (node.m_down[0] || node.m_down[1]) {
        ON_BoundingBox box;
        for (Node* c : node.m_down)
            if (c) box.Union(c->m_bbox);
        node.m_bbox = box;
    } else if (node.m_bez)
        node.m_bbox = node.m_bez->BoundingBox();
}

}  // namespace on_tree
