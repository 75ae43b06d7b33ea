// The generated settings file, byte for byte.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "settings/settings_file.h"
#include "test_support.h"

namespace {

using namespace dxftzp;

std::string written(const MappingTables& t) {
    std::FILE* f = std::tmpfile();
    auto w = std::make_unique<TextWriter>();
    startWriting(*w, f);
    writeSettingsFile(*w, t, "PLAN", 0, kVersionLimits[0]);
    flushWriter(*w);
    std::rewind(f);
    std::string bytes;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, n);
    std::fclose(f);
    return bytes;
}

const char* const kHead =
    "* Installationsdatei Projekt: PLAN\n"
    "* Konvertierung von ACAD-DXF nach TZP(0)\n"
    "*\n"
    "* Layer werden als Ebenen \xFC" "bersetzt, Maximal: 99, E 000 wird nicht \xFC" "bertragen\n"
    "*\n";
const char* const kLineTypes =
    "*\n"
    "* LTYPES werden als Linienarten \xFC" "bersetzt, Maximal 99, L 000 wird nicht \xFC" "bertragen\n"
    "*\n";
const char* const kPoints =
    "*\n"
    "* alle POINTS werden als Punktart ### \xFC" "bersetzt, P 000 wird nicht \xFC" "bertragen\n"
    "*\n"
    "P 000\n"
    "*\n"
    "* BLOCKS werden als Punktarten \xFC" "bersetzt Maximal 99, B 000 wird nicht \xFC" "bertragen\n"
    "*\n";

TEST(SettingsWriter, ProposesNumbersForEveryName) {
    auto t = std::make_unique<MappingTables>();
    resetTables(*t);
    for (const char* n : {"0", "WAND", "FENSTER"}) {
        setEntryName(t->layerTable[t->layerCount].name, n);
        t->layerTable[t->layerCount].level = t->layerCount;
        ++t->layerCount;
    }
    setEntryName(t->lineTypeTable[t->lineTypeCount++].name, "CONTINUOUS");
    setEntryName(t->lineTypeTable[t->lineTypeCount++].name, "STRICH");
    setEntryName(t->blockTable[t->blockCount++].name, "TUER");
    std::string expected = std::string(kHead) +
                           "E 000 001 000 0\nE 001 001 001 WAND\nE 002 001 002 FENSTER\n" +
                           kLineTypes + "L 001 CONTINUOUS\nL 001 STRICH\n" + kPoints +
                           "B 000 TUER\n*\n";
    EXPECT_EQ(written(*t), testing_support::crlf(expected));
}

TEST(SettingsWriter, EmptyTablesGiveTheFixedLinesOnly) {
    auto t = std::make_unique<MappingTables>();
    resetTables(*t);
    EXPECT_EQ(written(*t),
              testing_support::crlf(std::string(kHead) + kLineTypes + kPoints + "*\n"));
}

// Tables holding these names (a layer, line type and block table alike).
std::unique_ptr<MappingTables> tablesOf(const std::vector<std::string>& layers,
                                        const std::vector<std::string>& lineTypes,
                                        const std::vector<std::string>& blocks) {
    auto t = std::make_unique<MappingTables>();
    resetTables(*t);
    for (const std::string& n : layers) setEntryName(t->layerTable[t->layerCount++].name, n);
    for (const std::string& n : lineTypes)
        setEntryName(t->lineTypeTable[t->lineTypeCount++].name, n);
    for (const std::string& n : blocks) setEntryName(t->blockTable[t->blockCount++].name, n);
    return t;
}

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
    const Case cases[] = {
        {"in the drawing's order", {"WAND"}, {"0", "WAND", "FENSTER", "DACH"},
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
        for (const std::string& n : c.added) expected.push_back(n.substr(0, kNameChars));
        EXPECT_EQ(layerNames(*added), expected) << c.purpose;
    }
}

TEST(SettingsUpdate, TheFileAsItStandsThenTheNewRecords) {
    auto added = tablesOf({"NEU", "DACH"}, {"PUNKT"}, {"TUER"});
    const std::string records = "*\n* Neu in der Zeichnung:\n*\nE 000 001 000 NEU\n"
                                "E 000 001 000 DACH\nL 000 PUNKT\nB 000 TUER\n";
    struct Case {
        const char* purpose;
        std::string earlier, start;
    };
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
        int ch;
        while ((ch = std::fgetc(f)) != EOF) bytes += static_cast<char>(ch);
        std::fclose(f);
        EXPECT_EQ(bytes, testing_support::crlf(c.start + records)) << c.purpose;
    }
}

}  // namespace
