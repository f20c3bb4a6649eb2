#pragma once
// The walks behind CMultiTree::GetItemIndex and GetItemByIndex: depth first from the first root item, children
// before next siblings, collapsed items included.
#include "kyui/CMultiTree.h"

namespace KyUI {

class ItemIndexFinder : public CMultiTree::Visitor {
public:
    explicit ItemIndexFinder(HTREEITEM target) : m_target(target) {}
    std::pair<bool, bool> Visit(HTREEITEM item) override
    {
        if (m_found) return {false, false};
        if (item == m_target) {
            m_found = true;
            return {false, false};
        }
        ++m_count;
        return {true, true};
    }

    HTREEITEM m_target;
    int m_count = 0;
    bool m_found = false;
};

class ItemFinderByIndex : public CMultiTree::Visitor {
public:
    explicit ItemFinderByIndex(int index) : m_remaining(index) {}
    std::pair<bool, bool> Visit(HTREEITEM item) override
    {
        if (m_item) return {false, false};
        if (m_remaining == 0) {
            m_item = item;
            return {false, false};
        }
        --m_remaining;
        return {true, true};
    }

    int m_remaining;
    HTREEITEM m_item = nullptr;
};

}  // namespace KyUI
