// One group of the drawing: a code line's number and the value line after it.
//
// A pair points into the reader's buffers: its value line stays as it is
// only until the reader takes the next line, so callers copy what they keep.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/words.h"

namespace dxftzp {

struct GroupPair {
    int32_t code;
    // The value line as read, leading blanks and its "\n" kept (a CR LF is
    // one "\n"), `length` bytes up to and including that "\n".  It lies in
    // the line buffer, NUL-terminated, or where it was read, where the byte
    // after it need not be readable; a line without "\n" is always
    // NUL-terminated.  Either way valueLine[0] can be read.
    const char* valueLine;
    std::size_t length;
    std::string_view value() const { return {valueLine, length}; }
};

// Does the value line begin with the keyword (case-sensitive, nothing skipped)?
inline bool beginsWith(const GroupPair& pair, std::string_view keyword) {
    // The first character is compared on its own: most keyword tests end there.
    return pair.length >= keyword.size() && (keyword.empty() || pair.valueLine[0] == keyword[0]) &&
           equalBytes(pair.valueLine, keyword.data(), keyword.size());
}

// The value line without its line end: how a name is collected.
inline std::string_view withoutLineEnd(const GroupPair& pair) {
    std::string_view v = pair.value();
    if (!v.empty() && v.back() == '\n') v.remove_suffix(1);
    return v;
}

}  // namespace dxftzp
