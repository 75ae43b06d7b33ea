// The generated settings file, byte for byte.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "settings/settings_file.h"
#include "test_support.h"

namespace {

using namespace dxftzp;

// Returns what the writer puts out for these tables as raw bytes. A stream from std::tmpfile is
// open in binary update mode, so the CR LF pairs reach the comparison unchanged.
std::string written(const MappingTables& t) {
    std::FILE* f = std::tmpfile();
    auto w = std::make_unique<TextWriter>();
    startWriting(*w, f);
    writeSettingsFile(*w, t, "PLAN", 0, kVersionLimits[0]);
    // The flush has to come before the rewind: what the writer still holds would otherwise be
    // missing from the bytes read back.
    flushWriter(*w);
    std::rewind(f);
    std::string bytes;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, n);
    std::fclose(f);
    return bytes;
}

// The literals break after \xFC because a hex escape takes every hex digit that follows it. The
// "be" of the next word would be read as part of the escape.
const char* const kHead =
    "* Installationsdatei Projekt: PLAN\n"
    "* Konvertierung von ACAD-DXF nach TZP(0)\n"
    "*\n"
    "* Layer werden als Ebenen \xFC"
    "bersetzt, Maximal: 99, E 000 wird nicht \xFC"
    "bertragen\n"
    "*\n";
const char* const kLineTypes =
    "*\n"
    "* LTYPES werden als Linienarten \xFC"
    "bersetzt, Maximal 99, L 000 wird nicht \xFC"
    "bertragen\n"
    "*\n";
// The record "P 000" belongs to the fixed text, since it stands even with empty tables. The "*"
// line that ends the file is not in here, so each test adds it after its block records.
const char* const kPoints =
    "*\n"
    "* alle POINTS werden als Punktart ### \xFC"
    "bersetzt, P 000 wird nicht \xFC"
    "bertragen\n"
    "*\n"
    "P 000\n"
    "*\n"
    "* BLOCKS werden als Punktarten \xFC"
    "bersetzt Maximal 99, B 000 wird nicht \xFC"
    "bertragen\n"
    "*\n";

TEST(SettingsWriter, ProposesNumbersForEveryName) {
    auto t = std::make_unique<MappingTables>();
    resetTables(*t);
    for (const char* n : {"0", "WAND", "FENSTER"}) {
        setEntryName(t->layerTable[t->layerCount].name, n);
        // The count still holds the index of this entry, so the level equals the position: WAND is
        // second and gets 1. Raising the count earlier would shift name and level apart.
        t->layerTable[t->layerCount].level = t->layerCount;
        ++t->layerCount;
    }
    setEntryName(t->lineTypeTable[t->lineTypeCount++].name, "CONTINUOUS");
    setEntryName(t->lineTypeTable[t->lineTypeCount++].name, "STRICH");
    setEntryName(t->blockTable[t->blockCount++].name, "TUER");
    // The first and third numbers of an E record follow the level, so FENSTER at position 2 gives
    // "E 002 001 002". Both line types are proposed with the same number 001, and the block with
    // 000.
    std::string expected =
        std::string(kHead) + "E 000 001 000 0\nE 001 001 001 WAND\nE 002 001 002 FENSTER\n" +
        kLineTypes + "L 001 CONTINUOUS\nL 001 STRICH\n" + kPoints + "B 000 TUER\n*\n";
    EXPECT_EQ(written(*t), testing_support::crlf(expected));
}

// Beyond the highest level (99) a layer is proposed as not transferred: the
// level of its position would make the next run refuse the file.
TEST(SettingsWriter, LayersBeyondTheHighestLevelAreProposedAsNotTransferred) {
    auto t = std::make_unique<MappingTables>();
    resetTables(*t);
    // Names L0 to L101 with levels 0 to 101 cover both sides of the limit: L99 is the last to keep
    // its level, L100 and L101 lie beyond it.
    for (uint32_t i = 0; i < 102; ++i) {
        setEntryName(t->layerTable[i].name, "L" + std::to_string(i));
        t->layerTable[i].level = i;
    }
    t->layerCount = 102;
    std::string file = written(*t);
    // The flag tells whether the line must be in the file. The last row is the negative check,
    // that L100 does not appear with its position as its level. The CR LF in each text fixes where
    // the name ends.
    const std::pair<const char*, bool> lines[] = {
        {"E 001 001 001 L1\r\n", true},    {"E 099 001 099 L99\r\n", true},
        {"E 000 001 000 L100\r\n", true},  {"E 000 001 000 L101\r\n", true},
        {"E 100 001 100 L100\r\n", false},
    };
    for (const auto& l : lines)
        EXPECT_EQ(file.find(l.first) != std::string::npos, l.second) << l.first;

    // The next run reads the file without a message, every layer in its entry.
    std::FILE* f = testing_support::streamOf(file);
    auto reader = std::make_unique<TextReader>();
    startReading(*reader, f);
    auto back = std::make_unique<MappingTables>();
    resetTables(*back);
    Console console{std::tmpfile(), false};
    EXPECT_NO_THROW(readSettingsFile(*reader, *back, kVersionLimits[0], 0, console));
    EXPECT_EQ(back->layerCount, 102u);
    // In the first tables this layer had level 101. It was written as "E 000", so it comes back
    // with level 0, yet it still counts among the 102 entries.
    EXPECT_EQ(back->layerTable[101].level, 0u);
    std::fclose(console.out);
    std::fclose(f);
}

TEST(SettingsWriter, EmptyTablesGiveTheFixedLinesOnly) {
    auto t = std::make_unique<MappingTables>();
    resetTables(*t);
    // Without records the three fixed parts follow each other directly, and the closing "*" line
    // still comes.
    EXPECT_EQ(written(*t),
              testing_support::crlf(std::string(kHead) + kLineTypes + kPoints + "*\n"));
}

// Tables holding these names (a layer, line type and block table alike).
std::unique_ptr<MappingTables> tablesOf(const std::vector<std::string>& layers,
                                        const std::vector<std::string>& lineTypes,
                                        const std::vector<std::string>& blocks) {
    auto t = std::make_unique<MappingTables>();
    resetTables(*t);
    // Sets only names and the count; the level stays as resetTables left it. The index is the
    // count before the increment, so the entries keep the order of the list.
    for (const std::string& n : layers) setEntryName(t->layerTable[t->layerCount++].name, n);
    for (const std::string& n : lineTypes)
        setEntryName(t->lineTypeTable[t->lineTypeCount++].name, n);
    for (const std::string& n : blocks) setEntryName(t->blockTable[t->blockCount++].name, n);
    return t;
}

// Gives the names in table order, so comparing the vectors checks the order of the added names
// too.
std::vector<std::string> layerNames(const MappingTables& t) {
    std::vector<std::string> names;
    for (uint32_t i = 0; i < t.layerCount; ++i) names.emplace_back(t.layerTable[i].name);
    return names;
}

TEST(SettingsUpdate, NewNamesAreThoseTheLookupsDoNotFind) {
    const std::string long40(40, 'Q');
    struct Case {
        const char* purpose;
        std::vector<std::string> settings, drawing, added;
    };
    // The comparison runs in one direction: the drawing's WAND is found in the entry WANDFLIESE,
    // but WANDE is not found in the entry WAND. In the case of 40 letters Q the extra X lies
    // behind the compared part, so nothing is new.
    const Case cases[] = {
        {"in the drawing's order",
         {"WAND"},
         {"0", "WAND", "FENSTER", "DACH"},
         {"0", "FENSTER", "DACH"}},
        {"none when every name is found", {"0", "WAND"}, {"WAND", "0"}, {}},
        {"a drawing name that begins an entry's name is found", {"WANDFLIESE"}, {"WAND"}, {}},
        {"a longer drawing name is not", {"WAND"}, {"WANDE"}, {"WANDE"}},
        {"exact in case", {"wand"}, {"WAND"}, {"WAND"}},
        {"31 characters compared", {long40}, {long40 + "X"}, {}},
        {"each once", {}, {"A", "B", "A"}, {"A", "B"}},
        {"an empty name names nothing", {}, {"", "A"}, {"A"}},
    };
    Console console;
    for (const Case& c : cases) {
        auto settings = tablesOf(c.settings, {}, {});
        auto drawing = tablesOf(c.drawing, {}, {});
        auto added = tablesOf({}, {}, {});
        collectNewNames(*settings, *drawing, *added, console);
        std::vector<std::string> expected;
        // The expected names are cut to the length a table entry keeps, so a case may list a
        // longer name in full.
        for (const std::string& n : c.added) expected.push_back(n.substr(0, kNameChars));
        EXPECT_EQ(layerNames(*added), expected) << c.purpose;
    }
}

TEST(SettingsUpdate, TheFileAsItStandsThenTheNewRecords) {
    auto added = tablesOf({"NEU", "DACH"}, {"PUNKT"}, {"TUER"});
    // Every new record is proposed with number 000, line types included, whereas a newly generated
    // file proposes 001 for them.
    const std::string records =
        "*\n* Neu in der Zeichnung:\n*\nE 000 001 000 NEU\n"
        "E 000 001 000 DACH\nL 000 PUNKT\nB 000 TUER\n";
    struct Case {
        const char* purpose;
        std::string earlier, start;
    };
    // The earlier text goes in with LF alone, while the expected bytes pass through crlf, so the
    // cases also require that the old lines come out with CR LF. An empty earlier text must not
    // produce an empty first line.
    const Case cases[] = {
        {"an empty file", "", ""},
        {"a last line without line end gets one", "E 1 1 1 WAND", "E 1 1 1 WAND\n"},
        {"with one", "* x\nE 1 1 1 WAND\n", "* x\nE 1 1 1 WAND\n"},
    };
    for (const Case& c : cases) {
        std::FILE* f = std::tmpfile();
        auto w = std::make_unique<TextWriter>();
        startWriting(*w, f);
        writeSettingsUpdate(*w, c.earlier, *added);
        flushWriter(*w);
        std::rewind(f);
        std::string bytes;
        // An int keeps EOF apart from the byte 0xFF; stored in a char, the two could be confused
        // and the loop could end early.
        int ch;
        while ((ch = std::fgetc(f)) != EOF) bytes += static_cast<char>(ch);
        std::fclose(f);
        EXPECT_EQ(bytes, testing_support::crlf(c.start + records)) << c.purpose;
    }
}

}  // namespace
