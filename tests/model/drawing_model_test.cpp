// The point table's index against the plain rule it stands for: a linear
// search from index 0, the first match wins, a new point is appended at the
// count and keeps its index; a full table refuses new points.
#include "model/drawing_model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <random>
#include <utility>
#include <vector>

namespace {

using namespace dxftzp;
using Point = std::pair<uint32_t, uint32_t>;

// The rule without any index.
struct LinearTable {
    std::vector<uint64_t> keys;  // x in the high half, y in the low half
    bool overflow = false;
    static uint64_t keyOf(Point p) { return (uint64_t{p.first} << 32) | p.second; }
    uint32_t findOrAppend(Point p, bool& isNew) {
        isNew = false;
        const uint64_t key = keyOf(p);
        const uint64_t* k = keys.data();
        for (std::size_t i = 0, n = keys.size(); i < n; ++i)
            if (k[i] == key) return static_cast<uint32_t>(i);
        if (keys.size() == kPointCapacity) {
            overflow = true;
            return 0;
        }
        keys.push_back(key);
        isNew = true;
        return static_cast<uint32_t>(keys.size() - 1);
    }
};

// An empty model whose index is seeded as a run seeds it.
std::unique_ptr<DrawingModel> emptyModel(uint64_t seed = 0x5EED) {
    auto m = std::make_unique<DrawingModel>();
    resetModel(*m);
    seedPointIndex(*m, seed);
    return m;
}

// Candidates that are alike in the ways a hash may trip over: sharing a
// coordinate, differing only in high bits, in low bits, by powers of two,
// swapped coordinates, and the two's-complement patterns of negative values.
std::vector<Point> awkwardPoints(std::mt19937& rng) {
    std::vector<Point> p;
    for (uint32_t k = 0; k < 400; ++k) {
        p.push_back({k, 4711});
        p.push_back({4711, k});
        p.push_back({k, k});
        p.push_back({k << 24, 5});
        p.push_back({5, k << 24});
        p.push_back({k << 16, k << 8});
        p.push_back({0xFFFFFFFFu - k, 0xFFFFFFFFu});
        p.push_back({0xFFFFFFu + (k & 3), 0xFFFFFFu - (k >> 2)});
        p.push_back({1u << (k % 32), 1u << ((k / 32) % 32)});
        uint32_t r = rng();
        p.push_back({r, r ^ 1});
        p.push_back({r ^ 1, r});
    }
    return p;
}

TEST(PointIndex, AnswersAsTheLinearSearch) {
    std::mt19937 rng(2024);
    std::vector<Point> pool = awkwardPoints(rng);
    std::uniform_int_distribution<uint32_t> grid(0, 65500);
    for (int k = 0; k < 2000; ++k) pool.push_back({grid(rng), grid(rng)});
    auto model = emptyModel();
    // Run twice: a reset model must behave as a fresh one.
    for (int round = 0; round < 2; ++round) {
        resetModel(*model);
        LinearTable reference;
        std::uniform_int_distribution<std::size_t> pick(0, pool.size() - 1);
        for (int op = 0; op < (round == 0 ? 30000 : 8000); ++op) {
            Point p = pool[pick(rng)];
            bool isNew = false, expectNew = false;
            uint32_t index = findOrAppendPoint(*model, p.first, p.second, isNew);
            uint32_t expected = reference.findOrAppend(p, expectNew);
            ASSERT_EQ(index, expected) << "point " << p.first << "," << p.second << " op " << op;
            ASSERT_EQ(isNew, expectNew) << "op " << op;
            // As the geometry does: a type set on a point stays set.
            if (isNew) model->points[index].pointType = static_cast<uint8_t>(index % 250 + 1);
        }
        ASSERT_EQ(model->pointCount, reference.keys.size());
        for (uint32_t i = 0; i < model->pointCount; ++i) {
            const PointRecord& r = model->points[i];
            EXPECT_EQ(LinearTable::keyOf({r.x, r.y}), reference.keys[i]) << i;
            EXPECT_EQ(model->points[i].pointType, i % 250 + 1) << i;
            EXPECT_EQ(model->points[i].reserved, 0) << i;
        }
        EXPECT_FALSE(model->overflow);
    }
}

// Distinct points, so the linear rule's answer is known without a search:
// point k gets index k, every later lookup finds it, and the 65001st is refused.
TEST(PointIndex, FullTablesOfRegularPoints) {
    struct Layout {
        const char* name;
        Point (*at)(uint32_t k);
    };
    const Layout layouts[] = {
        {"row", [](uint32_t k) { return Point(k, 7); }},
        {"column", [](uint32_t k) { return Point(7, k); }},
        {"lattice", [](uint32_t k) { return Point(100 + 250 * (k % 260), 100 + 260 * (k / 260)); }},
        {"high bits", [](uint32_t k) { return Point((k % 256) << 24, (k / 256) << 24); }},
        {"beyond 24 bits", [](uint32_t k) { return Point(0xFFFF0000u + k, 0x01000000u); }},
    };
    auto model = emptyModel();
    std::mt19937 rng(9);
    for (const Layout& l : layouts) {
        resetModel(*model);
        bool isNew = false;
        for (uint32_t k = 0; k < kPointCapacity; ++k) {
            Point p = l.at(k);
            ASSERT_EQ(findOrAppendPoint(*model, p.first, p.second, isNew), k) << l.name;
            ASSERT_TRUE(isNew) << l.name << " " << k;
        }
        for (int n = 0; n < 20000; ++n) {
            uint32_t k = rng() % kPointCapacity;
            Point p = l.at(k);
            ASSERT_EQ(findOrAppendPoint(*model, p.first, p.second, isNew), k) << l.name;
            ASSERT_FALSE(isNew) << l.name;
        }
        EXPECT_FALSE(model->overflow) << l.name;
        Point beyond = l.at(kPointCapacity);
        EXPECT_EQ(findOrAppendPoint(*model, beyond.first, beyond.second, isNew), 0u) << l.name;
        EXPECT_FALSE(isNew) << l.name;
        EXPECT_TRUE(model->overflow) << l.name;
        EXPECT_EQ(model->pointCount, kPointCapacity) << l.name;
        // A full table still finds what it holds.
        Point last = l.at(kPointCapacity - 1);
        EXPECT_EQ(findOrAppendPoint(*model, last.first, last.second, isNew), kPointCapacity - 1);
    }
}

// A reset clears the slots of the points held one by one, or the whole index
// when they are many; either way the index must be empty afterwards, also
// where the probe sequences of the points run into each other.
TEST(PointIndex, ResetLeavesTheIndexEmpty) {
    auto model = emptyModel();
    // Points that all start their search at the same slot, so that each one
    // lies behind the others and the slots of the earlier ones, cleared
    // first, lie between a later one and its first slot.
    std::vector<Point> sameSlot;
    for (uint32_t x = 0; sameSlot.size() < 40; ++x)
        if (pointSlotOf(*model, x, 3) == pointSlotOf(*model, 0, 3)) sameSlot.push_back({x, 3});
    std::vector<Point> wrapping;  // the same around the end of the index
    for (uint32_t x = 0; wrapping.size() < 40; ++x)
        if (pointSlotOf(*model, x, 9) >= kPointIndexSlots - 3) wrapping.push_back({x, 9});
    std::mt19937 rng(77);
    auto grid = [&rng](std::size_t n) {
        std::vector<Point> p;
        while (p.size() < n) p.push_back({rng() % 65501, rng() % 65501});
        return p;
    };
    const std::pair<const char*, std::vector<Point>> cases[] = {
        {"one point", {{5, 5}}},
        {"a shared first slot", sameSlot},
        {"a shared first slot, last points first", {sameSlot.rbegin(), sameSlot.rend()}},
        {"around the end of the index", wrapping},
        {"many points, cleared one by one", grid(kPointIndexSlots / 64)},
        {"more points, the whole index cleared", grid(kPointIndexSlots / 64 + 1)},
    };
    for (const auto& [name, points] : cases) {
        bool isNew = false;
        for (const Point& p : points) findOrAppendPoint(*model, p.first, p.second, isNew);
        resetModel(*model);
        EXPECT_EQ(model->pointCount, 0u) << name;
        uint32_t used = 0;
        for (uint64_t slot : model->slots) used += slot != 0;
        EXPECT_EQ(used, 0u) << name;
        // And the model takes the same points afresh.
        uint32_t index =
            findOrAppendPoint(*model, points.back().first, points.back().second, isNew);
        EXPECT_TRUE(isNew && index == 0) << name;
        resetModel(*model);
    }
}

// A roll-back to a mark leaves the model as it stood: the points after the
// mark gone from the index (also those sharing a first slot with earlier
// ones), the records after it dropped, also when they reached the file
// beyond the scratch buffer; what follows is appended as if they had never been.
TEST(ModelMark, RollBackLeavesTheModelAsItStood) {
    for (uint32_t lines : {10u, 20000u}) {  // in the buffer; beyond it, on the file
        SCOPED_TRACE(lines);
        auto model = emptyModel();
        std::vector<Point> sameSlot;
        for (uint32_t x = 0; sameSlot.size() < 20; ++x)
            if (pointSlotOf(*model, x, 3) == pointSlotOf(*model, 0, 3)) sameSlot.push_back({x, 3});
        ScratchFile lineFile, arcFile;
        lineFile.file = std::tmpfile();
        arcFile.file = std::tmpfile();
        model->lineScratch = &lineFile;
        model->arcScratch = &arcFile;
        bool isNew = false;
        for (std::size_t i = 0; i < 10; ++i)
            findOrAppendPoint(*model, sameSlot[i].first, sameSlot[i].second, isNew);
        appendLineRecord(*model, LineRecord{1, 1, 0, 1});
        appendArcRecord(*model, ArcRecord{0, 5});
        ModelMark mark = markModel(*model);
        for (std::size_t i = 10; i < 20; ++i)
            findOrAppendPoint(*model, sameSlot[i].first, sameSlot[i].second, isNew);
        for (uint32_t k = 0; k < lines; ++k) {
            appendArcRecord(*model, ArcRecord{static_cast<uint32_t>(model->lineCount), 9});
            appendLineRecord(*model, LineRecord{2, 2, 7, 7});
        }
        rollBackModel(*model, mark);
        EXPECT_EQ(model->pointCount, 10u);
        for (std::size_t i = 0; i < 20; ++i) {
            uint32_t index =
                findOrAppendPoint(*model, sameSlot[i].first, sameSlot[i].second, isNew);
            EXPECT_EQ(index, i);
            EXPECT_EQ(isNew, i >= 10) << i;
        }
        appendLineRecord(*model, LineRecord{3, 3, 2, 3});
        ASSERT_EQ(model->lineCount, 2u);
        ASSERT_EQ(model->arcCount, 1u);
        rewindScratch(lineFile);
        EXPECT_EQ(nextLineRecord(*model).level, 1);
        EXPECT_EQ(nextLineRecord(*model).level, 3);
        EXPECT_FALSE(lineFile.failed || arcFile.failed);
        model->lineScratch = model->arcScratch = nullptr;
    }
}

}  // namespace

namespace {

// The total of the slots read to find each of `points` once they are all held.
uint64_t probesToFindAll(const DrawingModel& m, const std::vector<Point>& points) {
    uint64_t probes = 0;
    for (const Point& p : points) probes += pointProbes(m, p.first, p.second);
    return probes;
}

// Points aimed at one seed's index: whoever knows the seed can pick points
// whose searches all begin in a few neighbouring slots, so that each search
// walks the points before it.  A run draws its own seed, and under another
// seed the same points are spread as any others: the searches stay short,
// and the indexes given are those of the aimed seed, point for point.
TEST(PointIndex, PointsAimedAtOneSeedDoNotSlowAnother) {
    constexpr uint64_t kAimedSeed = 1234;
    constexpr uint32_t kWindow = 64;  // of 131072 slots
    auto aimed = emptyModel(kAimedSeed);
    const uint32_t first = pointSlotOf(*aimed, 0, 0);
    std::vector<Point> points;
    for (uint32_t x = 0; points.size() < 3000; ++x)
        for (uint32_t y = 0; y <= 65500 && points.size() < 3000; y += 7)
            if (((pointSlotOf(*aimed, x, y) - first) & (kPointIndexSlots - 1)) < kWindow)
                points.push_back({x, y});
    const uint64_t otherSeeds[] = {1235, 0, 0xFFFFFFFFFFFFFFFFull};
    std::vector<std::unique_ptr<DrawingModel>> models;
    models.push_back(std::move(aimed));
    for (uint64_t seed : otherSeeds) models.push_back(emptyModel(seed));
    for (std::size_t k = 0; k < points.size(); ++k) {
        for (auto& m : models) {
            bool isNew = false;
            ASSERT_EQ(findOrAppendPoint(*m, points[k].first, points[k].second, isNew), k);
            ASSERT_TRUE(isNew);
        }
    }
    const double n = static_cast<double>(points.size());
    // The aimed seed: about half the points held are read per search.
    EXPECT_GT(static_cast<double>(probesToFindAll(*models[0], points)) / n, n / 4);
    for (std::size_t i = 1; i < models.size(); ++i) {
        double mean = static_cast<double>(probesToFindAll(*models[i], points)) / n;
        EXPECT_LT(mean, 1.5) << "seed " << otherSeeds[i - 1];
        uint32_t longest = 0;
        for (const Point& p : points)
            longest = std::max(longest, pointProbes(*models[i], p.first, p.second));
        EXPECT_LT(longest, 16u) << "seed " << otherSeeds[i - 1];
    }
}

// A kept model seeded run after run (a repeated seed keeps its tables) hashes
// as a fresh model of the seed it was given last.
TEST(PointIndex, ReseededModelHashesAsAFreshOne) {
    auto kept = emptyModel(7);
    for (uint64_t seed : {7ull, 8ull, 8ull, 7ull, 0ull}) {
        resetModel(*kept);
        seedPointIndex(*kept, seed);
        auto fresh = emptyModel(seed);
        for (Point p : {Point{0, 0}, Point{65500, 3}, Point{1u << 20, 77}, Point{~0u, 5}})
            ASSERT_EQ(pointSlotOf(*kept, p.first, p.second), pointSlotOf(*fresh, p.first, p.second))
                << "seed " << seed << " point " << p.first << "," << p.second;
    }
}

}  // namespace
