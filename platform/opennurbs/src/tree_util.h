#pragma once
// Shared parts of the curve and surface trees (both node kinds have m_bez, m_bbox, m_parent, m_down[2]).

namespace on_tree {

template <class Node>
void DestroyNode(Node& node)
{
    delete node.m_down[0];
    delete node.m_down[1];
    node.m_down[0] = node.m_down[1] = nullptr;
    ON_Delete(node.m_bez);
    node.m_bez = nullptr;
}

template <class Node>
int CountLeaves(const Node* node)
{
    if (!node)
        return 0;
    if (!node->m_down[0] && !node->m_down[1])
        return 1;
    return CountLeaves(node->m_down[0]) + CountLeaves(node->m_down[1]);
}

// Leaves: the piece's CV box; inner nodes: the union of the children's boxes.
template <class Node>
void UpdateBox(Node& node)
{
    if (node.m_down[0] || node.m_down[1]) {
        ON_BoundingBox box;
        for (Node* c : node.m_down)
            if (c)
                box.Union(c->m_bbox);
        node.m_bbox = box;
    } else if (node.m_bez)
        node.m_bbox = node.m_bez->BoundingBox();
}

// Links two new children made from a node's piece.
template <class Node, class Piece>
void AttachChildren(Node& node, Piece&& left, Piece&& right)
{
    for (int i = 0; i < 2; i++) {
        Node* c = new Node();
        c->m_parent = &node;
        c->m_bez = new typename std::remove_reference<Piece>::type(i ? right : left);
        node.m_down[i] = c;
    }
}

}  // namespace on_tree
