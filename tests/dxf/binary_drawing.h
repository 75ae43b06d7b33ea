// Binary drawings written pair by pair, for the tests of the binary form.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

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

}  // namespace testing_support
