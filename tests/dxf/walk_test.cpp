// The drawing walk: group pairs, sections, header extents, tables and blocks.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "dxf/numbers.h"
#include "sections/walk.h"
#include "test_support.h"

namespace {

using namespace dxftzp;
using testing_support::groups;

// One walk over a drawing in settings-generation mode, with what it left.
struct Walked {
    // The tables, model and reading live on the heap because startDrawingReading takes the raw
    // addresses of the first two and walk points into the third. Moving a Walked out of walk()
    // moves only the owning pointers, so those addresses stay good.
    std::unique_ptr<MappingTables> tables = std::make_unique<MappingTables>();
    std::unique_ptr<DrawingModel> model = std::make_unique<DrawingModel>();
    std::unique_ptr<DrawingReading> reading = std::make_unique<DrawingReading>();
    // Points into *reading and owns nothing; use it only while this Walked lives.
    DrawingWalk* walk = nullptr;
    std::string console;
    // Stays -1 unless a RunExit was caught, so a test can tell a run that ended early from one
    // that read to the end.
    int exitCode = -1;
    // Copies of the names the tables held after the walk, in table order; a layer is written as
    // its level, a colon and its name, such as "1:WALLS".
    std::vector<std::string> layers, lineTypes, blocks;
};

// Runs a drawing given as bytes through the real reader by way of a temporary file, and collects
// the console output through a second one. The tables are reset before the reading starts, so each
// call is independent of the others.
Walked walk(const std::string& drawing) {
    Walked w;
    resetTables(*w.tables);
    std::FILE* in = std::tmpfile();
    std::fwrite(drawing.data(), 1, drawing.size(), in);
    // The stream was just written; C requires a repositioning before it is read, and the reader
    // has to begin at the first byte.
    std::rewind(in);
    std::FILE* out = std::tmpfile();
    Console console{out, false};
    // 65500 is the numerator of the scales the header tests expect, for example 65500 / 102 for an
    // extent 102 wide.
    startDrawingReading(*w.reading, {kGenerating, 65500, w.tables.get(), w.model.get(), &console});
    w.walk = &w.reading->walk;
    auto reader = std::make_unique<TextReader>();
    startReading(*reader, in);
    try {
        readDxfFile(*reader, *w.walk);
    } catch (const RunExit& e) {
        // The exception ends the walk but not this function: what the tables and the console hold
        // up to that point is still collected below, and both files are closed.
        w.exitCode = e.code;
    }
    std::rewind(out);
    char buffer[4096];
    // Takes at most 4096 bytes; a test expecting more console text needs a larger buffer.
    w.console.assign(buffer, std::fread(buffer, 1, sizeof buffer, out));
    std::fclose(out);
    std::fclose(in);
    for (uint32_t i = 0; i < w.tables->layerCount; ++i)
        w.layers.push_back(std::to_string(w.tables->layerTable[i].level) + ":" +
                           w.tables->layerTable[i].name);
    for (uint32_t i = 0; i < w.tables->lineTypeCount; ++i)
        w.lineTypes.push_back(w.tables->lineTypeTable[i].name);
    for (uint32_t i = 0; i < w.tables->blockCount; ++i)
        w.blocks.push_back(w.tables->blockTable[i].name);
    return w;
}

using Names = std::vector<std::string>;

TEST(GroupCodes, CodeLines) {
    // The twenty nines exceed a 64-bit long, so strtol's rule gives 2^63 - 1, whose low 32 bits
    // are all ones: -1 as int32_t. Lines without digits give 0.
    const std::pair<const char*, int32_t> cases[] = {
        {"  0\n", 0}, {" 10\n", 10}, {"999\n", 999}, {"\n", 0}, {"ABC\n", 0},
        {"-5x\n", -5}, {"\t+42\n", 42}, {"99999999999999999999\n", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseGroupCode(c.first, std::strlen(c.first) - 1), c.second) << c.first;
}

TEST(Sections, NamesOpenSectionsBetweenSections) {
    struct Case {
        const char* purpose;
        std::string drawing;
        const char* console;
    };
    // Each opened section shows as one "Lese" line, so the console text tells which names opened
    // and in what order. In the EOF case the first BLOCKS is silent because the EOF section is
    // still open; after ENDSEC the second one opens although no new SECTION precedes it.
    const Case cases[] = {
        {"empty file", "", ""},
        {"no SECTION: nothing opens", groups({{2, "HEADER"}}), ""},
        {"a name's beginning is enough", groups({{0, "SECTION"}, {2, "HEADERS"}}), "  Lese HEADER\n"},
        {"case and leading blanks count", groups({{0, "SECTION"}, {2, "header"}, {2, " HEADER"}}), ""},
        {"CR LF reads like LF",
         testing_support::crlf(groups({{0, "SECTION"}, {2, "ENTITIES"}, {0, "ENDSEC"}, {0, "EOF"}})),
         "  Lese ENTITIES\n  Lese EOF\n"},
        {"a section name inside a section opens nothing",
         groups({{0, "SECTION"}, {2, "BLOCKS"}, {2, "ENTITIES"}, {0, "ENDSEC"}}), "  Lese BLOCKS\n"},
        {"an unknown section is passed over",
         groups({{0, "SECTION"}, {2, "CLASSES"}, {1, "X"}, {0, "ENDSEC"}, {0, "SECTION"},
                 {2, "TABLES"}, {0, "ENDSEC"}}),
         "  Lese TABLES\n"},
        {"after EOF, ENDSEC lets a section open again",
         groups({{0, "SECTION"}, {2, "EOF"}, {2, "BLOCKS"}, {0, "ENDSEC"}, {2, "BLOCKS"}}),
         "  Lese EOF\n  Lese BLOCKS\n"},
        {"a long line stays one line",
         groups({{0, "SECTION"}, {999, std::string(300, 'x')}, {2, "HEADER"}}), "  Lese HEADER\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(walk(c.drawing).console, c.console) << c.purpose;
}

TEST(Header, ExtentsAndScale) {
    struct Case {
        const char* purpose;
        std::vector<std::pair<int, std::string>> header;
        int32_t minX, minY, maxX, maxY;
        float scale;
    };
    // Coordinates are cut toward zero, then minima lose 1 and maxima gain 1: -3.7 becomes -3, then
    // -4, and 10.2 becomes 10, then 11. The scale is 65500 over the larger side: 65500 / (101 + 1)
    // in the plain case, 65500 / (11 + 4) with negative minima. A value without a number leaves
    // the earlier one: "abc" keeps 150, hence 149. Without extents the starting values remain, and
    // the side is 0 - 99999999.
    const Case cases[] = {
        {"plain", {{9, "$EXTMIN"}, {10, "0"}, {20, "0"}, {9, "$EXTMAX"}, {10, "100"}, {20, "50"}},
         -1, -1, 101, 51, 642.15686f},
        {"negative minima",
         {{9, "$EXTMIN"}, {10, "-3.7"}, {20, "-2.5"}, {9, "$EXTMAX"}, {10, "10.2"}, {20, "4.9"}},
         -4, -3, 11, 5, 4366.6665f},
        {"exponent, and a value without a number",
         {{9, "$EXTMIN"}, {10, "1.5E+02"}, {20, "0"}, {10, "abc"}, {9, "$EXTMAX"}, {10, "300"}, {20, "x"}},
         149, -1, 301, 1, static_cast<float>(65500.0 / 152)},
        {"no extents", {{9, "$ACADVER"}, {1, "AC1009"}}, 99999999, 99999999, 0, 0,
         static_cast<float>(65500.0 / -99999999)},
        {"extents beyond 32 bits", {{9, "$EXTMIN"}, {10, "1e20"}, {20, "0"}}, -1, -1, 0, 0,
         static_cast<float>(65500.0 / 1)},
    };
    for (const Case& c : cases) {
        std::vector<std::pair<int, std::string>> pairs{{0, "SECTION"}, {2, "HEADER"}};
        pairs.insert(pairs.end(), c.header.begin(), c.header.end());
        pairs.push_back({0, "ENDSEC"});
        Walked w = walk(groups(pairs));
        const DrawingExtents& e = w.walk->extents;
        EXPECT_EQ(e.minX, c.minX) << c.purpose;
        EXPECT_EQ(e.minY, c.minY) << c.purpose;
        EXPECT_EQ(e.maxX, c.maxX) << c.purpose;
        EXPECT_EQ(e.maxY, c.maxY) << c.purpose;
        EXPECT_EQ(e.scale, c.scale) << c.purpose;
    }
    // The scales are compared exactly, so this pins which float the shortened literal stands for;
    // neighbouring floats here lie 2^-14 apart.
    EXPECT_EQ(static_cast<double>(642.15686f), 642.1568603515625);
}

// Lines are read where they lie in the 64 KB blocks, and value lines that no
// handler uses are passed over: the header pairs, among groups the header
// passes over, placed at every position around the end of the first block,
// with both line ends, read the same; so does the last pair of a file
// without a final line end or followed by 0x1A and more lines.
TEST(Header, PairsAnywhereAroundABlockEnd) {
    for (const std::string eol : {"\n", "\r\n"}) {
        auto pair = [&](const char* code, const std::string& value) {
            return std::string(code) + eol + value + eol;
        };
        for (std::size_t shift = 0; shift < 120; ++shift) {
            std::string d = pair("  0", "SECTION") + pair("  2", "HEADER");
            // The offset at which the "$EXTMIN" pair begins: from 100 bytes before the end of the
            // first block to 19 bytes after it.
            const std::size_t target = 65536 - 100 + shift;
            // What a filler pair adds besides its value: the three characters of "999" and two
            // line ends.
            const std::size_t overhead = 3 + 2 * eol.size();
            while (d.size() + overhead + 200 + overhead + 1 < target) d += pair("999", std::string(200, 'x'));
            d += pair("999", std::string(target - d.size() - overhead, 'y'));
            // The 30 groups are the ones passed over, once with a short value and once with 300
            // characters, so skipping must resume at the right line in both cases.
            d += pair("  9", "$EXTMIN") + pair(" 30", "7.5") + pair(" 10", "-3.7") + pair(" 20", "-2.5") +
                 pair("  9", "$EXTMAX") + pair(" 10", "10.2") + pair(" 30", std::string(300, 'z')) +
                 pair(" 20", "4.9") + pair("  0", "ENDSEC");
            if (shift % 3 == 1) d.resize(d.size() - eol.size());  // no line end after ENDSEC
            // Reading has to stop at the 0x1A: the lines after it would otherwise open HEADER
            // again and add a second console line.
            if (shift % 3 == 2) d += "\x1A" + pair("  0", "SECTION") + pair("  2", "HEADER");
            Walked w = walk(d);
            const DrawingExtents& e = w.walk->extents;
            SCOPED_TRACE("shift " + std::to_string(shift) + (eol.size() == 2 ? ", CR LF" : ", LF"));
            EXPECT_TRUE(e.headerEnded);
            EXPECT_EQ(e.minX, -4);
            EXPECT_EQ(e.minY, -3);
            EXPECT_EQ(e.maxX, 11);
            EXPECT_EQ(e.maxY, 5);
            EXPECT_EQ(w.console, "  Lese HEADER\n");
        }
    }
}

// The walk passes over the value lines of groups that the HEADER, table and
// BLOCKS groups reject without reading them: for every such group the
// handler must change nothing and end nothing.
TEST(Sections, GroupsPassedOverChangeNothing) {
    // Words and numbers the handlers react to under the right code, each with its line end as the
    // reader delivers it, so that only the code can make them ignored.
    const char* const values[] = {"ENDSEC\n", "ENDTAB\n", "TABLE\n", "LAYER\n", "$EXTMIN\n", "12.5\n", "*U\n"};
    auto tables = std::make_unique<MappingTables>();
    resetTables(*tables);
    std::FILE* out = std::tmpfile();
    Console console{out, false};
    for (int32_t code = -3; code < 1100; ++code) {
        for (const char* value : values) {
            GroupPair pair{code, value, std::strlen(value)};
            // Only groups the filter rejects are tried. A filter that rejects a group its handler
            // needs fails here; one that lets too much through does not.
            if (!kHeaderGroups.uses(kAllModes, code)) {
                DrawingExtents e = initialExtents(65500);
                // With a variable pending, a coordinate would be taken up, so an ignored group is
                // told apart from one that merely came at the wrong time.
                e.pendingVariable = HeaderVariable::ExtMin;
                EXPECT_FALSE(handleHeaderValue(e, pair)) << code;
                EXPECT_EQ(e.pendingVariable, HeaderVariable::ExtMin) << code;
                EXPECT_EQ(e.headerX, 0.0) << code;
                EXPECT_EQ(e.headerY, 0.0) << code;
                EXPECT_FALSE(e.headerEnded) << code;
            }
            for (bool collect : {false, true}) {
                SymbolCollector c;
                c.collect = collect;
                c.tables = tables.get();
                c.console = &console;
                c.state = TableState::InTable;
                c.kind = TableKind::Layer;
                if (!tablesUseGroup(c, code)) {
                    EXPECT_FALSE(handleTablesValue(c, pair)) << code;
                    EXPECT_EQ(c.state, TableState::InTable) << code;
                    EXPECT_FALSE(c.pendingNamed) << code;
                }
                // The same collector goes on as a line type table. Its return value is not checked
                // here; a name stored by mistake shows in the counts at the end.
                c.kind = TableKind::Ltype;
                if (!tablesUseGroup(c, code)) handleTablesValue(c, pair);
                if (!blocksUseGroup(c, code)) {
                    EXPECT_FALSE(handleBlocksValue(c, pair)) << code;
                }
            }
        }
    }
    // The tables are shared by all codes and values above, so a single stored name is enough to
    // fail these.
    EXPECT_EQ(tables->layerCount, 0u);
    EXPECT_EQ(tables->lineTypeCount, 0u);
    EXPECT_EQ(tables->blockCount, 0u);
    std::fclose(out);
}

TEST(Tables, NamesAreCollectedByTheTableMachine) {
    Walked w = walk(groups({
        {0, "SECTION"}, {2, "TABLES"},
        {0, "TABLE"}, {2, "LTYPE"}, {0, "LTYPE"}, {2, "CONTINUOUS"}, {0, "LTYPE"}, {2, "STRICH"},
        {0, "LTYPE"}, {2, "CONTINUOUS"}, {0, "ENDTAB"},
        {0, "TABLE"}, {2, "LAYER"},
        {0, "LAYER"}, {2, "0"}, {6, "CONTINUOUS"},
        {0, "LAYER"}, {2, "NOLINETYPE"},  // not counted: the next name takes its entry
        {0, "LAYER"}, {2, "WALLS"}, {6, "CONTINUOUS"},
        {0, "LAYER"}, {2, "WALLS"}, {6, "CONTINUOUS"},  // a repeated name is counted once
        {0, "LAYER"}, {2, std::string(40, 'L')}, {6, "CONTINUOUS"},
        {0, "ENDTAB"},
        {0, "TABLE"}, {2, "BLOCK_RECORD"}, {2, "HIDDEN"}, {0, "ENDTAB"},
        {0, "ENDSEC"},
        {0, "SECTION"}, {2, "BLOCKS"},
        {0, "BLOCK"}, {2, "*MODEL_SPACE"}, {0, "BLOCK"}, {2, "DOOR"}, {0, "INSERT"}, {2, "*X12"},
        {0, "INSERT"}, {2, "DOOR"}, {0, "BLOCK"}, {2, "WINDOW"},
        {0, "ENDSEC"},
    }));
    // Repeated names count once. NOLINETYPE gets no group 6, so WALLS takes its entry and level 1;
    // the name of 40 letters is cut to 31. HIDDEN belongs to a table that is not collected, and
    // the block names beginning with "*" are left out.
    EXPECT_EQ(w.lineTypes, (Names{"CONTINUOUS", "STRICH"}));
    EXPECT_EQ(w.layers, (Names{"0:0", "1:WALLS", "2:" + std::string(31, 'L')}));
    EXPECT_EQ(w.blocks, (Names{"DOOR", "WINDOW"}));
    EXPECT_EQ(w.console, "  Lese TABLES\n  Lese BLOCKS\n");
}

TEST(Tables, ATablesSectionWithoutTablesEndsAtItsEndsec) {
    // If this ENDSEC were missed for want of a table, the walk would stay in TABLES and the "Lese
    // ENTITIES" line would not appear.
    Walked w = walk(groups({{0, "SECTION"}, {2, "TABLES"}, {0, "ENDSEC"}, {0, "SECTION"},
                            {2, "ENTITIES"}, {0, "ENDSEC"}}));
    EXPECT_EQ(w.console, "  Lese TABLES\n  Lese ENTITIES\n");
}

TEST(Tables, EntitiesAddTheNamesTheTablesLack) {
    Walked w = walk(groups({
        {0, "SECTION"}, {2, "TABLES"}, {0, "TABLE"}, {2, "LAYER"}, {0, "LAYER"}, {2, "0"},
        {6, "CONTINUOUS"}, {0, "ENDTAB"}, {0, "ENDSEC"},
        {0, "SECTION"}, {2, "ENTITIES"},
        {0, "LINE"}, {8, "0"}, {8, "KONTUR"}, {6, "DASHED"}, {0, "LINE"}, {8, "KONTUR"},
        {8, ""}, {6, "DASHED"}, {0, "ENDSEC"},
    }));
    // Layer "0" is already known and the empty name adds nothing, so only KONTUR is new, at the
    // next level. CONTINUOUS, named only as a layer's line type, does not become a line type
    // entry.
    EXPECT_EQ(w.layers, (Names{"0:0", "1:KONTUR"}));
    EXPECT_EQ(w.lineTypes, (Names{"DASHED"}));
}

TEST(Tables, CapacitiesEndTheRun) {
    std::vector<std::pair<int, std::string>> pairs{{0, "SECTION"}, {2, "BLOCKS"}};
    // Group 2 alone is enough to add a block; B0 to B199 fill the table and B200 ends the run.
    for (int i = 0; i < 201; ++i) pairs.push_back({2, "B" + std::to_string(i)});
    Walked w = walk(groups(pairs));
    EXPECT_EQ(w.exitCode, 9);
    // The literal is split because a hex escape takes every hex digit that follows, and the "c" of
    // "cke" is one.
    EXPECT_EQ(w.console, "  Lese BLOCKS\nZu viele Bl\xF6" "cke, maximal 200!\n");

    pairs = {{0, "SECTION"}, {2, "TABLES"}, {0, "TABLE"}, {2, "LAYER"}};
    // Each name needs its group 6, since a layer without one is not counted and the limit would
    // never be reached.
    for (int i = 0; i < 257; ++i) pairs.insert(pairs.end(), {{2, "L" + std::to_string(i)}, {6, "C"}});
    w = walk(groups(pairs));
    EXPECT_EQ(w.exitCode, 9);
    EXPECT_EQ(w.console, "  Lese TABLES\nZu viele Layer, maximal 256!\n");
}

}  // namespace
