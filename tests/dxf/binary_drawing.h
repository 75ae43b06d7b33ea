// Binary drawings written pair by pair, for the tests of the binary form.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "dxf/binary_groups.h"

namespace testing_support {

struct BinaryDrawing {
    bool wide = true;  // two-byte codes (R13 on), or one byte with 255 before a larger code
    std::string bytes{dxftzp::kBinarySentinel, dxftzp::kSentinelBytes};

    void little(uint64_t v, unsigned n) {
        for (unsigned i = 0; i < n; ++i) bytes += static_cast<char>((v >> (8 * i)) & 0xFF);
    }
    BinaryDrawing& code(uint32_t c) {
        if (wide) {
            little(c, 2);
        } else if (c < 255) {
            little(c, 1);
        } else {
            bytes += '\xFF';
            little(c, 2);
        }
        return *this;
    }
    BinaryDrawing& text(uint32_t c, const std::string& s) {
        code(c);
        bytes += s;
        bytes += '\0';
        return *this;
    }
    BinaryDrawing& real(uint32_t c, double d) {
        uint64_t bits;
        std::memcpy(&bits, &d, 8);
        code(c);
        little(bits, 8);
        return *this;
    }
    BinaryDrawing& integer(uint32_t c, int64_t v, unsigned n) {
        code(c);
        little(static_cast<uint64_t>(v), n);
        return *this;
    }
    BinaryDrawing& chunk(uint32_t c, const std::string& data) {
        code(c);
        bytes += static_cast<char>(data.size());
        bytes += data;
        return *this;
    }
};

// The binary form of a text drawing (LF or CR LF lines, every code of a
// known type), each value written as its type says; and for each pair, where
// it ends in the binary form and in the text.
struct BinaryTwin {
    std::string bytes;
    std::vector<std::size_t> binaryEnds, textEnds;
};

inline BinaryTwin binaryTwinOf(const std::string& text, bool wide) {
    BinaryTwin twin;
    BinaryDrawing d;
    d.wide = wide;
    std::size_t at = 0;
    auto nextLine = [&text, &at] {
        std::size_t lf = text.find('\n', at);
        std::string line = text.substr(at, lf - at);
        at = lf + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        return line;
    };
    while (at < text.size()) {
        auto code = static_cast<uint32_t>(std::atoi(nextLine().c_str()));
        std::string value = nextLine();
        dxftzp::ValueType type = dxftzp::valueTypeOf(code);
        if (type == dxftzp::ValueType::String) {
            d.text(code, value);
        } else if (type == dxftzp::ValueType::Double) {
            d.real(code, std::strtod(value.c_str(), nullptr));
        } else if (type == dxftzp::ValueType::Chunk) {
            std::string data;
            for (std::size_t i = 0; i + 1 < value.size(); i += 2)
                data += static_cast<char>(std::stoi(value.substr(i, 2), nullptr, 16));
            d.chunk(code, data);
        } else {
            d.integer(code, std::strtoll(value.c_str(), nullptr, 10),
                      dxftzp::kFixedBytes[static_cast<unsigned>(type)]);
        }
        twin.binaryEnds.push_back(d.bytes.size());
        twin.textEnds.push_back(at);
    }
    twin.bytes = d.bytes;
    return twin;
}

}  // namespace testing_support
