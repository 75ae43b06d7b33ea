// The group reader against the plain rule: the lines as readLine gives them,
// paired in order, a code line's number by the group-code rule, and the pairs
// whose code is not wanted left out.  Random drawings put lines of every
// shape (CR LF and LF, long lines, NULs, lone CRs, odd line counts) anywhere
// in the read blocks.
#include "dxf/group_reader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "dxf/read_pair.h"
#include "test_support.h"

namespace {

using namespace dxftzp;
using testing_support::Pair;

std::vector<Pair> ruleOf(const std::string& bytes, const std::function<bool(int32_t)>& wanted) {
    std::FILE* f = testing_support::streamOf(bytes);
    auto reader = std::make_unique<TextReader>();
    startReading(*reader, f);
    std::vector<Pair> pairs;
    while (readLine(*reader)) {
        int32_t code = parseGroupCode(reader->line, bufferedSpan(*reader));
        if (!readLine(*reader)) break;
        if (wanted(code)) pairs.push_back({code, std::string(currentLine(*reader))});
    }
    std::fclose(f);
    return pairs;
}

std::vector<Pair> pairsOf(const std::string& bytes, const std::function<bool(int32_t)>& wanted) {
    std::FILE* f = testing_support::streamOf(bytes);
    auto reader = std::make_unique<TextReader>();
    startReading(*reader, f);
    GroupReader groups = startGroups(*reader);
    std::vector<Pair> pairs;
    GroupPair pair;
    while (nextPair(groups, wanted, pair)) {
        // A value line ends at its "\n", or at a NUL when it has none.
        std::string value(pair.valueLine, pair.length);
        pairs.push_back({pair.code, value});
    }
    finishGroups(groups);
    std::fclose(f);
    return pairs;
}

std::string randomDrawing(std::mt19937& random) {
    const char* const codes[] = {"  0", " 10", "999", "1001", "  8 ", "-5", "x", "", " 20", "  2"};
    const char* const values[] = {"LINE", "12.5", "", "ENDSEC", "\r", "a\rb", "*U2", " 7"};
    std::uniform_int_distribution<int> pick(0, 99);
    std::string bytes;
    while (bytes.size() < 300000) {
        std::string line = pick(random) < 50 ? codes[pick(random) % 10] : values[pick(random) % 8];
        if (pick(random) < 2)
            line = std::string(static_cast<std::size_t>(200 + pick(random) * 3), 'L');
        if (pick(random) < 1) line += std::string(1, '\0') + "after NUL";
        bytes += line + (pick(random) < 50 ? "\r\n" : "\n");
    }
    if (pick(random) < 50) bytes += "  0";  // an odd last line without its line end
    return bytes;
}

TEST(GroupReader, PairsAsThePlainRuleGivesThem) {
    const std::pair<const char*, std::function<bool(int32_t)>> filters[] = {
        {"every pair", [](int32_t) { return true; }},
        {"no pair", [](int32_t) { return false; }},
        {"codes 0 and 10", [](int32_t c) { return c == 0 || c == 10; }},
    };
    std::mt19937 random(20261224);
    for (int drawing = 0; drawing < 6; ++drawing) {
        std::string bytes = randomDrawing(random);
        for (const auto& filter : filters) {
            std::vector<Pair> rule = ruleOf(bytes, filter.second);
            std::vector<Pair> got = pairsOf(bytes, filter.second);
            ASSERT_EQ(got.size(), rule.size()) << filter.first << ", drawing " << drawing;
            for (std::size_t i = 0; i < rule.size(); ++i)
                ASSERT_EQ(got[i], rule[i])
                    << filter.first << ", drawing " << drawing << ", pair " << i;
        }
    }
}

TEST(GroupReader, CrLfBecomesOneLineEndWhereTheValueLies) {
    std::vector<Pair> got =
        pairsOf("  0\r\nLINE\r\n 10\r\n1.5\n  8\r\nA\rB\r\n", [](int32_t) { return true; });
    const std::vector<Pair> expected = {{0, "LINE\n"}, {10, "1.5\n"}, {8, "A\rB\n"}};
    EXPECT_EQ(got, expected);
}

}  // namespace
