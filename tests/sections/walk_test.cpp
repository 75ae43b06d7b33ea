// The drawing walk: section names between sections, and the groups it passes over unread.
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

// Checks the walk from two sides. Whole drawings are walked and the console text, one line for
// each section opened, is compared with the expected one. Then the HEADER, table and BLOCKS
// handlers are called directly with the groups their filters reject, to prove that skipping such a
// value line unread gives the same result as handling it. If a filter and its handler disagreed,
// the walk would lose data without any message.
TEST(Sections, NamesOpenSectionsBetweenSections) {
    struct Case {
        const char* purpose;
        std::string drawing;
        const char* console;
    };
    // SECTION is needed before the first name, but ENDSEC alone lets the next one open. In the EOF
    // case the first BLOCKS is ignored because EOF still counts as an open section; after ENDSEC
    // the second BLOCKS opens without a new SECTION.
    const Case cases[] = {
        {"empty file", "", ""},
        {"no SECTION: nothing opens", groups({{2, "HEADER"}}), ""},
        {"a name's beginning is enough", groups({{0, "SECTION"}, {2, "HEADERS"}}),
         "  Lese HEADER\n"},
        {"case and leading blanks count", groups({{0, "SECTION"}, {2, "header"}, {2, " HEADER"}}),
         ""},
        {"CR LF reads like LF",
         testing_support::crlf(
             groups({{0, "SECTION"}, {2, "ENTITIES"}, {0, "ENDSEC"}, {0, "EOF"}})),
         "  Lese ENTITIES\n  Lese EOF\n"},
        {"a section name inside a section opens nothing",
         groups({{0, "SECTION"}, {2, "BLOCKS"}, {2, "ENTITIES"}, {0, "ENDSEC"}}),
         "  Lese BLOCKS\n"},
        {"an unknown section is passed over",
         groups({{0, "SECTION"},
                 {2, "CLASSES"},
                 {1, "X"},
                 {0, "ENDSEC"},
                 {0, "SECTION"},
                 {2, "TABLES"},
                 {0, "ENDSEC"}}),
         "  Lese TABLES\n"},
        {"after EOF, ENDSEC lets a section open again",
         groups({{0, "SECTION"}, {2, "EOF"}, {2, "BLOCKS"}, {0, "ENDSEC"}, {2, "BLOCKS"}}),
         "  Lese EOF\n  Lese BLOCKS\n"},
        {"a long line stays one line",
         groups({{0, "SECTION"}, {999, std::string(300, 'x')}, {2, "HEADER"}}), "  Lese HEADER\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(walk(c.drawing).console, c.console) << c.purpose;
}

// The walk passes over the value lines of groups that the HEADER, table and
// BLOCKS groups reject without reading them: for every such group the
// handler must change nothing and end nothing.
TEST(Sections, GroupsPassedOverChangeNothing) {
    // Values that would have an effect if a handler read them: ends of sections and tables, a
    // header variable, a number and names. Each keeps its line end, which counts in the length of
    // the pair.
    const char* const values[] = {"ENDSEC\n",  "ENDTAB\n", "TABLE\n", "LAYER\n",
                                  "$EXTMIN\n", "12.5\n",   "*U\n"};
    // One set of tables serves every call below, so an entry added by any of them still shows in
    // the counts at the end.
    auto tables = std::make_unique<MappingTables>();
    resetTables(*tables);
    std::FILE* out = std::tmpfile();
    Console console{out, false};
    // The range runs past both ends of the usual group codes, so negative and very large codes are
    // tried too.
    for (int32_t code = -3; code < 1100; ++code) {
        for (const char* value : values) {
            GroupPair pair{code, value, std::strlen(value)};
            if (!kHeaderGroups.uses(kAllModes, code)) {
                DrawingExtents e = initialExtents(65500);
                // With a variable already pending, a number read by mistake would have a
                // coordinate to go to, and a lost pending state would show.
                e.pendingVariable = HeaderVariable::ExtMin;
                EXPECT_FALSE(handleHeaderValue(e, pair)) << code;
                EXPECT_EQ(e.pendingVariable, HeaderVariable::ExtMin) << code;
                EXPECT_EQ(e.headerX, 0.0) << code;
                EXPECT_EQ(e.headerY, 0.0) << code;
                EXPECT_FALSE(e.headerEnded) << code;
            }
            // The filters take the collector as well as the code, so both settings of collect are
            // tried, each with a fresh collector.
            for (bool collect : {false, true}) {
                SymbolCollector c;
                c.collect = collect;
                c.tables = tables.get();
                c.console = &console;
                // Inside a LAYER table a name or an ENDTAB would matter, so a handler that read
                // the value would change the state or the pending name.
                c.state = TableState::InTable;
                c.kind = TableKind::Layer;
                if (!tablesUseGroup(c, code)) {
                    EXPECT_FALSE(handleTablesValue(c, pair)) << code;
                    EXPECT_EQ(c.state, TableState::InTable) << code;
                    EXPECT_FALSE(c.pendingNamed) << code;
                }
                // The filter is asked again because its answer may depend on the kind of table. A
                // line type added here by mistake shows only in the final count.
                c.kind = TableKind::Ltype;
                if (!tablesUseGroup(c, code)) handleTablesValue(c, pair);
                if (!blocksUseGroup(c, code)) {
                    EXPECT_FALSE(handleBlocksValue(c, pair)) << code;
                }
            }
        }
    }
    EXPECT_EQ(tables->layerCount, 0u);
    EXPECT_EQ(tables->lineTypeCount, 0u);
    EXPECT_EQ(tables->blockCount, 0u);
    std::fclose(out);
}

}  // namespace
