/*
 * Stores the list as a vector of shared pointers to chunks of up to kChunkSize entries, so copying
 * the list copies only the pointers and the copy shares every chunk. Reads index straight into a
 * chunk. set and push_back go through ownChunk, which first copies any chunk that another list
 * still holds, so a change made through one list never shows in another. eraseIf builds a new list
 * that reuses the untouched leading chunks. Every chunk but the last is full, which is what lets
 * index / kChunkSize find the chunk.
 */
#pragma once

#include <algorithm>
#include <compare>
#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <vector>

namespace tidewell {

// A list that copies in constant time per chunk: a copy shares every chunk of the original, and
// a change copies only the chunk it touches. So each publication of a long list can be a new
// list without copying what stayed the same.
template <typename T>
class ChunkedList {
    using Chunk = std::vector<T>;

public:
    // Entry i lies in chunk i / 64 at slot i % 64, so entry 130 is slot 2 of chunk 2.
    static constexpr std::size_t kChunkSize = 64;

    class const_iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using pointer = const T *;
        using reference = const T &;

        const_iterator() = default;
        // An iterator is only a list pointer and an index, and it reads through the list on each
        // dereference.
        const_iterator(const ChunkedList *list, std::size_t index) : list_(list), index_(index) {}

        reference operator*() const { return (*list_)[index_]; }
        pointer operator->() const { return &(*list_)[index_]; }
        reference operator[](difference_type offset) const { return (*list_)[index_ + offset]; }

        const_iterator &operator++() { return ++index_, *this; }
        const_iterator operator++(int) { return {list_, index_++}; }
        const_iterator &operator--() { return --index_, *this; }
        const_iterator operator--(int) { return {list_, index_--}; }
        const_iterator &operator+=(difference_type offset) { return index_ += offset, *this; }
        const_iterator &operator-=(difference_type offset) { return index_ -= offset, *this; }
        friend const_iterator operator+(const_iterator it, difference_type offset) { return it += offset; }
        friend const_iterator operator+(difference_type offset, const_iterator it) { return it += offset; }
        friend const_iterator operator-(const_iterator it, difference_type offset) { return it -= offset; }
        friend difference_type operator-(const const_iterator &a, const const_iterator &b) {
            return difference_type(a.index_) - difference_type(b.index_);
        }
        // Only the index is compared, so iterators of different lists are ordered by position
        // alone.
        friend bool operator==(const const_iterator &a, const const_iterator &b) { return a.index_ == b.index_; }
        friend auto operator<=>(const const_iterator &a, const const_iterator &b) { return a.index_ <=> b.index_; }

        std::size_t index() const { return index_; }

    private:
        const ChunkedList *list_ = nullptr;
        std::size_t index_ = 0;
    };
    using iterator = const_iterator;
    using value_type = T;
    using size_type = std::size_t;
    using difference_type = std::ptrdiff_t;
    using reference = const T &;
    using const_reference = const T &;

    ChunkedList() = default;
    ChunkedList(std::initializer_list<T> values) : ChunkedList(values.begin(), values.end()) {}
    // Implicit, so a whole new list can be given as a vector.
    ChunkedList(const std::vector<T> &values) : ChunkedList(values.begin(), values.end()) {}

    template <typename InputIt>
    ChunkedList(InputIt first, InputIt last) {
        for (; first != last; ++first) {
            push_back(*first);
        }
    }

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }

    // There is no bounds check here; at() is the checked form.
    const T &operator[](std::size_t index) const { return (*chunks_[index / kChunkSize])[index % kChunkSize]; }
    const T &at(std::size_t index) const {
        if (index >= size_) {
            throw std::out_of_range("ChunkedList::at");
        }
        return (*this)[index];
    }
    const T &front() const { return (*this)[0]; }
    const T &back() const { return (*this)[size_ - 1]; }

    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size_}; }

    // The index must be below size(), unchecked; a chunk shared with another list is copied before
    // the write.
    void set(std::size_t index, T value) { ownChunk(index / kChunkSize)[index % kChunkSize] = std::move(value); }

    void push_back(T value) {
        // A new chunk starts when the list is empty or the last chunk is full: at size 64 a second
        // chunk is added.
        if (size_ % kChunkSize == 0) {
            chunks_.push_back(std::make_shared<Chunk>());
            chunks_.back()->reserve(kChunkSize);
        }
        // Even the last chunk can be shared with a copy of this list, so the write goes through
        // ownChunk.
        ownChunk(chunks_.size() - 1).push_back(std::move(value));
        ++size_;
    }

    // Keeps the entries that fail the test, in order. The whole chunks before the first removal
    // stay shared; the rest is copied.
    template <typename Predicate>
    void eraseIf(Predicate remove) {
        // With no entry to remove, find_if gives end(), whose index is size_.
        const std::size_t first = std::find_if(begin(), end(), remove).index();
        if (first == size_) {
            return;
        }
        ChunkedList kept;
        // With first at 130, chunks 0 and 1 (entries 0 to 127) are shared and entries from 128 on
        // are copied.
        const std::size_t sharedChunks = first / kChunkSize;
        kept.chunks_.assign(chunks_.begin(), chunks_.begin() + std::ptrdiff_t(sharedChunks));
        kept.size_ = sharedChunks * kChunkSize;
        for (std::size_t i = kept.size_; i < size_; ++i) {
            // Entries before first are kept untested, first itself is dropped without testing
            // again, and each later entry is tested once.
            if (i < first || (i > first && !remove((*this)[i]))) {
                kept.push_back((*this)[i]);
            }
        }
        *this = std::move(kept);
    }

    std::vector<T> toVector() const { return std::vector<T>(begin(), end()); }

    // Whether the entry at index lies in storage that both lists share.
    bool sharesStorageAt(std::size_t index, const ChunkedList &other) const {
        const std::size_t chunk = index / kChunkSize;
        return index < size_ && index < other.size_ && chunks_[chunk] == other.chunks_[chunk];
    }

    friend bool operator==(const ChunkedList &a, const ChunkedList &b) {
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
    }
    friend bool operator==(const ChunkedList &a, const std::vector<T> &b) {
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
    }

private:
    Chunk &ownChunk(std::size_t chunk) {
        std::shared_ptr<Chunk> &held = chunks_[chunk];
        // A use count above one means another list holds this chunk; the copy reserves a full
        // chunk so later push_back calls do not reallocate.
        if (held.use_count() > 1) {
            auto copy = std::make_shared<Chunk>();
            copy->reserve(kChunkSize);
            copy->assign(held->begin(), held->end());
            held = std::move(copy);
        }
        return *held;
    }

    std::vector<std::shared_ptr<Chunk>> chunks_;
    std::size_t size_ = 0;
};

} // namespace tidewell
