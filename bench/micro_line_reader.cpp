// The line reader against the bare cost of finding the line ends of the same
// bytes (fread blocks and memchr, what `wc -l` does).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <string>

#include "io/line_reader.h"
#include "io/text_writer.h"

namespace {

// About 8 MB of group code / value lines shaped like a drawing's entities.
std::string drawingLines(bool crlf, std::size_t valueLength) {
    // The fixed seed gives the same bytes for the same arguments, so benchmarks that build their
    // own copy still read equal input.
    std::mt19937 rng(5);
    std::uniform_int_distribution<int> digit(0, 9);
    const char* eol = crlf ? "\r\n" : "\n";
    std::string text;
    const char* codes[] = {"  0", "  8", " 10", " 20", " 30", " 11", " 21", " 31"};
    // The size is tested only between rounds of eight pairs, so the text passes 8 MiB by less than
    // one round and ends with a whole pair.
    while (text.size() < (8u << 20)) {
        for (const char* code : codes) {
            text += code;
            text += eol;
            if (valueLength == 0) {
                // Two digits form the whole part with a zero between them: 7 and 3 give 703, 0 and
                // 4 give 4.
                text += std::to_string(digit(rng) * 100 + digit(rng));
                text += '.';
                // The limit is drawn anew at each test, so there are at least 3 and at most 12
                // decimals, with the shorter counts more frequent.
                for (int i = 0; i < 3 + digit(rng); ++i)
                    text += static_cast<char>('0' + digit(rng));
            } else {
                text.append(valueLength, 'v');
            }
            text += eol;
        }
    }
    return text;
}

std::FILE* fileWith(const std::string& bytes) {
    // tmpfile opens in binary mode, so CR LF stays as written, and the file vanishes when it is
    // closed.
    std::FILE* f = std::tmpfile();
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    // Writes the buffered bytes out now, before any timing starts.
    std::fflush(f);
    return f;
}

void readLines(benchmark::State& state, bool crlf, std::size_t valueLength) {
    const std::string bytes = drawingLines(crlf, valueLength);
    std::FILE* f = fileWith(bytes);
    auto reader = std::make_unique<dxftzp::TextReader>();
    std::size_t lines = 0;
    for (auto _ : state) {
        // The previous pass left the file at its end, so each pass rewinds it before the reader is
        // started again.
        std::rewind(f);
        dxftzp::startReading(*reader, f);
        while (dxftzp::readLine(*reader)) ++lines;
        benchmark::DoNotOptimize(lines);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
    std::fclose(f);
}

void BM_ReadLines_Lf(benchmark::State& s) {
    readLines(s, false, 0);
}
void BM_ReadLines_CrLf(benchmark::State& s) {
    readLines(s, true, 0);
}
void BM_ReadLines_LongValues(benchmark::State& s) {
    // Values of 600 characters leave few line ends per byte, which shows the cost of long lines.
    readLines(s, true, 600);
}

void BM_CountLineEnds(benchmark::State& state) {
    // The same arguments as in BM_ReadLines_CrLf, so the two byte rates compare directly.
    const std::string bytes = drawingLines(true, 0);
    std::FILE* f = fileWith(bytes);
    static char block[1 << 16];
    std::size_t lines = 0;
    for (auto _ : state) {
        std::rewind(f);
        std::size_t n;
        while ((n = std::fread(block, 1, sizeof block, f)) > 0) {
            const char* p = block;
            const char* end = block + n;
            // At the end of the block the length is 0 and memchr returns null. A line that spans
            // two blocks counts once, since only its line feed is counted.
            while ((p = static_cast<const char*>(std::memchr(p, '\n', end - p))) != nullptr) {
                ++lines;
                ++p;
            }
        }
        benchmark::DoNotOptimize(lines);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
    std::fclose(f);
}

// The writer: the encoded records go out a few bytes at a time.
void BM_WriteRecords(benchmark::State& state) {
    // The null device discards the bytes, so no disk is measured.
    std::FILE* f = std::fopen("/dev/null", "wb");
    auto writer = std::make_unique<dxftzp::TextWriter>();
    const char record[7] = {'2', '3', '4', '5', '6', '7', '8'};
    const std::size_t records = 1 << 20;
    for (auto _ : state) {
        dxftzp::startWriting(*writer, f);
        for (std::size_t k = 1; k <= records; ++k) {
            dxftzp::writeText(*writer, record, sizeof record);
            if (k % 30 == 0) dxftzp::writeChar(*writer, '\n');
        }
        // Flushing inside the timed loop charges the remaining buffered bytes to the pass that
        // wrote them.
        dxftzp::flushWriter(*writer);
    }
    // The line feeds are left out of the rate: 34952 beside 7340032 record bytes, under half a
    // percent.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * records * sizeof record));
    std::fclose(f);
}

BENCHMARK(BM_ReadLines_Lf);
BENCHMARK(BM_ReadLines_CrLf);
BENCHMARK(BM_ReadLines_LongValues);
BENCHMARK(BM_CountLineEnds);
BENCHMARK(BM_WriteRecords);

}  // namespace
