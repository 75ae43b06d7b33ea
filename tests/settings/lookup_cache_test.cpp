// The cached name lookups against the plain rule, also while a table grows
// between lookups, as it does in settings generation.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "settings/tables.h"

namespace {

using namespace dxftzp;

// The rule as stated, without any cache: take the line without its last
// character, at most 31 characters of it; the first name equal to it wins;
// when there is none, compare it with the beginning of each name in turn; a
// name shorter than that never matches; the first match wins.
template <class Entry>
int32_t ruleIndex(const std::string& line, const Entry* table, uint32_t count) {
    std::size_t n = line.empty() ? 0 : line.size() - 1;
    if (n > 31) n = 31;
    for (uint32_t i = 0; i < count; ++i)
        if (line.compare(0, n, table[i].name) == 0) return static_cast<int32_t>(i);
    for (uint32_t i = 0; i < count; ++i) {
        const char* name = table[i].name;
        bool match = std::strlen(name) >= n;
        for (std::size_t k = 0; match && k < n; ++k) match = name[k] == line[k];
        if (match) return static_cast<int32_t>(i);
    }
    return -1;
}

// Lines of the kinds that make the rule differ from plain equality.
std::vector<std::string> lookupLines(const std::vector<std::string>& names, std::mt19937& rng) {
    std::vector<std::string> lines = {"\n", "", "X", " \n", "0\n"};
    for (const std::string& n : names) {
        lines.push_back(n + "\n");
        lines.push_back(n);                                                   // no line end
        lines.push_back(n + "E\n");                                           // one more character
        if (n.size() > 1) lines.push_back(n.substr(0, n.size() / 2) + "\n");  // a beginning
        std::string lower = n;
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        lines.push_back(lower + "\n");
        lines.push_back(n + std::string(rng() % 20, 'Z') + "\n");  // beyond 31 characters
    }
    return lines;
}

std::string nameOf(std::mt19937& rng, int k) {
    static const char* stems[] = {"WAND",
                                  "WANDFLIESE",
                                  "FENSTER",
                                  "F",
                                  "0",
                                  "DACH_ZIEGEL",
                                  "A_VERY_LONG_NAME_OF_THIRTY_ONE_CHARS",
                                  "Gebaeude Nord"};
    std::string n = stems[k % 8];
    if (k >= 8) n += std::to_string(rng() % 50);
    return n.substr(0, 31);
}

template <class Entry, class Find>
void checkGrowingTable(Entry* table, uint32_t& count, uint32_t capacity, MappingTables& t,
                       Find find) {
    std::mt19937 rng(31);
    std::vector<std::string> names;
    for (int k = 0; k < static_cast<int>(capacity); ++k) names.push_back(nameOf(rng, k));
    std::vector<std::string> lines = lookupLines(names, rng);
    std::uniform_int_distribution<std::size_t> pick(0, lines.size() - 1);
    count = 0;
    std::size_t next = 0;
    for (int op = 0; op < 40000; ++op) {
        // Now and then the table grows by an entry, as settings generation adds names.
        if (next < names.size() && rng() % 40 == 0) {
            setEntryName(table[count].name, names[next++]);
            ++count;
        }
        const std::string& line = lines[pick(rng)];
        int32_t expected = ruleIndex(line, table, count);
        ASSERT_EQ(find(t, line), expected) << "line \"" << line << "\", count " << count;
        ASSERT_EQ(findIndexByName(line, table, count), expected) << line;
    }
    EXPECT_EQ(count, capacity) << "the table filled up";
}

TEST(LookupCache, AnswersAsTheRuleWhileTablesGrow) {
    auto t = std::make_unique<MappingTables>();
    resetTables(*t);
    checkGrowingTable(t->layerTable, t->layerCount, kLayerCapacity, *t, findLayerIndex);
    checkGrowingTable(t->lineTypeTable, t->lineTypeCount, kLineTypeCapacity, *t, findLineTypeIndex);
    checkGrowingTable(t->blockTable, t->blockCount, kBlockCapacity, *t, findBlockIndex);
}

// The pattern of settings generation: a name the table lacks is looked up,
// appended, and looked up again; and the three tables keep apart answers for
// the same line.
TEST(LookupCache, ANameAddedAfterAMissIsFound) {
    auto t = std::make_unique<MappingTables>();
    resetTables(*t);
    const std::string line = "WAND\n";
    for (uint32_t k = 0; k < 3; ++k) {
        setEntryName(t->lineTypeTable[t->lineTypeCount++].name, "OTHER" + std::to_string(k));
        setEntryName(t->blockTable[t->blockCount++].name, "WANDX");
    }
    EXPECT_EQ(findLayerIndex(*t, line), -1);
    setEntryName(t->layerTable[0].name, "WANDFLIESE");
    t->layerTable[0].level = 17;
    t->layerCount = 1;
    EXPECT_EQ(findLayerIndex(*t, line), 0);
    EXPECT_EQ(t->layerTable[findLayerIndex(*t, line)].level, 17u);
    EXPECT_EQ(findLineTypeIndex(*t, line), -1);
    EXPECT_EQ(findBlockIndex(*t, line), 0);
    // A later entry of exactly the name takes over from the one that only begins with it.
    setEntryName(t->layerTable[1].name, "WAND");
    t->layerCount = 2;
    EXPECT_EQ(findLayerIndex(*t, line), 1);
    EXPECT_EQ(findLayerIndex(*t, "WANDF\n"), 0);
}

// Tables used by one run and reset for the next, as a run's memory is: no
// entry and no cached answer of the first run is found, an appended entry
// is zeroed, and the lookups answer as the rule over the new entries alone.
TEST(LookupCache, AResetTableKeepsNothingOfTheRunBefore) {
    auto t = std::make_unique<MappingTables>();
    resetTables(*t);
    Console console;
    for (const char* name : {"WAND", "WANDFLIESE", "TUER"}) {
        LayerEntry& e = addLayer(*t, console);
        setEntryName(e.name, name);
        e.level = e.lineType = e.colour = 9;
    }
    t->pointTypeForPoints = 4;
    ASSERT_EQ(findLayerIndex(*t, "WAND\n"), 0);
    ASSERT_EQ(findLayerIndex(*t, "TUER\n"), 2);

    resetTables(*t);
    EXPECT_EQ(t->layerCount, 0u);
    EXPECT_EQ(t->pointTypeForPoints, 0u);
    EXPECT_EQ(findLayerIndex(*t, "WAND\n"), -1);
    LayerEntry& fresh = addLayer(*t, console);
    EXPECT_EQ(fresh.level, 0u);
    EXPECT_EQ(fresh.lineType, 0u);
    EXPECT_EQ(fresh.colour, 0u);
    EXPECT_STREQ(fresh.name, "");
    setEntryName(fresh.name, "TUERBLATT");
    for (const char* line : {"WAND\n", "TUER\n", "TUERBLATT\n", "\n"})
        EXPECT_EQ(findLayerIndex(*t, line), ruleIndex(line, t->layerTable, t->layerCount))
            << line;
}

}  // namespace
