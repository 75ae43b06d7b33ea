// The text-mode writer: line ends become CR LF, a full disk is reported.
#include "io/text_writer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

namespace {

TEST(TextWriter, LineEndsBecomeCrLf) {
    std::FILE* f = std::tmpfile();
    auto writer = std::make_unique<dxftzp::TextWriter>();
    dxftzp::startWriting(*writer, f);
    // Only the \n is expanded: the \r already before it passes through unchanged, so "\r\n" comes
    // out as "\r\r\n", and the 0x1A does not end the text.
    dxftzp::writeText(*writer, "A\nB\x1A\r\n");
    dxftzp::writeFormatted(*writer, "%03u\n", 7u);
    ASSERT_TRUE(dxftzp::flushWriter(*writer));
    std::rewind(f);
    char buffer[64];
    std::size_t n = std::fread(buffer, 1, sizeof buffer, f);
    std::fclose(f);
    EXPECT_EQ(std::string(buffer, n), std::string("A\r\nB\x1A\r\r\n007\r\n"));
}

TEST(TextWriter, FullDiskIsReported) {
    std::FILE* f = std::tmpfile();
    auto writer = std::make_unique<dxftzp::TextWriter>();
    dxftzp::startWriting(*writer, f);
    // One byte less than the four of "ABCD", which has no line end to lengthen it; the flush
    // returns the failure.
    writer->budget = 3;
    dxftzp::writeText(*writer, "ABCD");
    EXPECT_FALSE(dxftzp::flushWriter(*writer));
    std::fclose(f);
}

}  // namespace
