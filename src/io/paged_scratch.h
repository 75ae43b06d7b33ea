// A scratch file that is appended to and read back at any place, any number
// of times: the kept block definitions of a conversion.
//
// Bytes are appended at the end only.  Reading goes through a small cache of
// fixed-size pages (kPages of kPageSize bytes), so memory stays the same
// however large the file grows; bytes appended but not yet written to the
// file are read from the append buffer.  A failed write or read marks the
// file failed (reported at the end of the run); a failed read yields zero
// bytes.  Callers guarantee that `file` is an open binary file for reading
// and writing, empty at the start, and that they read only bytes appended
// before.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>

namespace dxftzp {

struct PagedScratch {
    static constexpr std::size_t kPageSize = std::size_t{1} << 15;
    static constexpr std::size_t kPages = 32;
    std::FILE* file = nullptr;
    uint64_t written = 0;                        // bytes in the file
    std::unique_ptr<unsigned char[]> appending;  // kPageSize bytes that follow them
    std::size_t appended = 0;
    uint64_t pageNumbers[kPages];                // the page of the file each slot holds; ~0: none
    std::unique_ptr<unsigned char[]> pageBytes;  // kPages * kPageSize
    bool failed = false;
    PagedScratch() = default;
    PagedScratch(const PagedScratch&) = delete;
    PagedScratch& operator=(const PagedScratch&) = delete;
    ~PagedScratch();
};

// Takes over an open, empty scratch file and allocates the buffers; the
// pages are cached by their number modulo kPages.
void openPagedScratch(PagedScratch& s, std::FILE* file);

// The number of bytes appended so far: the offset of the next one.
inline uint64_t pagedSize(const PagedScratch& s) {
    return s.written + s.appended;
}

void appendPaged(PagedScratch& s, const void* bytes, std::size_t size);

// Where the byte at `offset` lies in memory, and how many bytes from it are
// there in one piece (at least 1; 0 only when a read failed).  Valid until the
// next call on the file.
const unsigned char* pagedBytesAt(PagedScratch& s, uint64_t offset, std::size_t& available);

// Copies `size` bytes from `offset`; zero bytes past a failed read.
void readPaged(PagedScratch& s, uint64_t offset, void* out, std::size_t size);

}  // namespace dxftzp
