/*
 * Compares ChunkedList with a std::vector holding the same ints, and checks its copy-on-write
 * behaviour. A copy shares each chunk with the original until a change touches that chunk, and
 * then only the touched chunk is duplicated.
 */
#include "ks_tidewell_app/src/utils/chunked_list.h"

#include <gtest/gtest.h>

#include <numeric>

namespace {

using List = tidewell::ChunkedList<int>;
constexpr std::size_t kChunk = List::kChunkSize;

// Returns 0, 1, ..., n-1, so each value equals its index.
std::vector<int> count(std::size_t n) {
    std::vector<int> values(n);
    std::iota(values.begin(), values.end(), 0);
    return values;
}

TEST(ChunkedListTest, HoldsWhatAVectorHoldsAcrossChunks) {
    // The sizes sit around chunk boundaries: empty, one, one short of a chunk, a full chunk, one
    // over, and three full chunks plus a partial fourth.
    for (const std::size_t n : {std::size_t(0), std::size_t(1), kChunk - 1, kChunk, kChunk + 1, 3 * kChunk + 5}) {
        SCOPED_TRACE(n);
        const std::vector<int> values = count(n);
        const List list(values);
        EXPECT_EQ(list.size(), n);
        EXPECT_EQ(list, values);
        EXPECT_EQ(list.toVector(), values);
        EXPECT_EQ(std::size_t(std::distance(list.begin(), list.end())), n);
    }
    // at checks its index, and a two-element list has no index 2.
    EXPECT_THROW(List({1, 2}).at(2), std::out_of_range);
}

TEST(ChunkedListTest, ACopySharesEveryChunkUntilOneOfThemChanges) {
    const List original(count(3 * kChunk));
    List copy = original;
    for (const std::size_t i : {std::size_t(0), kChunk, 2 * kChunk}) {
        EXPECT_TRUE(copy.sharesStorageAt(i, original)) << i;
    }
    // kChunk + 3 lies in the second chunk, so only that chunk is copied; the first and third stay
    // shared.
    copy.set(kChunk + 3, -1);
    EXPECT_EQ(original[kChunk + 3], int(kChunk + 3));
    EXPECT_EQ(copy[kChunk + 3], -1);
    EXPECT_FALSE(copy.sharesStorageAt(kChunk + 3, original));
    EXPECT_TRUE(copy.sharesStorageAt(0, original));
    EXPECT_TRUE(copy.sharesStorageAt(2 * kChunk, original));

    List grown = original;
    grown.push_back(-2);
    EXPECT_EQ(original.size(), 3 * kChunk);
    EXPECT_EQ(grown.back(), -2);
    // The original fills exactly three chunks, so the pushed value goes past them, and the third
    // chunk, which holds index 2 * kChunk + 1, is still shared.
    EXPECT_TRUE(grown.sharesStorageAt(2 * kChunk + 1, original));
}

TEST(ChunkedListTest, EraseIfKeepsTheOrderOfTheRestAndLeavesCopiesAlone) {
    struct Case {
        const char *name;
        std::function<bool(int)> remove;
    };
    // Seven past three full chunks, so the last chunk is partial.
    const std::size_t n = 3 * kChunk + 7;
    const Case cases[] = {
        {"nothing", [](int) { return false; }},
        {"everything", [](int) { return true; }},
        {"the first", [](int v) { return v == 0; }},
        {"the last", [n](int v) { return v == int(n) - 1; }},
        {"every third in the second chunk on", [](int v) { return v >= int(kChunk) && v % 3 == 0; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<int> values = count(n);
        const List original(values);
        List list = original;
        list.eraseIf(c.remove);
        std::vector<int> expected = values;
        // The vector's erase_if, run with the same predicate, gives the expected contents and
        // order.
        std::erase_if(expected, c.remove);
        EXPECT_EQ(list, expected);
        EXPECT_EQ(original, values);
    }
}

} // namespace
