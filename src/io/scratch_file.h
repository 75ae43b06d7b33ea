// The scratch files of a conversion: fixed-size raw records, written in
// large blocks and read back in order.  Unnamed; they vanish when closed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace dxftzp {

struct ScratchFile {
    std::FILE* file = nullptr;
    unsigned char buffer[1 << 16];
    std::size_t used = 0;  // bytes buffered for writing, or bytes available for reading
    std::size_t readPos = 0;
    uint64_t drained = 0;  // bytes written to the file since it was emptied
    bool failed = false;  // a write or a read went wrong; reported at the end of the run
    ScratchFile() = default;
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;
    ~ScratchFile();
};

// The slow halves of appendScratch and readScratch: the buffer is full, or
// emptied for reading.
void appendScratchDraining(ScratchFile& s, const unsigned char* record, std::size_t size);
void readScratchRefilling(ScratchFile& s, unsigned char* record, std::size_t size);

inline void appendScratch(ScratchFile& s, const unsigned char* record, std::size_t size) {
    if (s.used + size > sizeof s.buffer) {
        appendScratchDraining(s, record, size);
        return;
    }
    std::memcpy(s.buffer + s.used, record, size);
    s.used += size;
}
// The bytes appended since the file was emptied; and the return to such a
// size, which drops what was appended after it (the file may keep bytes
// beyond it: its records are read back by their count).
inline uint64_t scratchSize(const ScratchFile& s) {
    return s.drained + s.used;
}
void truncateScratch(ScratchFile& s, uint64_t size);
// Flushes what was written and positions the file at its first byte for reading.
void rewindScratch(ScratchFile& s);
// Empties the file for a fresh set of records.
void clearScratch(ScratchFile& s);
// Reads the next record; a short read marks the file failed and zero-fills the record.
inline void readScratch(ScratchFile& s, unsigned char* record, std::size_t size) {
    if (s.used - s.readPos < size) {
        readScratchRefilling(s, record, size);
        return;
    }
    std::memcpy(record, s.buffer + s.readPos, size);
    s.readPos += size;
}

}  // namespace dxftzp
