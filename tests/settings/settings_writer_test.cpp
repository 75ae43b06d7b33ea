// The generated settings file, byte for byte.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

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

}  // namespace
