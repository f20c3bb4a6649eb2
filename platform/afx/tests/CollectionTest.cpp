#include <gtest/gtest.h>

#include <set>

#include "afx.h"

TEST(CArray, GrowsInsertsAndRemovesLikeMfc)
{
    CUIntArray a;
    a.SetSize(3);
    EXPECT_EQ(a.GetSize(), 3);
    EXPECT_EQ(a[2], 0u);
    a[1] = 7;
    EXPECT_EQ(a.Add(9), 3);
    a.InsertAt(0, 5, 2);
    EXPECT_EQ(std::vector<UINT>(a.GetData(), a.GetData() + a.GetSize()), (std::vector<UINT>{5, 5, 0, 7, 0, 9}));
    a.RemoveAt(1, 3);
    EXPECT_EQ(std::vector<UINT>(a.GetData(), a.GetData() + a.GetSize()), (std::vector<UINT>{5, 0, 9}));
    a.RemoveAt(2, 99);
    EXPECT_EQ(a.GetUpperBound(), 1);
    a.SetAtGrow(4, 1);
    EXPECT_EQ(a.GetSize(), 5);
    a.InsertAt(8, 3);
    EXPECT_EQ(a.GetSize(), 9);
    EXPECT_EQ(a[8], 3u);
    EXPECT_THROW(a.GetAt(9), std::out_of_range);
    a.RemoveAll();
    EXPECT_TRUE(a.IsEmpty());
}

TEST(CTypedPtrArray, HoldsTypedPointersOverCObArray)
{
    struct Cell : CObject {
        int v = 0;
    };
    CTypedPtrArray<CObArray, Cell*> row;
    Cell a, b;
    b.v = 2;
    row.Add(&a);
    row.InsertAt(0, &b);
    EXPECT_EQ(row[0]->v, 2);
    EXPECT_EQ(row.GetAt(1), &a);
    row.ElementAt(1) = &b;
    EXPECT_EQ(row[1], &b);
    CTypedPtrArray<CObArray, CTypedPtrArray<CObArray, Cell*>*> rows;
    rows.Add(&row);
    EXPECT_EQ(rows[0]->GetSize(), 2);
}

TEST(CList, PositionsWalkBothWays)
{
    CList<int, int> list;
    list.AddTail(2);
    list.AddHead(1);
    const POSITION three = list.AddTail(3);
    list.InsertBefore(three, 25);
    list.InsertAfter(list.GetHeadPosition(), 15);
    std::vector<int> forward, backward;
    for (POSITION p = list.GetHeadPosition(); p;) forward.push_back(list.GetNext(p));
    for (POSITION p = list.GetTailPosition(); p;) backward.push_back(list.GetPrev(p));
    EXPECT_EQ(forward, (std::vector<int>{1, 15, 2, 25, 3}));
    EXPECT_EQ(backward, (std::vector<int>{3, 25, 2, 15, 1}));
    EXPECT_EQ(list.GetAt(list.Find(25)), 25);
    EXPECT_EQ(list.Find(99), nullptr);
    EXPECT_EQ(list.GetAt(list.FindIndex(1)), 15);
    list.RemoveAt(list.Find(2));
    EXPECT_EQ(list.RemoveHead(), 1);
    EXPECT_EQ(list.RemoveTail(), 3);
    EXPECT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list.GetHead(), 15);
    EXPECT_EQ(list.GetTail(), 25);
    CTypedPtrList<CPtrList, int*> typed;
    int x = 4;
    typed.AddTail(&x);
    POSITION p = typed.GetHeadPosition();
    EXPECT_EQ(*typed.GetNext(p), 4);
    EXPECT_EQ(p, nullptr);
}

TEST(CMap, LooksUpReplacesRemovesAndWalksEveryEntryOnce)
{
    CMap<DWORD, DWORD, int, int&> map;
    map.InitHashTable(17);
    for (DWORD k = 0; k < 100; ++k) {
        int value = static_cast<int>(k);
        map.SetAt((k << 16) | k, value);
    }
    EXPECT_EQ(map.GetCount(), 100);
    int v = -1;
    EXPECT_TRUE(map.Lookup((5u << 16) | 5u, v));
    EXPECT_EQ(v, 5);
    map[(5u << 16) | 5u] = 50;
    EXPECT_TRUE(map.Lookup((5u << 16) | 5u, v));
    EXPECT_EQ(v, 50);
    EXPECT_EQ(map.GetCount(), 100);
    EXPECT_TRUE(map.RemoveKey(7u << 16 | 7u));
    EXPECT_FALSE(map.RemoveKey(7u << 16 | 7u));
    EXPECT_FALSE(map.Lookup(12345678u, v));
    std::set<DWORD> seen;
    for (POSITION p = map.GetStartPosition(); p;) {
        DWORD key;
        int value;
        map.GetNextAssoc(p, key, value);
        EXPECT_TRUE(seen.insert(key).second);
    }
    EXPECT_EQ(seen.size(), 99u);
    map.RemoveAll();
    EXPECT_EQ(map.GetStartPosition(), nullptr);
}
