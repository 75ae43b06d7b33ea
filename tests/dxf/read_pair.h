// Helpers of the group readers' tests: a group pair as read, its code and
// the bytes of its value line, compared and printed whole.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

namespace testing_support {

struct Pair {
    int32_t code;
    std::string value;
    bool operator==(const Pair& o) const { return code == o.code && value == o.value; }
};

inline std::ostream& operator<<(std::ostream& out, const Pair& p) {
    return out << p.code << "/" << testing::PrintToString(p.value);
}

}  // namespace testing_support
