// The encoded TZP file and the statistics, byte for byte.
#include "output/encoded_writer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "tzp/tzp_file.h"

#include "output_test_support.h"

namespace {

using namespace output_testing;

TEST(EncodedFile, HeaderRecordsAndEmptyModel) {
    Model m(0, 0, 0);
    Written w = write(m, 65.5f, false);
    EXPECT_EQ(w.file, bytes({0x1A, 0x0D, 0x0A, 0x3D, 0x0D, 0x0A, 0x14, 0x0D, 0x0A, 0x50, 0x4C,
                             0x41, 0x4E, 0x0D, 0x0A, 0x15, 0x0D, 0x0A, 0x38, 0x69, 0x32, 0x38,
                             0x69, 0x32, 0x32, 0x32, 0x73, 0x35, 0x4D, 0x64, 0x0D, 0x0A, 0x19,
                             0x0D, 0x0A, 0x16, 0x0D, 0x0A, 0x0D, 0x0A, 0x31, 0x0D, 0x0A}));
    EXPECT_EQ(w.console,
              "Schreibe TZP-Datei PLAN.TZP \n  Punkte: 0\n  Linien: 0\n  B\x94gen : 0\n"
              "Dateigr\x94\xE1"
              "e: 0kb");
}

TEST(EncodedFile, FrameOfTheScale) {
    const std::pair<float, std::string> cases[] = {
        {static_cast<float>(65500.0 / 102), bytes({0x32, 0x38, 0x5C, 0x33, 0x34, 0x7C})},
        {static_cast<float>(65500.0 / -99999999), bytes({0xEA, 0x7A, 0x91, 0x38, 0x68, 0x6B})},
    };
    for (const auto& c : cases) {
        Model m(0, 0, 0);
        EXPECT_EQ(write(m, c.first, false).file.substr(24, 6), c.second) << c.first;
    }
}

TEST(EncodedFile, RecordsLevelsAndLineBreaks) {
    Model m(2, 1, 1);
    m.addLayer("0", 1, 7);
    m.model->points[0].pointType = 3;
    m.model->points[1].y = 65501;  // beyond the grid: the difference wraps
    std::string file = write(m, 65.5f, false).file;
    std::string expected =
        bytes({0x19, 0x0D, 0x0A, 0x33, 0x39, 0x30, 0x0D, 0x0A, 0x16, 0x0D, 0x0A, 0x35,
               0x32, 0x32, 0x32, 0x38, 0x69, 0x32,                                      // point 0
               0x32, 0x32, 0x32, 0x33, 0xEA, 0x7A, 0x91,                                // point 1
               0x0D, 0x0A, 0x17, 0x0D, 0x0A, 0x33, 0x32, 0x32, 0x32, 0x32, 0x32, 0x33,  // line 0
               0x0D, 0x0A, 0x18, 0x0D, 0x0A, 0x32, 0x32, 0x32, 0x33, 0x32, 0x33, 0x46,  // arc -120
               0x0D, 0x0A, 0x31, 0x0D, 0x0A});
    EXPECT_EQ(file.substr(file.size() - expected.size()), expected);
}

TEST(EncodedFile, ThirtyRecordsToALine) {
    for (uint32_t n : {29u, 30u, 31u, 60u}) {
        Model m(n, n, 0);
        std::string file = write(m, 65.5f, false).file;
        std::size_t points = file.find(bytes({0x16, 0x0D, 0x0A})) + 3;
        std::size_t lines = file.find(bytes({0x17, 0x0D, 0x0A}));
        std::string section = file.substr(points, lines - points);
        // 7 bytes a record, a break after every 30th, and the tag's own leading break.
        std::size_t expected = 7 * n + 2 * (n / 30) + 2;
        EXPECT_EQ(section.size(), expected) << n;
        EXPECT_EQ(section.substr(section.size() - 2), "\r\n") << n;
        if (n % 30 == 0) {
            EXPECT_EQ(section.substr(section.size() - 4), "\r\n\r\n") << n;
        }
    }
}

TEST(EncodedFile, LengthAndEstimate) {
    Model m(1000, 1500, 100);
    for (const char* name : {"WAND1", "WAND2", "WAND3"}) m.addLayer(name, 1, 1);
    Written w = write(m, 65.5f, false);
    EXPECT_EQ(estimateFileSize(*m.tables, 1000, 1500, 100), 18331u);
    EXPECT_EQ(w.file.size(), 18452u);
    EXPECT_NE(w.console.find("  Punkte: 1000\n  Linien: 1400\n  B\x94gen : 100\nDateigr\x94\xE1"
                             "e: 17kb"),
              std::string::npos);
}

// Arcs on line records far down the file: the triple of the line index holds
// values below 2 560 000, but from 2 160 000 to 2 169 999 its first byte is
// 0x0A, a line break on the disk, which fails the writer; from 2 560 000 on it
// would wrap, and the writer says that it cannot hold the arc.
TEST(EncodedFile, ArcLineIndicesUpToWhatATripleHolds) {
    struct Case {
        std::vector<uint32_t> arcLines;
        bool failed, arcsStored;
    } const cases[] = {
        {{2159999, 2559999}, false, true},  // the first bytes 0x09 and 0x31: read back whole
        {{2160000}, true, true},
        {{2560000}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arcLines.back());
        Model m(2, c.arcLines.back() + 1, 0);
        for (uint32_t line : c.arcLines) appendArcRecord(*m.model, ArcRecord{line, 7});
        std::FILE* out = std::tmpfile();
        Console console{nullptr, false};
        auto w = std::make_unique<TextWriter>();
        startWriting(*w, out);
        OutputInput in{"PLAN", Mapping{-1, -1, 65.5f}, m.tables.get(), m.model.get()};
        EXPECT_EQ(writeOutputFile(*w, in, false, console), c.arcsStored);
        flushWriter(*w);
        EXPECT_EQ(w->failed, c.failed);
        if (!c.failed && c.arcsStored) {
            std::string file(static_cast<std::size_t>(std::ftell(out)), '\0');
            std::rewind(out);
            ASSERT_EQ(std::fread(&file[0], 1, file.size(), out), file.size());
            tzp::Drawing d;
            tzp::ReadError error;
            ASSERT_TRUE(tzp::decodeTzp(file, d, error)) << error.offset << ": " << error.reason;
            ASSERT_EQ(d.arcs.size(), c.arcLines.size());
            for (std::size_t k = 0; k < d.arcs.size(); ++k) EXPECT_EQ(d.arcs[k].line, c.arcLines[k]);
        }
        std::fclose(out);
    }
}

}  // namespace
