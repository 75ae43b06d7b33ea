// Number fields: the converter's parsers against sscanf on the same lines.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "dxf/numbers.h"

namespace {

// Repeats the whole list 64 times in its order, so five values give 320 lines and different shapes
// follow one another. Each line keeps its line feed, which the parsers then meet after the number.
std::vector<std::string> linesOf(std::initializer_list<const char*> values) {
    std::vector<std::string> lines;
    for (int copy = 0; copy < 64; ++copy)
        for (const char* v : values) lines.push_back(std::string(v) + "\n");
    return lines;
}

// As drawings write coordinates: a few decimals, six decimals, sixteen.
const std::vector<std::string> kShort = linesOf({"0.0", "12.605", "647.405", "-3.5", "100.0"});
const std::vector<std::string> kSix = linesOf({"12.605000", "647.405000", "-0.500000", "1.000000"});
// The first two values have 23 significant digits, more than the 17 that identify a double and
// more than a 64-bit integer can hold.
const std::vector<std::string> kLong =
    linesOf({"-2680430.0681091980077326", "1053820.5150690220762044", "12.6050000000000001",
             "-1.835000000000008"});
// Covers both letters, and exponents with a plus sign, a minus sign and none.
const std::vector<std::string> kExponent = linesOf({"1.5E+02", "6.53e2", "-1e-3", "0.0E+00"});

// The sum makes each parsed value count, and DoNotOptimize keeps the compiler from dropping the
// work.
void parse(benchmark::State& state, const std::vector<std::string>& lines) {
    double sum = 0;
    for (auto _ : state) {
        for (const std::string& line : lines) {
            double v = 0;
            dxftzp::parseDouble(line.c_str(), v);
            sum += v;
        }
        benchmark::DoNotOptimize(sum);
    }
    // One item is one line, so sets of different length compare by items per second.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * lines.size()));
}

// The same loop as parse() with only the conversion exchanged, so the difference between the two
// is the cost of the conversion. Keep both loops alike.
void scan(benchmark::State& state, const std::vector<std::string>& lines) {
    double sum = 0;
    for (auto _ : state) {
        for (const std::string& line : lines) {
            // sscanf leaves the variable untouched when nothing matches, so such a line would add
            // 0 and not the previous value.
            double v = 0;
            std::sscanf(line.c_str(), "%lf", &v);
            sum += v;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * lines.size()));
}

void BM_ParseDouble_Short(benchmark::State& s) {
    parse(s, kShort);
}
void BM_ParseDouble_SixDecimals(benchmark::State& s) {
    parse(s, kSix);
}
void BM_ParseDouble_LongDigits(benchmark::State& s) {
    parse(s, kLong);
}
void BM_ParseDouble_Exponent(benchmark::State& s) {
    parse(s, kExponent);
}
void BM_Sscanf_Short(benchmark::State& s) {
    scan(s, kShort);
}
void BM_Sscanf_LongDigits(benchmark::State& s) {
    scan(s, kLong);
}

void BM_ParseGroupCode(benchmark::State& state) {
    const std::vector<std::string> lines =
        linesOf({"  0", "  8", " 10", " 20", " 30", "100", "1001"});
    int64_t sum = 0;
    for (auto _ : state) {
        // This parser takes a pointer and a length, and the length leaves out the line feed: "  0"
        // is stored as 4 characters and passed as 3.
        for (const std::string& line : lines)
            sum += dxftzp::parseGroupCode(line.data(), line.size() - 1);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * lines.size()));
}

void BM_ParseUnsigned(benchmark::State& state) {
    // Each field is padded with blanks to six characters, so the lines differ in digits and
    // leading blanks but not in length.
    const std::vector<std::string> lines = linesOf({"     0", "     1", "    64", "  1024"});
    uint64_t sum = 0;
    for (auto _ : state) {
        for (const std::string& line : lines) {
            // A fresh zero for each line keeps the sum from depending on the line before.
            uint32_t v = 0;
            dxftzp::parseUnsigned(line.c_str(), v);
            sum += v;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * lines.size()));
}

BENCHMARK(BM_ParseDouble_Short);
BENCHMARK(BM_ParseDouble_SixDecimals);
BENCHMARK(BM_ParseDouble_LongDigits);
BENCHMARK(BM_ParseDouble_Exponent);
// Compare with BM_ParseDouble_Short, which reads the same lines; the next one pairs with
// BM_ParseDouble_LongDigits. The other two sets have no sscanf counterpart.
BENCHMARK(BM_Sscanf_Short);
BENCHMARK(BM_Sscanf_LongDigits);
BENCHMARK(BM_ParseGroupCode);
BENCHMARK(BM_ParseUnsigned);

}  // namespace
