// The binary form as group pairs: the value lines of each type, the two
// widths of group codes, and against a plain decoder of the whole file on
// large drawings whose pairs lie anywhere in the 64 KB blocks; damaged
// drawings end their pairs at the pair that is damaged, with its offset, and
// never read beyond their bytes.
#include "dxf/binary_groups.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "dxf/binary_drawing.h"
#include "dxf/read_pair.h"
#include "test_support.h"

namespace {

using namespace dxftzp;
using testing_support::BinaryDrawing;
using testing_support::Pair;

// What one reading gave: the pairs handed out, then the fault fields of the group reader as they
// stood after the last pair.
struct Read {
    std::vector<Pair> pairs;
    BinaryFault fault;
    uint64_t offset;
    uint32_t code;
};

using Wanted = std::function<bool(int32_t)>;

bool every(int32_t) {
    return true;
}

// Reads the bytes with `reader`, which may hold the block of an earlier
// reading: a read beyond the bytes of this file would meet that one's.
Read readWith(TextReader& reader, const std::string& bytes, const Wanted& wanted = every) {
    // The order is startReading, startsBinaryForm, startBinaryGroups, then nextPair until it
    // returns false. That return means the end of the file as well as damage; groups.fault tells
    // them apart.
    std::FILE* f = testing_support::streamOf(bytes);
    startReading(reader, f);
    Read result{};
    // An EXPECT, not an ASSERT, because an ASSERT can only stand in a function that returns void.
    EXPECT_TRUE(startsBinaryForm(reader));
    auto texts = std::make_unique<DoubleTexts>();
    BinaryGroupReader groups = startBinaryGroups(reader, *texts);
    GroupPair pair;
    while (nextPair(groups, wanted, pair)) {
        // The value is taken by pointer and length and copied before the next call to nextPair.
        std::string value(pair.valueLine, pair.length);
        EXPECT_EQ(value.back(), '\n') << pair.code;
        result.pairs.push_back({pair.code, value});
    }
    finishBinaryGroups(groups);
    std::fclose(f);
    result.fault = groups.fault;
    result.offset = groups.faultOffset;
    result.code = groups.faultCode;
    return result;
}

// Reads with a fresh reader, for tests that don't depend on what an earlier reading left in the
// block.
Read readBinary(const std::string& bytes, const Wanted& wanted = every) {
    auto reader = std::make_unique<TextReader>();
    return readWith(*reader, bytes, wanted);
}

// The plain decoder: the whole file at once, pair by pair.  Where it stops
// it names the fault and the pair's first byte.
struct Plain {
    // starts has one entry more than pairs: pair i covers the bytes from starts[i] up to starts[i
    // + 1], which the cut test uses to find the pairs that lie whole before a cut.
    std::vector<Pair> pairs;
    std::vector<std::size_t>
        starts;  // where each pair begins; the last entry: where reading stopped
    BinaryFault fault = BinaryFault::None;
};

// The order matters: the text first ends at an LF or 0x1A, then is cut to kMaxLineChars, and only
// then gets its LF, which doesn't count towards the limit. With neither byte present,
// find_first_of gives npos and substr takes the whole string.
std::string stringLine(const std::string& s) {
    std::string line = s.substr(0, s.find_first_of(std::string("\n\x1A", 2)));
    if (line.size() > kMaxLineChars) line.resize(kMaxLineChars);
    return line + "\n";
}

// Goes from pair to pair: reads the code, takes the value's length from its type, and moves on to
// the byte after it. An end exactly between two pairs is no fault; a pair that needs more bytes
// than are left breaks out of the loop to CutOff.
Plain plainDecode(const std::string& b) {
    Plain out;
    // The sentinel takes bytes 0 to 21, so the first code begins at byte 22. For a first pair 0
    // SECTION, byte 23 is the zero high byte of a two-byte code, or the S after a one-byte code.
    bool wide = b.size() > 23 && b[23] == '\0';
    std::size_t at = kSentinelBytes;
    // Through unsigned char, since a plain char may be signed and turn a byte such as 255 into -1.
    auto byte = [&b](std::size_t i) { return static_cast<unsigned char>(b[i]); };
    for (;;) {
        // Noted before any check, so that on every way out the last entry is the pair where
        // reading stopped.
        out.starts.push_back(at);
        if (at == b.size()) return out;
        // In the one-byte form 255 announces a two-byte code: 1071 is stored as FF 2F 04, which
        // reads as 47 + 256 * 4.
        std::size_t codeBytes = wide ? 2 : (byte(at) == 255 ? 3 : 1);
        // The checks compare with the bytes left, b.size() - at, which can't wrap around because
        // at never passes the end.
        if (b.size() - at < codeBytes) break;
        uint32_t code = wide ? byte(at) + 256u * byte(at + 1)
                             : (codeBytes == 3 ? byte(at + 1) + 256u * byte(at + 2) : byte(at));
        std::size_t v = at + codeBytes;
        ValueType type = valueTypeOf(code);
        std::string value;
        std::size_t next;
        // Without a type the length of the value isn't known, so no later pair can be found.
        // Returns here because the end of the function would name the fault CutOff.
        if (type == ValueType::Unknown) {
            out.fault = BinaryFault::UnknownCode;
            return out;
        } else if (type == ValueType::String) {
            // The search runs over the whole rest of the file, so a string that has lost its NUL
            // takes in the bytes of later pairs up to the next NUL, and is cut off only if there
            // is none.
            std::size_t nul = b.find('\0', v);
            if (nul == std::string::npos) break;
            value = stringLine(b.substr(v, nul - v));
            next = nul + 1;
        } else if (type == ValueType::Chunk) {
            // The first test guards the second: with v at the end there is no length byte to read,
            // and b.size() - v - 1 would wrap around to a huge number.
            if (v >= b.size() || b.size() - v - 1 < byte(v)) break;
            static const char digits[] = "0123456789ABCDEF";
            // Two digits per byte, so half of kMaxLineChars is the most that fits: of a chunk of
            // 200 bytes, 127 give 254 digits. The rest is dropped from the line, but next still
            // skips all 200.
            for (std::size_t i = 0; i < byte(v) && i < kMaxLineChars / 2; ++i) {
                value += digits[byte(v + 1 + i) >> 4];
                value += digits[byte(v + 1 + i) & 15];
            }
            value += '\n';
            next = v + 1 + byte(v);
        } else {
            // The other types have a fixed size, looked up by the type's number.
            std::size_t n = kFixedBytes[static_cast<unsigned>(type)];
            if (b.size() - v < n) break;
            char line[kMaxLineChars + 2];
            const auto* bytes = reinterpret_cast<const unsigned char*>(b.data() + v);
            if (type == ValueType::Double) {  // std::to_chars itself, not its fast path
                uint64_t bits = littleEndian(bytes, 8);
                double d;
                std::memcpy(&d, &bits, sizeof d);
                value.assign(line, std::to_chars(line, line + sizeof line, d).ptr);
                value += '\n';
            } else {
                static DoubleTexts texts;
                // The text from fixedValueText already ends in its LF, so only the branch for
                // doubles adds one.
                value.assign(line, fixedValueText(type, bytes, line, texts));
            }
            next = v + n;
        }
        out.pairs.push_back({static_cast<int32_t>(code), value});
        at = next;
    }
    // Reached by the breaks alone, each of them a pair that runs past the end of the file.
    out.fault = BinaryFault::CutOff;
    return out;
}

TEST(BinaryGroups, ValueLinesOfEveryType) {
    // Codes from 255 up, such as 290, 310 and 1010, take the three-byte form when wide is false;
    // the value lines must come out the same.
    for (bool wide : {true, false}) {
        BinaryDrawing d;
        d.wide = wide;
        d.text(0, "SECTION").text(2, "ENTITIES").text(0, "LINE").text(8, "Wand Süd");
        // Doubles get the shortest text that reads back as the same value: 45.0 loses its point,
        // 1e20 is shorter with an exponent, and negative zero keeps its sign.
        d.real(10, 45.0).real(20, 0.1).real(30, -0.0).real(40, 1e20).real(50, 1.0 / 3);
        d.real(1010, 123456.789).real(11, std::nan("")).real(21, -HUGE_VAL);
        // The two-byte and four-byte integers are signed: -1 is stored as FF FF and must come back
        // as -1. The smallest int is written as a difference because 2147483648 doesn't fit an
        // int.
        d.integer(62, -1, 2).integer(70, 32767, 2).integer(90, -2147483647 - 1, 4);
        // A one-byte value is unsigned, so 255 stays 255 and doesn't become -1.
        d.integer(160, int64_t{1} << 40, 8).integer(290, 1, 1).integer(291, 255, 1);
        d.integer(1071, 7, 4).integer(1070, -3, 2).integer(420, 0xFFFFFF, 4);
        // The bytes 0x1A and 0x0A, which would end a string's line, are plain data in a chunk and
        // become the digits 1A and 0A. An empty chunk gives a line of only the LF.
        d.chunk(310, std::string("\x00\x1A\xFF\x0A", 4)).chunk(1004, "");
        d.text(1000, "").text(999, "comment").text(0, "ENDSEC");
        const std::vector<Pair> expected = {
            {0, "SECTION\n"},
            {2, "ENTITIES\n"},
            {0, "LINE\n"},
            {8, "Wand Süd\n"},
            {10, "45\n"},
            {20, "0.1\n"},
            {30, "-0\n"},
            {40, "1e+20\n"},
            {50, "0.3333333333333333\n"},
            {1010, "123456.789\n"},
            {11, "nan\n"},
            {21, "-inf\n"},
            {62, "-1\n"},
            {70, "32767\n"},
            {90, "-2147483648\n"},
            {160, "1099511627776\n"},
            {290, "1\n"},
            {291, "255\n"},
            {1071, "7\n"},
            {1070, "-3\n"},
            {420, "16777215\n"},
            {310, "001AFF0A\n"},
            {1004, "\n"},
            {1000, "\n"},
            {999, "comment\n"},
            {0, "ENDSEC\n"},
        };
        Read got = readBinary(d.bytes);
        EXPECT_EQ(got.pairs, expected) << (wide ? "two-byte codes" : "one-byte codes");
        EXPECT_EQ(got.fault, BinaryFault::None) << wide;
    }
}

// The short decimals against std::to_chars itself: wherever the fast path
// gives a text, it is the same text; and it gives one for the short decimals
// that drawings are made of.
TEST(BinaryGroups, ShortDecimalsAreTheTextOfToChars) {
    std::mt19937_64 random(250);
    // Values at the edges: both zeros, whole numbers and powers of ten, 0.2 + 0.1, which needs 17
    // digits, 2 to the power 52, and 5e-324, the smallest double above zero.
    std::vector<double> values = {0.0,
                                  -0.0,
                                  1.0,
                                  -1.0,
                                  0.1,
                                  0.2 + 0.1,
                                  100000.0,
                                  1e5 + 1,
                                  1e15,
                                  1e-10,
                                  1e-11,
                                  123.005,
                                  0.30000000000000004,
                                  1e20,
                                  2.5e-5,
                                  4503599627370496.0,
                                  1125899906842623.5,
                                  9007199254740993.0,
                                  5e-324,
                                  0.5,
                                  1.0 / 3,
                                  65500.0};
    std::size_t shortOnes = 0, taken = 0;
    for (int i = 0; i < 200000; ++i) {
        int k = static_cast<int>(random() % 13);
        // The remainder is taken first, then shifted right by 0 to 49 bits, so that short numbers
        // turn up often; without the shift nearly all would be close to full length. Digits of
        // 12345 with k = 2 give 123.45.
        uint64_t digits = random() % 10000000000000000ULL >> (random() % 50);
        double v = static_cast<double>(digits) / std::pow(10.0, k);
        if (random() % 2) v = -v;
        values.push_back(v);
        ++shortOnes;
        // Any 64 bits as a double: mostly extreme exponents, with NaNs and infinities possible.
        // These aren't counted in shortOnes, as the fast path may well decline them.
        uint64_t bits = random();
        double any;
        std::memcpy(&any, &bits, sizeof any);
        values.push_back(any);
    }
    for (double v : values) {
        // 32 characters are enough, as the shortest text of a double has at most 24.
        char expected[32], got[40];
        std::to_chars_result r = std::to_chars(expected, expected + sizeof expected, v);
        std::size_t length = 0;
        // false isn't an error: the fast path gives no text for this value, and there is nothing
        // to compare.
        if (!shortDecimalText(v, got, length)) continue;
        ++taken;
        ASSERT_EQ(std::string(got, length), std::string(expected, r.ptr))
            << "bits of the value: " << std::hex << [v] {
                   uint64_t b;
                   std::memcpy(&b, &v, sizeof b);
                   return b;
               }();
    }
    // Without this the test would also pass if the fast path declined every value. At least 100001
    // texts are asked for, against 200000 short decimals.
    EXPECT_GT(taken, shortOnes / 2);
}

TEST(BinaryGroups, StringsReadAsTextLinesAre) {
    const std::string longName(300, 'N');
    // The literal with 0x1A is in two parts because a hex escape takes in every hex digit that
    // follows, and the a and f of "after" are such digits.
    const struct {
        const char* name;
        std::string value, line;
    } cases[] = {
        {"plain", "Layer", "Layer\n"},
        {"a CR stays", "A\rB\r", "A\rB\r\n"},
        {"an LF ends the line", "first\nsecond", "first\n"},
        {"0x1A ends the line",
         "before\x1A"
         "after",
         "before\n"},
        {"kMaxLineChars kept", longName, longName.substr(0, kMaxLineChars) + "\n"},
        {"exactly kMaxLineChars", longName.substr(0, kMaxLineChars),
         longName.substr(0, kMaxLineChars) + "\n"},
        {"one more", longName.substr(0, kMaxLineChars + 1),
         longName.substr(0, kMaxLineChars) + "\n"},
    };
    for (const auto& c : cases) {
        BinaryDrawing d;
        // The EOF pair behind the string shows that a line cut short doesn't lose the place in the
        // file: reading goes on after the string's NUL. Here 0x1A ends only the value, while in a
        // text drawing it ends the file.
        d.text(0, "SECTION").text(8, c.value).text(0, "EOF");
        Read got = readBinary(d.bytes);
        const std::vector<Pair> expected = {{0, "SECTION\n"}, {8, c.line}, {0, "EOF\n"}};
        EXPECT_EQ(got.pairs, expected) << c.name;
        EXPECT_EQ(got.fault, BinaryFault::None) << c.name;
    }
}

TEST(BinaryGroups, TheFirstPairTellsTheWidthOfCodes) {
    BinaryDrawing wide, narrow;
    narrow.wide = false;
    // The second code, 1000, lies above 254, so the narrow drawing also has to read a code
    // announced by 255.
    for (BinaryDrawing* d : {&wide, &narrow}) d->text(0, "SECTION").text(1000, "x").real(10, 2);
    // Bytes 22 to 24 are the two-byte code 0 and the S of SECTION; in the narrow drawing the S
    // comes one byte earlier.
    EXPECT_EQ(wide.bytes.substr(22, 3), std::string("\0\0S", 3));
    EXPECT_EQ(narrow.bytes.substr(22, 2), std::string("\0S", 2));
    const std::vector<Pair> expected = {{0, "SECTION\n"}, {1000, "x\n"}, {10, "2\n"}};
    EXPECT_EQ(readBinary(wide.bytes).pairs, expected);
    EXPECT_EQ(readBinary(narrow.bytes).pairs, expected);
}

TEST(BinaryGroups, OnlyTheSentinelStartsTheBinaryForm) {
    const std::string sentinel(kBinarySentinel, kSentinelBytes);
    const struct {
        const char* name;
        std::string bytes;
        bool binary;
    } cases[] = {
        {"sentinel alone", sentinel, true},
        {"sentinel and pairs", sentinel + std::string("\0\0SECTION\0", 10), true},
        {"text drawing", "  0\nSECTION\n", false},
        {"sentinel without its NUL", sentinel.substr(0, 21), false},
        {"empty file", "", false},
        {"sentinel one byte off", "x" + sentinel, false},
    };
    for (const auto& c : cases) {
        std::FILE* f = testing_support::streamOf(c.bytes);
        auto reader = std::make_unique<TextReader>();
        startReading(*reader, f);
        EXPECT_EQ(startsBinaryForm(*reader), c.binary) << c.name;
        // The text reader reads on from the first block.
        if (!c.binary && !c.bytes.empty()) {
            // Looking for the sentinel must not use up any bytes: the first line has to come out
            // from its first byte on. The empty file is left out above, since it has no line to
            // read.
            ASSERT_TRUE(readLine(*reader)) << c.name;
            std::string first = c.bytes.substr(0, c.bytes.find('\n'));
            if (first.back() == '\r') first.pop_back();
            EXPECT_EQ(currentLine(*reader), first + "\n") << c.name;
        }
        std::fclose(f);
    }
}

// A large drawing of every type of value, strings of every length up to
// beyond kMaxLineChars, codes of both widths.
std::string randomBinary(std::mt19937& random, bool wide) {
    BinaryDrawing d;
    d.wide = wide;
    // The first pair has code 0 and a string that isn't empty, so that byte 23 tells the width of
    // the codes.
    d.text(0, "SECTION");
    std::uniform_int_distribution<int> pick(0, 999);
    const uint32_t codes[] = {0,   8,   10,  20,  40,   62,   70,   90,   100,
                              160, 290, 310, 330, 1000, 1004, 1010, 1070, 1071};
    // More than six blocks of 64 KB, so that pairs of many kinds meet a block boundary.
    while (d.bytes.size() < 400000) {
        uint32_t code = codes[pick(random) % (sizeof codes / sizeof codes[0])];
        switch (valueTypeOf(code)) {
            case ValueType::String: {
                int k = pick(random);
                // 95 in 100 strings have 0 to 11 characters; the others have 240 to 279, on both
                // sides of kMaxLineChars.
                std::size_t n = k < 950 ? static_cast<std::size_t>(k % 12)
                                        : static_cast<std::size_t>(240 + k % 40);
                std::string s(n, static_cast<char>('A' + k % 26));
                // Now and then an LF or 0x1A inside a string, which must shorten the line but not
                // the pair. The test on n keeps the index within the string.
                if (k % 97 == 0 && n > 2) s[1] = '\n';
                if (k % 89 == 0 && n > 2) s[n - 1] = '\x1A';
                d.text(code, s);
                break;
            }
            case ValueType::Chunk:
                // Covers the whole range of the length byte, 0 to 255; from 128 bytes on, the line
                // of digits is cut.
                d.chunk(code, std::string(static_cast<std::size_t>(pick(random) % 256), '\xAB'));
                break;
            case ValueType::Double:
                d.real(code, (pick(random) - 500) * 0.37);
                break;
            default:
                // Only the low bytes are stored: in a one-byte value -1 becomes 255 and 300
                // becomes 44. The expected text comes from decoding the bytes, not from the number
                // chosen here.
                d.integer(code, pick(random) - 500,
                          kFixedBytes[static_cast<unsigned>(valueTypeOf(code))]);
        }
    }
    return d.bytes;
}

TEST(BinaryGroups, LargeDrawingsReadAsThePlainDecoder) {
    // With a filter the reader passes over pairs without handing them out, and must still land on
    // the first byte of the next one; a wrong step would show in the pairs that follow.
    const std::pair<const char*, Wanted> filters[] = {
        {"every pair", every},
        {"no pair", [](int32_t) { return false; }},
        {"codes 0, 8 and 10", [](int32_t c) { return c == 0 || c == 8 || c == 10; }},
    };
    std::mt19937 random(20261225);
    for (int drawing = 0; drawing < 4; ++drawing) {
        bool wide = drawing % 2 == 0;
        std::string bytes = randomBinary(random, wide);
        Plain plain = plainDecode(bytes);
        // A fault here would mean that the expected pairs stop early and the comparison covers
        // only part of the drawing.
        ASSERT_EQ(plain.fault, BinaryFault::None);
        for (const auto& filter : filters) {
            std::vector<Pair> expected;
            for (const Pair& p : plain.pairs)
                if (filter.second(p.code)) expected.push_back(p);
            Read got = readBinary(bytes, filter.second);
            // Checked first, as the loop below uses the same index for both lists. Comparing pair
            // by pair names the first that differs instead of printing both lists.
            ASSERT_EQ(got.pairs.size(), expected.size()) << filter.first << ", drawing " << drawing;
            for (std::size_t i = 0; i < expected.size(); ++i)
                ASSERT_EQ(got.pairs[i], expected[i])
                    << filter.first << ", drawing " << drawing << ", pair " << i;
            EXPECT_EQ(got.fault, BinaryFault::None) << filter.first;
        }
    }
}

// A small drawing cut at every offset: the pairs that lie whole before the
// cut, then a fault at the pair it cuts (none when it cuts between pairs).
// The same reader read the whole drawing first, so its block holds the rest
// of the drawing beyond each cut: a read past the cut would find a pair there.
TEST(BinaryGroups, ACutAtEveryOffsetEndsAtThePairItCuts) {
    for (bool wide : {true, false}) {
        BinaryDrawing d;
        d.wide = wide;
        d.text(0, "SECTION").text(2, "ENTITIES").text(0, "LINE").text(8, "Wand");
        d.real(10, 1.5).real(20, -2.25).integer(62, 3, 2).integer(90, 77, 4);
        d.integer(160, 5, 8).integer(290, 1, 1).chunk(310, "\x01\x02\x03");
        d.text(1000, "xdata").real(1010, 9).integer(1071, 8, 4).text(0, "ENDSEC");
        d.text(0, "EOF");
        auto reader = std::make_unique<TextReader>();
        Plain whole = plainDecode(d.bytes);
        // Also fills the reader's block with the whole drawing, on which the shorter readings
        // below rely.
        ASSERT_EQ(readWith(*reader, d.bytes).pairs, whole.pairs);
        // Starts right after the sentinel, because readWith expects it whole, and ends with the
        // uncut drawing.
        for (std::size_t cut = kSentinelBytes; cut <= d.bytes.size(); ++cut) {
            Read got = readWith(*reader, d.bytes.substr(0, cut));
            std::size_t wholePairs = 0;
            // A pair counts when it ends at or before the cut. With two-byte codes the first pair
            // takes bytes 22 to 31: a cut at 31 leaves no pair and a fault at offset 22, a cut at
            // 32 leaves one pair and no fault.
            while (wholePairs < whole.pairs.size() && whole.starts[wholePairs + 1] <= cut)
                ++wholePairs;
            std::vector<Pair> expected(whole.pairs.begin(),
                                       whole.pairs.begin() + static_cast<long>(wholePairs));
            EXPECT_EQ(got.pairs, expected) << "cut at " << cut << ", wide " << wide;
            bool between = whole.starts[wholePairs] == cut;
            EXPECT_EQ(got.fault, between ? BinaryFault::None : BinaryFault::CutOff)
                << "cut at " << cut;
            if (!between) {
                EXPECT_EQ(got.offset, whole.starts[wholePairs]) << "cut at " << cut;
            }
        }
    }
}

TEST(BinaryGroups, DamagedDrawingsEndAtTheDamagedPair) {
    BinaryDrawing head;
    head.text(0, "SECTION").text(2, "ENTITIES");
    // The damage comes after two whole pairs, which must still be handed out.
    const std::size_t at = head.bytes.size();  // where the damaged pair begins
    // A cut-off pair reports code 0, even where its code could be read; only an unknown code is
    // named. In the first case the code is 310 and the length byte says 200, but three bytes
    // follow.
    const struct {
        const char* name;
        std::string tail;
        BinaryFault fault;
        uint32_t code;
    } cases[] = {
        {"a length byte beyond the file",
         std::string("\x36\x01\xC8"
                     "abc",
                     6),
         BinaryFault::CutOff, 0},
        {"a string without its end", std::string("\x08\x00Wand", 6), BinaryFault::CutOff, 0},
        {"a double cut short", std::string("\x0A\x00\x01\x02\x03", 5), BinaryFault::CutOff, 0},
        {"half a code", std::string("\x0A", 1), BinaryFault::CutOff, 0},
        {"an unknown code",
         std::string("\x96\x00"
                     "12345678\x00\x00"
                     "LINE\x00",
                     17),
         BinaryFault::UnknownCode, 150},
        {"a code beyond every range",
         std::string("\xFF\xFF"
                     "LINE\x00",
                     7),
         BinaryFault::UnknownCode, 65535},
    };
    for (const auto& c : cases) {
        Read got = readBinary(head.bytes + c.tail);
        const std::vector<Pair> expected = {{0, "SECTION\n"}, {2, "ENTITIES\n"}};
        EXPECT_EQ(got.pairs, expected) << c.name;
        EXPECT_EQ(got.fault, c.fault) << c.name;
        // The offset is that of the pair's code, not of the byte where the bytes ran out.
        EXPECT_EQ(got.offset, at) << c.name;
        EXPECT_EQ(got.code, c.code) << c.name;
    }
}

// Random bytes after the sentinel end somewhere, as the plain decoder says;
// every offset named lies within the file.
TEST(BinaryGroups, RandomBytesAfterTheSentinel) {
    std::mt19937 random(1225);
    std::uniform_int_distribution<int> byte(0, 255);
    auto reader = std::make_unique<TextReader>();
    for (int drawing = 0; drawing < 200; ++drawing) {
        std::string bytes(kBinarySentinel, kSentinelBytes);
        // Lengths from 0 to 139300 bytes in steps of 700, so the longest drawings reach into a
        // third block.
        std::size_t n = static_cast<std::size_t>(drawing) * 700 % 140000;
        // A third of the bytes NUL, so that strings end now and then.
        for (std::size_t i = 0; i < n; ++i)
            bytes += static_cast<char>(byte(random) % 3 == 0 ? 0 : byte(random));
        // Byte 23 is random as well and settles for each drawing which width of codes both
        // decoders assume.
        Plain plain = plainDecode(bytes);
        Read got = readWith(*reader, bytes);
        EXPECT_EQ(got.pairs, plain.pairs) << "drawing " << drawing;
        EXPECT_EQ(got.fault, plain.fault) << "drawing " << drawing;
        // Without a fault the reading ended exactly between two pairs, and there is no offset to
        // compare.
        if (got.fault == BinaryFault::None) continue;
        EXPECT_EQ(got.offset, plain.starts.back()) << "drawing " << drawing;
        // Strictly less: a pair can't be cut off at the very end of the file, since no pair begins
        // there.
        EXPECT_LT(got.offset, bytes.size()) << "drawing " << drawing;
    }
}

}  // namespace
