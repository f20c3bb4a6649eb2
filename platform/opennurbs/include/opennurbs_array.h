/*
 * Growable arrays indexed by int, with the common operations in a base class that calls the
 * derived class's SetCapacity through Self(), without virtual functions. ON_SimpleArray keeps its
 * elements in a realloc block and moves them as bytes; ON_ClassArray keeps constructed objects
 * from new[] and moves them by assignment. Operations that add elements grow the capacity first
 * and then write into existing slots. Any change of capacity can move the storage, so pointers,
 * references and iterators into an array do not survive it.
 */
#pragma once
// Dynamic arrays: ON_SimpleArray for bitwise-copyable types, ON_ClassArray for types with
// constructors, ON_ObjectArray for ON_Object-derived classes.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

// Behaviour shared by the arrays; A provides m_a, m_count, m_capacity and SetCapacity().
template <class A, class T>
class ON_ArrayBase {
public:
    // Returns a negative, zero or positive number, as for qsort.
    typedef int (*Compare)(const T*, const T*);

    int Count() const { return m_count; }
    unsigned int UnsignedCount() const { return m_count > 0 ? unsigned(m_count) : 0u; }
    int Capacity() const { return m_capacity; }
    unsigned int SizeOfElement() const { return sizeof(T); }
    // Bytes of the allocated capacity, not of the elements in use: 3 doubles in an array of
    // capacity 8 give 64.
    unsigned int SizeOfArray() const { return unsigned(m_capacity) * sizeof(T); }

    // The index is not checked; At() returns null for one out of range.
    T& operator[](int i) { return m_a[i]; }
    const T& operator[](int i) const { return m_a[i]; }
    // Any other integer type, so that size_t indices are exact matches too.
    template <class I, std::enable_if_t<std::is_integral_v<I>, int> = 0>
    T& operator[](I i)
    {
        return m_a[i];
    }
    template <class I, std::enable_if_t<std::is_integral_v<I>, int> = 0>
    const T& operator[](I i) const
    {
        return m_a[i];
    }
    // Null for an empty array even when storage is reserved, unlike Array(). Because of this
    // conversion, an index that is not an exact match for operator[] could be ambiguous with
    // built-in pointer subscripting.
    operator T*() { return m_count > 0 ? m_a : nullptr; }
    operator const T*() const { return m_count > 0 ? m_a : nullptr; }
    T* Array() { return m_a; }
    const T* Array() const { return m_a; }
    T* At(int i) { return (i >= 0 && i < m_count) ? m_a + i : nullptr; }
    const T* At(int i) const { return (i >= 0 && i < m_count) ? m_a + i : nullptr; }
    T* First() { return m_count > 0 ? m_a : nullptr; }
    const T* First() const { return m_count > 0 ? m_a : nullptr; }
    T* Last() { return m_count > 0 ? m_a + m_count - 1 : nullptr; }
    const T* Last() const { return m_count > 0 ? m_a + m_count - 1 : nullptr; }
    T* begin() { return m_a; }
    T* end() { return m_a + m_count; }
    const T* begin() const { return m_a; }
    const T* end() const { return m_a + m_count; }

    T& AppendNew()
    {
        if (m_count == m_capacity) Self().SetCapacity(NewCapacity());
        // The slot may still hold an old value, for example after SetCount lowered the count, so
        // it is reset before it is handed out.
        m_a[m_count] = T();
        return m_a[m_count++];
    }
    void Append(const T& x)
    {
        if (m_count == m_capacity) {
            const T copy(x);  // NOLINT(performance-unnecessary-copy-initialization): x may live in this array
            Self().SetCapacity(NewCapacity());
            m_a[m_count++] = copy;
        } else {
            m_a[m_count++] = x;
        }
    }
    void Append(int count, const T* p)
    {
        if (count <= 0 || !p) return;
        if (m_count + count > m_capacity) {
            // p may point into this array, and Reserve can free that memory, so the new elements
            // are copied aside first.
            A copy;
            copy.Reserve(count);
            for (int i = 0; i < count; ++i) copy.m_a[i] = p[i];
            // Takes the larger of the exact need and the normal growth. With 3 elements and
            // capacity 4, appending 2 gives capacity 8, while appending 20 gives 23.
            Reserve(std::max(m_count + count, NewCapacity()));
            for (int i = 0; i < count; ++i) m_a[m_count + i] = copy.m_a[i];
        } else {
            for (int i = 0; i < count; ++i) m_a[m_count + i] = p[i];
        }
        m_count += count;
    }
    void Insert(int i, const T& x)
    {
        // i equal to the count is allowed and appends; anything else out of range is ignored.
        if (i < 0 || i > m_count) return;
        const T copy(x);  // NOLINT(performance-unnecessary-copy-initialization): x may live in this array
        if (m_count == m_capacity) Self().SetCapacity(NewCapacity());
        // Runs from the end so that no element is overwritten before it has moved. The shift would
        // also change x if it lived in this array, hence the copy even when there is room.
        for (int j = m_count; j > i; --j) m_a[j] = std::move(m_a[j - 1]);
        m_a[i] = copy;
        ++m_count;
    }
    // On an empty array this passes -1, which Remove(int) ignores.
    void Remove() { Remove(m_count - 1); }
    void Remove(int i)
    {
        if (i < 0 || i >= m_count) return;
        for (int j = i; j + 1 < m_count; ++j) m_a[j] = std::move(m_a[j + 1]);
        // The vacated last slot is reset, so an object there gives up what it held now and not
        // when the storage is freed.
        m_a[--m_count] = T();
    }
    // Resets the used elements but keeps the capacity for reuse; Destroy also frees the storage.
    void Empty()
    {
        for (int i = 0; i < m_count; ++i) m_a[i] = T();
        m_count = 0;
    }
    void Destroy() { Self().SetCapacity(0); }
    void Reverse() { std::reverse(m_a, m_a + m_count); }
    void Swap(int i, int j)
    {
        if (i != j && i >= 0 && j >= 0 && i < m_count && j < m_count) std::swap(m_a[i], m_a[j]);
    }
    int Search(const T* key, Compare compare) const
    {
        for (int i = 0; i < m_count; ++i)
            if (compare(key, m_a + i) == 0) return i;
        return -1;
    }
    // Index of an element equal to key in an array sorted by compare, or -1.
    int BinarySearch(const T* key, Compare compare) const
    {
        // Finds the first element not less than the key, so duplicates give the lowest index. In
        // {1, 3, 3, 7} key 3 gives 1; key 4 stops at 7, which compares unequal, and gives -1.
        const T* found = std::lower_bound(m_a, m_a + m_count, *key,
                                          [compare](const T& a, const T& b) { return compare(&a, &b) < 0; });
        return (found != m_a + m_count && compare(key, found) == 0) ? int(found - m_a) : -1;
    }
    bool QuickSort(Compare compare)
    {
        if (!compare) return false;
        // Equal elements may change their relative order.
        std::sort(m_a, m_a + m_count, [compare](const T& a, const T& b) { return compare(&a, &b) < 0; });
        return true;
    }
    bool HeapSort(Compare compare)
    {
        if (!compare) return false;
        const auto less = [compare](const T& a, const T& b) { return compare(&a, &b) < 0; };
        std::make_heap(m_a, m_a + m_count, less);
        std::sort_heap(m_a, m_a + m_count, less);
        return true;
    }
    void SetCount(int count)
    {
        if (count < 0) return;
        // Grows to exactly count, without the spare room that appending reserves. Slots that come
        // back into use keep their contents: lowering the count from 5 to 2 and raising it to 5
        // again shows the old three elements.
        if (count > m_capacity) Self().SetCapacity(count);
        m_count = count;
    }
    void Reserve(size_t capacity)
    {
        // Only ever grows, so a smaller request cannot drop elements.
        if (int(capacity) > m_capacity) Self().SetCapacity(capacity);
    }
    void Shrink() { Self().SetCapacity(m_count); }
    // Starts at 4, doubles below 65536 and then adds 65536 at a time: 0 gives 4, 100 gives 200 and
    // 131072 gives 196608.
    int NewCapacity() const { return m_capacity < 4 ? 4 : (m_capacity < 65536 ? 2 * m_capacity : m_capacity + 65536); }

protected:
    ON_ArrayBase() = default;
    A& Self() { return static_cast<A&>(*this); }
    // Swaps the members, so the callers first make sure this array is empty; the source is then
    // left empty and owns nothing.
    void TakeFrom(ON_ArrayBase& other) noexcept
    {
        std::swap(m_a, other.m_a);
        std::swap(m_count, other.m_count);
        std::swap(m_capacity, other.m_capacity);
    }
    // Null while the capacity is 0. The count stays between 0 and the capacity.
    T* m_a = nullptr;
    int m_count = 0;
    int m_capacity = 0;
};

template <class T>
class ON_SimpleArray : public ON_ArrayBase<ON_SimpleArray<T>, T> {
    static_assert(std::is_trivially_copyable_v<T>, "ON_SimpleArray holds bitwise-copyable types");
    using Base = ON_ArrayBase<ON_SimpleArray<T>, T>;
    friend Base;

public:
    ON_SimpleArray() = default;
    explicit ON_SimpleArray(size_t capacity) { SetCapacity(capacity); }
    ON_SimpleArray(const ON_SimpleArray& src) { *this = src; }
    ON_SimpleArray(ON_SimpleArray&& src) noexcept { this->TakeFrom(src); }
    ~ON_SimpleArray() { SetCapacity(0); }
    ON_SimpleArray& operator=(const ON_SimpleArray& src)
    {
        if (this != &src) {
            this->m_count = 0;
            this->Reserve(src.m_count);
            // An empty source may have a null pointer, which memcpy does not accept even for zero
            // bytes.
            if (src.m_count > 0) std::memcpy((void*)this->m_a, src.m_a, src.m_count * sizeof(T));
            this->m_count = src.m_count;
        }
        return *this;
    }
    ON_SimpleArray& operator=(ON_SimpleArray&& src) noexcept
    {
        if (this != &src) {
            SetCapacity(0);
            this->TakeFrom(src);
        }
        return *this;
    }

    void SetCapacity(size_t capacity) { Reallocate(capacity, true); }
    // SetCount for a caller that overwrites every element: the new ones are not zeroed first.
    void SetCountForOverwrite(int count)
    {
        if (count < 0) return;
        if (count > this->m_capacity) Reallocate(size_t(count), false);
        this->m_count = count;
    }
    // Bitwise search, as for any bitwise-copyable element.
    int Search(const T& key) const
    {
        // Compares raw bytes, padding included, so 0.0 does not match -0.0 although the two
        // compare equal.
        for (int i = 0; i < this->m_count; ++i)
            if (std::memcmp(&key, this->m_a + i, sizeof(T)) == 0) return i;
        return -1;
    }
    using Base::Search;
    void Zero()
    {
        // Covers the whole capacity, including slots past the count, and leaves the count as it
        // is.
        if (this->m_a) std::memset((void*)this->m_a, 0, this->m_capacity * sizeof(T));
    }
    void MemSet(unsigned char value)
    {
        if (this->m_a) std::memset((void*)this->m_a, value, this->m_capacity * sizeof(T));
    }
    // Hands the buffer to the caller (free it with onfree/free).
    T* KeepArray()
    {
        T* p = this->m_a;
        this->m_a = nullptr;
        // With the members cleared, the destructor no longer frees the buffer. The count is lost
        // too, so a caller that needs it reads it beforehand.
        this->m_count = this->m_capacity = 0;
        return p;
    }

private:
    void Reallocate(size_t capacity, bool zeroNew)
    {
        if (int(capacity) == this->m_capacity) return;
        // Handled apart because the result of realloc with size 0 depends on the implementation.
        if (capacity == 0) {
            std::free(this->m_a);
            this->m_a = nullptr;
            this->m_count = this->m_capacity = 0;
            return;
        }
        void* p = std::realloc((void*)this->m_a, capacity * sizeof(T));
        // m_a has not been replaced yet, so after a failure the array still owns its old block and
        // elements.
        if (!p) throw std::bad_alloc();
        this->m_a = static_cast<T*>(p);
        // Clears only the added tail. Going from capacity 4 to 8 zeroes slots 4 to 7 and leaves
        // the first four alone.
        if (zeroNew && int(capacity) > this->m_capacity)
            std::memset((void*)(this->m_a + this->m_capacity), 0, (capacity - this->m_capacity) * sizeof(T));
        this->m_capacity = int(capacity);
        // Shrinking below the count cuts off the elements at the end.
        if (this->m_count > this->m_capacity) this->m_count = this->m_capacity;
    }
};

template <class T>
class ON_ClassArray : public ON_ArrayBase<ON_ClassArray<T>, T> {
    using Base = ON_ArrayBase<ON_ClassArray<T>, T>;
    friend Base;

public:
    ON_ClassArray() = default;
    explicit ON_ClassArray(size_t capacity) { SetCapacity(capacity); }
    ON_ClassArray(const ON_ClassArray& src) { *this = src; }
    ON_ClassArray(ON_ClassArray&& src) noexcept { this->TakeFrom(src); }
    virtual ~ON_ClassArray() { SetCapacity(0); }
    ON_ClassArray& operator=(const ON_ClassArray& src)
    {
        if (this != &src) {
            // Emptying first means that growing has no old elements to move, and that slots past a
            // shorter source do not keep old values.
            this->Empty();
            this->Reserve(src.m_count);
            for (int i = 0; i < src.m_count; ++i) this->m_a[i] = src.m_a[i];
            this->m_count = src.m_count;
        }
        return *this;
    }
    ON_ClassArray& operator=(ON_ClassArray&& src) noexcept
    {
        if (this != &src) {
            SetCapacity(0);
            this->TakeFrom(src);
        }
        return *this;
    }

    // Every slot up to the capacity holds a constructed element.
    void SetCapacity(size_t capacity)
    {
        if (int(capacity) == this->m_capacity) return;
        // Constructs every slot, so T needs a default constructor. If this throws, the array is
        // unchanged.
        T* p = capacity > 0 ? new T[capacity] : nullptr;
        const int keep = std::min(this->m_count, int(capacity));
        // Elements past the new capacity are not moved and are destroyed with the old block.
        for (int i = 0; i < keep; ++i) p[i] = std::move(this->m_a[i]);
        delete[] this->m_a;
        this->m_a = p;
        this->m_capacity = int(capacity);
        this->m_count = keep;
    }
};

// Array of ON_Object-derived values (copied through their assignment operators).
template <class T>
class ON_ObjectArray : public ON_ClassArray<T> {
public:
    using ON_ClassArray<T>::ON_ClassArray;
};
