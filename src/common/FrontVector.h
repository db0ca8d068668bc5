#pragma once

// A vector that takes an element at its front as cheaply as at its end: room is kept before
// the first element, so putting one in there leaves the others where they are (a register's
// list takes each new entry at the top, above thousands of entries). Elsewhere it is a plain
// std::vector, which vector() hands out whole when an operation wants one.

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <utility>
#include <vector>

template <class T> class FrontVector {
public:
    using value_type = T;
    using iterator = T*;
    using const_iterator = const T*;

    FrontVector() = default;
    FrontVector(std::vector<T> items) : m_items(std::move(items)) {}
    FrontVector(size_t count) : m_items(count) {}

    size_t size() const { return m_items.size() - m_front; }
    bool empty() const { return size() == 0; }
    T& operator[](size_t i) { return m_items[m_front + i]; }
    const T& operator[](size_t i) const { return m_items[m_front + i]; }
    T* begin() { return m_items.data() + m_front; }
    T* end() { return m_items.data() + m_items.size(); }
    const T* begin() const { return m_items.data() + m_front; }
    const T* end() const { return m_items.data() + m_items.size(); }

    void push_back(T value) { m_items.push_back(std::move(value)); }
    void push_front(T value)
    {
        if (m_front == 0)
            makeRoom();
        m_items[--m_front] = std::move(value);
    }
    // One element put in before `at`.
    void insert(const T* at, T value)
    {
        const size_t place = size_t(at - begin());
        if (place == 0)
            push_front(std::move(value));
        else
            m_items.insert(m_items.begin() + std::ptrdiff_t(m_front + place), std::move(value));
    }
    template <class Iterator> void insert(const T* at, Iterator first, Iterator last)
    {
        const size_t place = size_t(at - begin());
        m_items.insert(m_items.begin() + std::ptrdiff_t(m_front + place), first, last);
    }
    // The elements from `first` up to `last` taken out; those at the front leave room.
    void erase(const T* first, const T* last)
    {
        const size_t from = size_t(first - begin());
        const size_t to = size_t(last - begin());
        if (from == 0) {
            for (T* at = begin(); at != begin() + to; ++at)
                *at = T();
            m_front += to;
            return;
        }
        m_items.erase(m_items.begin() + std::ptrdiff_t(m_front + from),
                      m_items.begin() + std::ptrdiff_t(m_front + to));
    }
    void clear()
    {
        m_items.clear();
        m_front = 0;
    }
    void reserve(size_t count) { m_items.reserve(m_front + count); }
    void resize(size_t count) { m_items.resize(m_front + count); }

    // The elements as a plain vector, the room before them given up first.
    std::vector<T>& vector()
    {
        if (m_front > 0) {
            m_items.erase(m_items.begin(), m_items.begin() + std::ptrdiff_t(m_front));
            m_front = 0;
        }
        return m_items;
    }

private:
    // Room before the first element, as much again as there are elements: each element is
    // moved once per doubling, as a vector's growth moves them.
    void makeRoom()
    {
        const size_t room = std::max<size_t>(size(), 16);
        std::vector<T> grown;
        grown.reserve(room + m_items.size());
        grown.resize(room);
        std::move(m_items.begin(), m_items.end(), std::back_inserter(grown));
        m_items = std::move(grown);
        m_front = room;
    }

    std::vector<T> m_items; // m_items[0, m_front) is room, holding empty elements
    size_t m_front = 0;
};
