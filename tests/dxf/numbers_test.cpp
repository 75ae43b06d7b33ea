// Number fields read exactly as the C library reads them: every form a line
// may hold, compared with sscanf "%lf" / "%u" and strtol on the same line.
#include "dxf/numbers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace dxftzp;

std::vector<std::string> awkwardDoubles() {
    std::vector<std::string> v = {
        "",
        " ",
        "0",
        "0.0",
        "-0",
        "-0.0",
        "+0",
        "12.605",
        "+12.605",
        "-647.405000",
        "-.5",
        ".5",
        "5.",
        "-5.",
        ".",
        "-",
        "+",
        "+-1",
        "--1",
        "-+1",
        "+.",
        "-.",
        "   42.5",
        "\t\v\f\r 7.25",
        " \t-3",
        "1e5",
        "1E5",
        "1e+5",
        "1e-5",
        "1.5E+02",
        "-6.53e2",
        "1e",
        "1e+",
        "1e-",
        "1ex",
        "1.e3",
        ".e3",
        "e3",
        "E",
        "1e5.5",
        "1e05",
        "1e0000000000000000000000000002",
        "inf",
        "-inf",
        "+inf",
        "INF",
        "infinity",
        "Infinity",
        "-INFINITY",
        "infx",
        "in",
        "i",
        "nan",
        "NAN",
        "-nan",
        "+nan",
        "nan(123)",
        "nan(",
        "nan()",
        "nanx",
        "na",
        "0x1p3",
        "0X1P-2",
        "0x",
        "0x.8",
        "0x1.8p1",
        "0xg",
        "-0x10",
        "0x1p",
        "0x1p+",
        "0xFFp-4",
        "1x",
        "1X",
        "12abc",
        "12,5",
        "1.5.3",
        "1..5",
        "1 5",
        "1-",
        "7\x1a",
        "3.25\r",
        "0.1",
        "0.30000000000000004",
        "9007199254740993",
        "9007199254740993.000000000000001",
        "-2680430.0681091980077326",
        "1053820.5150690220762044",
        "12.6050000000000001",
        "123456789012345678901234567890",
        "0.000000000000000000000000000000000000001",
        "00000000000000000000000000000000000000012.5",
        "1234567890123456.5",
        "12345678901234567",
        "123456789012345678",
        "0.12345678901234567890123456789",
        "1e308",
        "1.7976931348623157e308",
        "1.7976931348623159e308",
        "1e309",
        "-1e400",
        "1e-300",
        "4.9e-324",
        "2e-324",
        "1e-400",
        "2.2250738585072011e-308",
        // Beyond 2^53, up to 19 digits: exactly halfway between two doubles, and just off it.
        "18014398509481986",
        "18014398509481986.1",
        "18014398509481985.9",
        "9007199254740995",
        "-9007199254740993.0",
        "36028797018963972.00",
        "1801439850948198.65",
        "18446744073709551615",
        "9999999999999999999",
        "0.9999999999999999999",
        "9223372036854775807",
        "9223372036854775808",
        // Bytes near the blanks and the point that are neither: control characters, bytes of
        // the upper half (negative as char), and the point's byte with its high bit set.
        "\x01"
        "5",
        "\x1f"
        "5",
        "\x08"
        "5",
        "\x0e"
        "5",
        " \x80"
        "5",
        "\xa0"
        "5",
        "\xff"
        "1.5",
        "1.5\xff",
        "1\xae"
        "5",
        "1.\xae"
        "5",
        "\xae"
        "5",
        "12\x7f",
        "-\xb0"
        "1",
    };
    v.push_back("1" + std::string(400, '0'));
    v.push_back("0." + std::string(400, '0') + "1");
    v.push_back(std::string(60, '9') + "." + std::string(60, '9'));
    v.push_back("-" + std::string(30, '3') + "." + std::string(200, '7'));
    return v;
}

// Random decimals of every length, with and without fractions and exponents.
std::vector<std::string> randomDoubles() {
    std::mt19937 rng(77);
    std::vector<std::string> v;
    auto digits = [&](int n) {
        std::string s;
        for (int i = 0; i < n; ++i) s += static_cast<char>('0' + rng() % 10);
        return s;
    };
    for (int k = 0; k < 20000; ++k) {
        std::string s;
        if (rng() % 3 == 0) s += (rng() % 2) ? "-" : "+";
        s += digits(static_cast<int>(rng() % 25));
        if (rng() % 4 != 0) s += "." + digits(static_cast<int>(rng() % 25));
        if (rng() % 8 == 0) s += "e" + std::to_string(static_cast<int>(rng() % 80) - 40);
        v.push_back(s);
    }
    return v;
}

// Decimals of 17 to 19 digits, the point anywhere: integers beyond 2^53,
// as some writers give coordinates with 16 decimals.
std::vector<std::string> longDecimals() {
    std::mt19937_64 rng(19);
    std::vector<std::string> v;
    for (int k = 0; k < 20000; ++k) {
        std::string s = std::to_string(rng() % 9 + 1);
        std::size_t length = 17 + rng() % 3;
        while (s.size() < length) s += static_cast<char>('0' + rng() % 10);
        std::size_t point = rng() % (length + 1);
        if (point < length) s.insert(point, ".");
        if (rng() % 4 == 0) s.insert(0, "-");
        v.push_back(s);
    }
    return v;
}

// The value line as the reader hands it on, with its line end, and without
// one (the last line of a file).
std::vector<std::string> asLines(const std::vector<std::string>& values) {
    std::vector<std::string> lines;
    for (const std::string& s : values) {
        lines.push_back(s + "\n");
        lines.push_back(s);
    }
    return lines;
}

// A line where the reader leaves it in its block: its bytes and the LF, and
// nothing readable after them (the sanitizer build catches a read beyond).
std::unique_ptr<char[]> inPlace(const std::string& line) {
    std::unique_ptr<char[]> bytes(new char[line.size()]);
    std::memcpy(bytes.get(), line.data(), line.size());
    return bytes;
}

void expectLikeScanf(const std::vector<std::string>& values) {
    for (const std::string& line : asLines(values)) {
        double expected = 12345.678, got = 12345.678;
        bool assigned = std::sscanf(line.c_str(), "%lf", &expected) == 1;
        ASSERT_EQ(parseDouble(line.c_str(), got), assigned) << '"' << line << '"';
        // Bit for bit: the sign of a zero and a NaN's bits count too.
        ASSERT_EQ(std::memcmp(&got, &expected, sizeof got), 0)
            << '"' << line << "\": " << got << " instead of " << expected;
        if (line.empty() || line.back() != '\n') continue;
        double inBlock = 12345.678;
        ASSERT_EQ(parseDouble(inPlace(line).get(), line.size(), inBlock), assigned)
            << '"' << line << '"';
        ASSERT_EQ(std::memcmp(&inBlock, &expected, sizeof inBlock), 0) << '"' << line << '"';
    }
}

TEST(NumberForms, DoublesAsScanfReadsThem) {
    expectLikeScanf(awkwardDoubles());
    expectLikeScanf(randomDoubles());
    expectLikeScanf(longDecimals());
}

TEST(NumberForms, UnsignedAsScanfReadsIt) {
    const std::vector<std::string> values = {
        "",
        " ",
        "0",
        "1",
        "  42",
        "\t7",
        "+42",
        "-1",
        "-0",
        "+",
        "-",
        "007",
        "0x10",
        "12x",
        "x",
        "123456789",
        "1234567890",
        "4294967295",
        "4294967296",
        "99999999999999999999",
        "-4294967295",
        "18446744073709551615",
        "18446744073709551616",
        "1.5",
        "1e3",
        " + 1",
    };
    for (const std::string& line : asLines(values)) {
        unsigned expected = 4711;
        uint32_t got = 4711;
        bool assigned = std::sscanf(line.c_str(), "%u", &expected) == 1;
        ASSERT_EQ(parseUnsigned(line.c_str(), got), assigned) << '"' << line << '"';
        ASSERT_EQ(got, expected) << '"' << line << '"';
        if (line.empty() || line.back() != '\n') continue;
        uint32_t inBlock = 4711;
        ASSERT_EQ(parseUnsigned(inPlace(line).get(), line.size(), inBlock), assigned)
            << '"' << line << '"';
        ASSERT_EQ(inBlock, expected) << '"' << line << '"';
    }
}

TEST(NumberForms, GroupCodesAsStrtolReadsThem) {
    const std::vector<std::string> values = {
        "",
        "  0",
        " 10",
        "999",
        "1001",
        "ABC",
        "-5",
        "+7",
        "  -",
        "1e3",
        "0x1A",
        "\t\v12",
        "2147483647",
        "2147483648",
        "-2147483648",
        "-2147483649",
        "4294967296",
        "9223372036854775807",
        "9223372036854775808",
        "-9223372036854775808",
        "-9223372036854775809",
        "18446744073709551616",
        "99999999999999999999",
        "-99999999999999999999",
        "000000000000000000000000000010",
    };
    auto expectLikeStrtol = [](const std::string& line) {
        long wide = std::strtol(line.c_str(), nullptr, 10);
        auto expected =
            static_cast<int32_t>(static_cast<uint32_t>(static_cast<unsigned long>(wide)));
        // As the reader's line buffer holds it: NUL-terminated, its "\n" last.
        std::size_t span = std::strlen(line.c_str());
        if (span > 0 && line[span - 1] == '\n') --span;
        EXPECT_EQ(parseGroupCode(line.c_str(), span), expected) << '"' << line << '"';
        // Where it lies in the block, with either line end: the LF is its last readable byte.
        if (line.find('\n') != std::string::npos) return;
        for (const std::string& lineEnd : {std::string("\n"), std::string("\r\n")}) {
            std::string raw = line + lineEnd;
            EXPECT_EQ(parseGroupCode(inPlace(raw).get(), raw.size() - 1), expected)
                << '"' << line << "\" in place";
        }
    };
    for (const std::string& line : asLines(values)) expectLikeStrtol(line);
    // Every line of up to four characters from blanks, digits, signs, letters
    // and line ends: the usual three-column codes and everything near them.
    const std::string alphabet = " 059-+x\t\n";
    std::vector<std::string> lines = {""};
    for (int length = 1; length <= 4; ++length) {
        std::vector<std::string> longer;
        for (const std::string& l : lines)
            if (l.size() + 1 == static_cast<std::size_t>(length))
                for (char c : alphabet) longer.push_back(l + c);
        lines.insert(lines.end(), longer.begin(), longer.end());
    }
    for (const std::string& line : lines) expectLikeStrtol(line);
}

TEST(GroupCodes, CodeLines) {
    const std::pair<const char*, int32_t> cases[] = {
        {"  0\n", 0}, {" 10\n", 10}, {"999\n", 999},  {"\n", 0},
        {"ABC\n", 0}, {"-5x\n", -5}, {"\t+42\n", 42}, {"99999999999999999999\n", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseGroupCode(c.first, std::strlen(c.first) - 1), c.second) << c.first;
}

}  // namespace
