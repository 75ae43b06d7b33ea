// The point index, seeded as a run seeds it: lookups of existing points and
// appends, for points spread at random, on a lattice, along one row or one
// column of the grid, and aimed at a few slots of the index's fixed
// multiplicative part (what an unseeded index would walk through).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <random>
#include <utility>
#include <vector>

#include "model/drawing_model.h"

namespace {

using Points = std::vector<std::pair<uint32_t, uint32_t>>;

// An index without its seeded part: the fixed multiplicative spread alone.
uint32_t fixedSlotOf(uint32_t x, uint32_t y) {
    static const auto unseeded = std::make_unique<dxftzp::DrawingModel>();
    return dxftzp::pointSlotOf(*unseeded, x, y);
}

// 65000 points whose fixed spread falls into 1024 neighbouring slots.
Points aimedPoints() {
    Points p;
    for (uint32_t x = 0; p.size() < dxftzp::kPointCapacity; ++x)
        for (uint32_t y = 0; y <= 65500 && p.size() < dxftzp::kPointCapacity; ++y)
            if (fixedSlotOf(x, y) < 1024) p.emplace_back(x, y);
    return p;
}

std::unique_ptr<dxftzp::DrawingModel> seededModel() {
    auto model = std::make_unique<dxftzp::DrawingModel>();
    dxftzp::resetModel(*model);
    dxftzp::seedPointIndex(*model, 0x5EED);
    return model;
}

Points pointsOf(int layout) {
    if (layout == 4) return aimedPoints();
    Points p;
    std::mt19937 rng(7);
    std::uniform_int_distribution<uint32_t> coordinate(0, 65500);
    for (uint32_t i = 0; i < dxftzp::kPointCapacity; ++i) {
        switch (layout) {
            case 0:
                p.emplace_back(coordinate(rng), coordinate(rng));
                break;  // random
            case 1:
                p.emplace_back(100 + 250 * (i % 260), 100 + 260 * (i / 260));
                break;  // lattice
            case 2:
                p.emplace_back(i, 4711);
                break;  // one row
            default:
                p.emplace_back(4711, i);
                break;  // one column
        }
    }
    return p;
}

const char* kLayouts[] = {"random", "lattice", "row", "column", "aimed"};

// Fills the table with 65000 points, then looks them up in random order.
void BM_FindExisting(benchmark::State& state) {
    const Points points = pointsOf(static_cast<int>(state.range(0)));
    auto model = seededModel();
    bool isNew = false;
    for (const auto& p : points) dxftzp::findOrAppendPoint(*model, p.first, p.second, isNew);
    std::vector<uint32_t> order(points.size());
    std::mt19937 rng(9);
    for (auto& k : order) k = rng() % points.size();
    uint64_t sum = 0;
    for (auto _ : state) {
        for (uint32_t k : order)
            sum += dxftzp::findOrAppendPoint(*model, points[k].first, points[k].second, isNew);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * order.size()));
    state.SetLabel(kLayouts[state.range(0)]);
}

// Appends all 65000 points to an empty table.
void BM_AppendAll(benchmark::State& state) {
    const Points points = pointsOf(static_cast<int>(state.range(0)));
    auto model = seededModel();
    bool isNew = false;
    uint64_t sum = 0;
    for (auto _ : state) {
        state.PauseTiming();
        dxftzp::resetModel(*model);
        state.ResumeTiming();
        for (const auto& p : points)
            sum += dxftzp::findOrAppendPoint(*model, p.first, p.second, isNew);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * points.size()));
    state.SetLabel(kLayouts[state.range(0)]);
}

BENCHMARK(BM_FindExisting)->DenseRange(0, 4);
BENCHMARK(BM_AppendAll)->DenseRange(0, 4);

}  // namespace
