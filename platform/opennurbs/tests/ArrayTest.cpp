#include <gtest/gtest.h>

#include <string>

#include "opennurbs.h"

namespace {
int CompareInt(const int* a, const int* b)
{
    return (*a > *b) - (*a < *b);
}
int CompareString(const std::string* a, const std::string* b)
{
    return a->compare(*b);
}

TEST(Array, SimpleArrayAppendInsertRemove)
{
    ON_SimpleArray<int> a;
    EXPECT_EQ(a.First(), nullptr);
    for (int i = 0; i < 10; ++i) a.Append(i);
    a.Append(a[3]);  // the element comes from the array itself while it grows
    EXPECT_EQ(a.Count(), 11);
    EXPECT_EQ(a[10], 3);
    a.Insert(0, -1);
    a.Remove(5);
    EXPECT_EQ(a[0], -1);
    EXPECT_EQ(a[5], 5);
    EXPECT_EQ(a.Search(7), 7);
    EXPECT_EQ(a.Search(42), -1);
    a.QuickSort(CompareInt);
    EXPECT_EQ(*a.First(), -1);
    EXPECT_EQ(*a.Last(), 9);
    EXPECT_EQ(a.BinarySearch(&a[4], CompareInt), 4);
    EXPECT_EQ(a.At(11), nullptr);
    a.SetCount(2);
    a.Append(2, a.Array());
    EXPECT_EQ(a.Count(), 4);
    EXPECT_EQ(a[3], 0);
    const ON_SimpleArray<int> copy = a;
    a.Destroy();
    EXPECT_EQ(copy.Count(), 4);
    EXPECT_EQ(a.Count(), 0);
    EXPECT_EQ(a.Capacity(), 0);
}

TEST(Array, ClassArrayHoldsConstructedElements)
{
    ON_ClassArray<std::string> a;
    a.Append("delta");
    a.Append("alpha");
    a.AppendNew() = "charlie";
    a.Insert(1, "bravo");
    ASSERT_EQ(a.Count(), 4);
    a.HeapSort(CompareString);
    EXPECT_EQ(a[0], "alpha");
    EXPECT_EQ(a[3], "delta");
    const std::string key = "charlie";
    EXPECT_EQ(a.Search(&key, CompareString), 2);
    a.Remove(0);
    EXPECT_EQ(a[0], "bravo");
    a.Reverse();
    EXPECT_EQ(a[0], "delta");
    ON_ClassArray<std::string> moved = std::move(a);
    EXPECT_EQ(moved.Count(), 3);
}

TEST(String, ConversionsAndEditing)
{
    const ON_wString w("gr\xC3\xBC\xC3\x9F \xE6\x97\xA5");  // UTF-8 in, UTF-32 wide characters out
    EXPECT_EQ(w.Length(), 6);
    EXPECT_EQ(w[2], L'\u00FC');
    EXPECT_EQ(ON_String(w), ON_String("gr\xC3\xBC\xC3\x9F \xE6\x97\xA5"));
    EXPECT_EQ(ON_wString("\xFF"
                         "a")
                  .Length(),
              2);  // a bad byte becomes U+FFFD

    ON_wString s(L"  Layer 01  ");
    s.TrimLeftAndRight();
    EXPECT_EQ(s, L"Layer 01");
    EXPECT_EQ(s.CompareNoCase(L"LAYER 01"), 0);
    EXPECT_NE(s.Compare(L"LAYER 01"), 0);
    EXPECT_EQ(s.Left(5), L"Layer");
    EXPECT_EQ(s.Right(2), L"01");
    EXPECT_EQ(s.Mid(6, 1), L"0");
    EXPECT_EQ(s.Find(L"er"), 3);
    EXPECT_EQ(s.Replace(L"0", L"zero "), 1);
    EXPECT_EQ(s, L"Layer zero 1");
    ON_String f;
    f.Format("%d-%.2f", 7, 1.5);
    EXPECT_EQ(f, "7-1.50");
    EXPECT_EQ(ON_wString::FormatToString(L"%ls=%d", L"n", 3), L"n=3");
}
}  // namespace

namespace {
TEST(Array, IndexesWithAnyIntegerType)
{
    ON_SimpleArray<double> a;
    a.Append(1.5);
    a.Append(2.5);
    const size_t i = 1;
    const unsigned u = 0;
    const long l = 1;
    EXPECT_EQ(a[i], 2.5);
    EXPECT_EQ(a[u], 1.5);
    EXPECT_EQ(a[l], 2.5);
    double sum = 0.0;
    for (double v : a) sum += v;
    EXPECT_EQ(sum, 4.0);
}
}  // namespace
