// Word operations on bytes: loads and stores of whole words, the covering
// words of a short byte string (for comparing and hashing it), whether a word
// holds a given byte, and equality of short byte strings.
//
// Callers pass pointers to at least the bytes named; nothing outside them is
// read or written, and no alignment is needed (every load and store is a
// copy, which the compiler turns into one move).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace dxftzp {

// The 8 or 4 bytes at p as one word, in the machine's byte order.
inline uint64_t loadWord64(const void* p) {
    uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

inline uint32_t loadWord32(const void* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// A 32-bit number as 4 bytes, least significant first, whatever the machine:
// one copy on a little-endian machine, byte by byte elsewhere.
inline void storeLittle32(unsigned char* out, uint32_t v) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    std::memcpy(out, &v, 4);
#else
    for (int i = 0; i < 4; ++i) out[i] = static_cast<unsigned char>(v >> (8 * i));
#endif
}

inline uint32_t loadLittle32(const unsigned char* in) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    return loadWord32(in);
#else
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | in[i];
    return v;
#endif
}

// The covering words of n bytes, at each of the strings in step: calls
// visit(word of the first string, word of the second, ...) for each word in
// order until a call returns false, and returns whether none did.  Names and
// keywords are a few characters long; a few whole-word loads cover them
// faster than a loop over their bytes, or a library call, would.
//
// Equal strings have equal words, and strings of the same length whose words
// are all equal are equal: every byte lies in some word.
//   n >= 8: the 8-byte words from the start, the last one ending at byte n
//           (it overlaps the one before it);
//   4 to 7: one word of the first 4 bytes and, above them, the last 4;
//   1 to 3: one word of the first, the middle and the last byte;
//   0:      no word.
template <class Visit, class... Bytes>
inline bool visitCoveringWords(std::size_t n, Visit visit, const Bytes*... strings) {
    if (n >= 8) {
        for (std::size_t i = 0; i + 8 < n; i += 8)
            if (!visit(loadWord64(strings + i)...)) return false;
        return visit(loadWord64(strings + n - 8)...);
    }
    if (n >= 4) {
        return visit(
            (loadWord32(strings) | static_cast<uint64_t>(loadWord32(strings + n - 4)) << 32)...);
    }
    if (n == 0) return true;
    auto byte = [](const auto* s, std::size_t i) {
        return static_cast<uint64_t>(static_cast<unsigned char>(s[i]));
    };
    return visit((byte(strings, 0) | byte(strings, n / 2) << 8 | byte(strings, n - 1) << 16)...);
}

// Whether any of the 8 bytes of `word` is b.  One test for the whole word in
// place of eight: a byte equal to b becomes zero, and subtracting 1 from each
// byte lends across the top bit of exactly those bytes that are zero (the
// first zero byte always shows; bytes above it may show falsely, which does
// not change the answer).
inline bool wordHoldsByte(uint64_t word, unsigned char b) {
    constexpr uint64_t kOnes = 0x0101010101010101ull;
    constexpr uint64_t kHighBits = 0x8080808080808080ull;
    uint64_t x = word ^ (kOnes * b);
    return ((x - kOnes) & ~x & kHighBits) != 0;
}

// Whether the n bytes at a and at b are equal.
inline bool equalBytes(const char* a, const char* b, std::size_t n) {
    return visitCoveringWords(
        n, [](uint64_t x, uint64_t y) { return x == y; }, a, b);
}

}  // namespace dxftzp
