// The scratch files of a conversion: fixed-size raw records, written in
// large blocks and read back in order.  Unnamed; they vanish when closed.
//
// Callers set `file` to a stream open for writing and reading before the
// first record, and keep every record within the buffer (records are a few
// bytes).  Records are appended, then the file is rewound and read in order,
// no more of them than were appended; appending again after a rewind begins
// with clearScratch or truncateScratch.  A failed write or read only marks
// the file `failed` (a record read short is zero-filled): the run reports it
// at its end.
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
    bool reading = false;  // rewound: the buffer holds bytes read, not bytes to write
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
// Flushes what was written and positions the file at its first byte for
// reading; again after reading, it only goes back to the first byte.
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
