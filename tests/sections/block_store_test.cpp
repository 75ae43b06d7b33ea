// Keeping block definitions: which ones, what of them, and how later readings
// of the drawing find them without keeping them again.
#include "sections/block_store.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "test_support.h"

namespace {

using namespace dxftzp;
using testing_support::Groups;
using testing_support::operator+;

struct Store {
    std::unique_ptr<MappingTables> tables = std::make_unique<MappingTables>();
    BlockStore store;
    explicit Store(const std::vector<const char*>& wanted) {
        resetTables(*tables);
        for (const char* name : wanted)
            setEntryName(tables->geometryTable[tables->geometryCount++].name, name);
        openBlockStore(store, std::tmpfile(), *tables, 1000);
    }
    // One reading of a BLOCKS section with these pairs (its "ENDSEC" after them).
    void read(const Groups& pairs) {
        beginBlockReading(store);
        Groups all = pairs;
        all.push_back({0, "ENDSEC"});
        for (const auto& p : all) {
            std::string line = p.second + "\n";
            GroupPair pair{p.first, line.c_str(), line.size()};
            if (blockStoreUses(store, pair.code)) collectBlocksValue(store, pair);
        }
    }
    int32_t find(const std::string& name) { return findKeptDefinition(store, name + "\n"); }
    // The kept pairs of a definition, as "code:value".
    std::vector<std::string> pairs(int32_t id) {
        StoredPairs p = storedPairsOf(store.definitions[static_cast<std::size_t>(id)]);
        std::vector<std::string> out;
        GroupPair pair;
        while (nextStoredPair(store, p, pair))
            out.push_back(std::to_string(pair.code) + ":" + std::string(pair.value()));
        return out;
    }
};

Groups definition(const std::string& name, const Groups& entities, const char* x = "0",
                  const char* y = "0") {
    Groups g{{0, "BLOCK"}, {5, "1F"}, {8, "0"}, {2, name}, {70, "0"}, {10, x}, {20, y}, {3, name}};
    g.insert(g.end(), entities.begin(), entities.end());
    g.push_back({0, "ENDBLK"});
    return g;
}

const Groups kLine{{0, "LINE"}, {5, "2A"}, {100, "AcDbLine"}, {8, "WAND"}, {10, "1.5"},
                   {20, "2"},   {30, "0"}, {11, "3"},         {21, "4"}};

TEST(BlockStore, KeepsTheWantedDefinitionsWithTheGroupsTheEntityReaderUses) {
    Store s({"PLATTE", "Wand hoch", "*U1"});
    s.read(definition("PLATTE", kLine, "5", "-2.5") + definition("ANDERS", kLine) +
           definition("Wand hoch", {}) + definition("*U1", kLine) +
           definition("PLATTE", {{0, "CIRCLE"}, {8, "0"}, {40, "1"}}) +
           // One without its "ENDBLK" ends at the next "BLOCK".
           Groups{{0, "BLOCK"}, {2, "PLAT"}, {0, "POINT"}, {8, "0"}} + definition("PLA", kLine));
    int32_t platte = s.find("PLATTE");
    ASSERT_GE(platte, 0);
    EXPECT_EQ(s.store.definitions[static_cast<std::size_t>(platte)].baseX, 5);
    EXPECT_EQ(s.store.definitions[static_cast<std::size_t>(platte)].baseY, -2.5);
    // The first definition of a name wins; handles and subclass markers are not
    // kept, z is (a point's z, the elevation of a plane).
    EXPECT_EQ(s.pairs(platte), (std::vector<std::string>{"0:LINE\n", "8:WAND\n", "10:1.5\n",
                                                         "20:2\n", "30:0\n", "11:3\n", "21:4\n"}));
    EXPECT_GE(s.find("Wand hoch"), 0);
    EXPECT_TRUE(s.pairs(s.find("Wand hoch")).empty());
    EXPECT_EQ(s.find("ANDERS"), -1) << "no A record";
    EXPECT_EQ(s.find("*U1"), -1) << "anonymous";
    EXPECT_EQ(s.pairs(s.find("PLAT")), (std::vector<std::string>{"0:POINT\n", "8:0\n"}));
    EXPECT_EQ(s.pairs(s.find("PLA")).size(), 7u) << "a beginning of an A record's name";
    EXPECT_EQ(s.store.definitions.size(), 4u);  // PLATTE, Wand hoch, PLAT, PLA
}

TEST(BlockStore, LaterReadingsFindTheDefinitionsOnlyOncePassedAndKeepNothingTwice) {
    Store s({"PLATTE", "KLEIN"});
    const Groups section = definition("PLATTE", kLine) + definition("KLEIN", kLine);
    s.read(section);
    uint64_t size = pagedSize(s.store.file);
    EXPECT_GE(s.find("PLATTE"), 0);
    for (int reading = 2; reading <= 4; ++reading) {
        beginBlockReading(s.store);
        EXPECT_EQ(s.find("PLATTE"), -1) << "reading " << reading << ": not passed yet";
        s.read(section);
        EXPECT_GE(s.find("PLATTE"), 0) << "reading " << reading;
        EXPECT_GE(s.find("KLEIN"), 0) << "reading " << reading;
        EXPECT_EQ(pagedSize(s.store.file), size) << "reading " << reading;
        EXPECT_EQ(s.store.definitions.size(), 2u);
    }
    // A reading that only passes the first definition finds only that one.
    s.read(definition("PLATTE", kLine));
    EXPECT_GE(s.find("PLATTE"), 0);
    EXPECT_EQ(s.find("KLEIN"), -1);
}

}  // namespace
