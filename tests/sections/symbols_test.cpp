// The TABLES and BLOCKS sections: the names collected in settings generation.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "walk_support.h"

namespace {

using namespace dxftzp;
using namespace sections_support;
using testing_support::groups;

// Builds drawings from group code and value pairs, walks each once in settings-generation mode and
// compares the names left in the tables, in order, with the expected ones. Table definitions,
// blocks and entities feed shared tables, so a name met again adds no entry. Layers are compared
// as level, colon, name. The console text shows which sections opened, and exit code 9 means a
// table was full.
TEST(Tables, NamesAreCollectedByTheTableMachine) {
    Walked w = walk(groups({
        {0, "SECTION"},
        {2, "TABLES"},
        {0, "TABLE"},
        {2, "LTYPE"},
        {0, "LTYPE"},
        {2, "CONTINUOUS"},
        {0, "LTYPE"},
        {2, "STRICH"},
        {0, "LTYPE"},
        {2, "CONTINUOUS"},
        {0, "ENDTAB"},
        {0, "TABLE"},
        {2, "LAYER"},
        {0, "LAYER"},
        {2, "0"},
        {6, "CONTINUOUS"},
        {0, "LAYER"},
        {2, "NOLINETYPE"},  // not counted: the next name takes its entry
        {0, "LAYER"},
        {2, "WALLS"},
        {6, "CONTINUOUS"},
        {0, "LAYER"},
        {2, "WALLS"},
        {6, "CONTINUOUS"},  // a repeated name is counted once
        {0, "LAYER"},
        {2, "WALLS"},
        {6, "A"},
        {6, "B"},  // still named at its second group 6
        {0, "LAYER"},
        {2, std::string(40, 'L')},
        {6, "CONTINUOUS"},
        {0, "LAYER"},
        {6, "CONTINUOUS"},  // no name: the fresh entry counts as it stands
        {0, "ENDTAB"},
        {0, "TABLE"},
        {2, "BLOCK_RECORD"},
        {2, "HIDDEN"},
        {0, "ENDTAB"},
        {0, "ENDSEC"},
        {0, "SECTION"},
        {2, "BLOCKS"},
        {0, "BLOCK"},
        {2, "*MODEL_SPACE"},
        {0, "BLOCK"},
        {2, "DOOR"},
        {0, "INSERT"},
        {2, "*X12"},
        {0, "INSERT"},
        {2, "DOOR"},
        {0, "BLOCK"},
        {2, "WINDOW"},
        {0, "ENDSEC"},
    }));
    EXPECT_EQ(w.lineTypes, (Names{"CONTINUOUS", "STRICH"}));
    // A named layer gets its index as level, so WALLS at index 1 has level 1. The 40 letters are
    // cut to 31. The last entry, at index 3, never got a name and stays at level 0.
    EXPECT_EQ(w.layers, (Names{"0:0", "1:WALLS", "2:" + std::string(31, 'L'), "0:"}));
    // The two names beginning with an asterisk are left out, and the INSERT of DOOR adds no second
    // entry.
    EXPECT_EQ(w.blocks, (Names{"DOOR", "WINDOW"}));
    EXPECT_EQ(w.console, "  Lese TABLES\n  Lese BLOCKS\n");
}

TEST(Tables, ATablesSectionWithoutTablesEndsAtItsEndsec) {
    Walked w = walk(groups({{0, "SECTION"},
                            {2, "TABLES"},
                            {0, "ENDSEC"},
                            {0, "SECTION"},
                            {2, "ENTITIES"},
                            {0, "ENDSEC"}}));
    // ENTITIES can open only if ENDSEC closed TABLES, because a section name inside an open
    // section is ignored.
    EXPECT_EQ(w.console, "  Lese TABLES\n  Lese ENTITIES\n");
}

TEST(Tables, EntitiesAddTheNamesTheTablesLack) {
    Walked w = walk(groups({
        {0, "SECTION"},  {2, "TABLES"},     {0, "TABLE"},  {2, "LAYER"},  {0, "LAYER"},
        {2, "0"},        {6, "CONTINUOUS"}, {0, "ENDTAB"}, {0, "ENDSEC"}, {0, "SECTION"},
        {2, "ENTITIES"}, {0, "LINE"},       {8, "0"},      {8, "KONTUR"}, {6, "DASHED"},
        {0, "LINE"},     {8, "KONTUR"},     {8, ""},       {6, "DASHED"}, {0, "ENDSEC"},
    }));
    EXPECT_EQ(w.layers, (Names{"0:0", "1:KONTUR"}));
    // CONTINUOUS is missing because group 6 of a layer definition adds no line type, whereas group
    // 6 of an entity does.
    EXPECT_EQ(w.lineTypes, (Names{"DASHED"}));
}

TEST(Tables, CapacitiesEndTheRun) {
    std::vector<std::pair<int, std::string>> pairs{{0, "SECTION"}, {2, "BLOCKS"}};
    // Group 2 alone is enough to add a block, without a BLOCK before it. B0 to B199 fill the 200
    // entries and B200 ends the run.
    for (int i = 0; i < 201; ++i) pairs.push_back({2, "B" + std::to_string(i)});
    Walked w = walk(groups(pairs));
    EXPECT_EQ(w.exitCode, 9);
    // The literal is split after \xF6 because the c that follows is a hex digit and would be read
    // as part of the escape.
    EXPECT_EQ(w.console,
              "  Lese BLOCKS\nZu viele Bl\xF6"
              "cke, maximal 200!\n");

    pairs = {{0, "SECTION"}, {2, "TABLES"}, {0, "TABLE"}, {2, "LAYER"}};
    // Group 6 completes each layer, so the next name takes a new entry: L0 to L255 fit and L256 is
    // one too many.
    for (int i = 0; i < 257; ++i)
        pairs.insert(pairs.end(), {{2, "L" + std::to_string(i)}, {6, "C"}});
    w = walk(groups(pairs));
    EXPECT_EQ(w.exitCode, 9);
    EXPECT_EQ(w.console, "  Lese TABLES\nZu viele Layer, maximal 256!\n");
}

}  // namespace
