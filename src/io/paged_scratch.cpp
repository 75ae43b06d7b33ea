/*
 * Appended bytes collect in a buffer of one page, which is written at the end of the file when it
 * fills. pagedBytesAt serves offsets from `written` on out of that buffer, and earlier ones from a
 * cache that loads a page on a miss; readPaged joins such pieces. Writes and loads share one file
 * position, so both seek first. openPagedScratch must come first, as it allocates both buffers.
 */
#include "io/paged_scratch.h"

#include <cstring>

namespace dxftzp {

// The file holds whole pages only: the append buffer is written when it is
// full, at the end of the file, so `written` is always a multiple of the page
// size and a page once read never changes.

PagedScratch::~PagedScratch() {
    if (file != nullptr) std::fclose(file);
}

void openPagedScratch(PagedScratch& s, std::FILE* file) {
    s.file = file;
    s.appending = std::make_unique<unsigned char[]>(PagedScratch::kPageSize);
    s.pageBytes = std::make_unique<unsigned char[]>(PagedScratch::kPages * PagedScratch::kPageSize);
    // The array has no initializer; ~0 matches no page, so the first use of each slot loads it
    // from the file.
    for (uint64_t& n : s.pageNumbers) n = ~uint64_t{0};
}

namespace {

void writeAppended(PagedScratch& s) {
    if (!s.failed) {
        // Reads move the file's position: every write says where it goes.
        if (std::fseek(s.file, static_cast<long>(s.written), SEEK_SET) != 0 ||
            std::fwrite(s.appending.get(), 1, s.appended, s.file) != s.appended)
            s.failed = true;
    }
    // The counts move on even after a failure, so offsets taken from pagedSize stay consistent.
    s.written += s.appended;
    s.appended = 0;
}

}  // namespace

void appendPaged(PagedScratch& s, const void* bytes, std::size_t size) {
    const unsigned char* from = static_cast<const unsigned char*>(bytes);
    while (size > 0) {
        // With 32760 bytes buffered, 20 more are split into 8, which complete and write the page,
        // and 12 that begin the next.
        std::size_t room = PagedScratch::kPageSize - s.appended;
        std::size_t take = size < room ? size : room;
        std::memcpy(s.appending.get() + s.appended, from, take);
        s.appended += take;
        from += take;
        size -= take;
        if (s.appended == PagedScratch::kPageSize) writeAppended(s);
    }
}

const unsigned char* pagedBytesAt(PagedScratch& s, uint64_t offset, std::size_t& available) {
    constexpr std::size_t kSize = PagedScratch::kPageSize;
    if (offset >= s.written) {
        uint64_t at = offset - s.written;
        available = at < s.appended ? s.appended - static_cast<std::size_t>(at) : 0;
        return s.appending.get() + (available > 0 ? at : 0);
    }
    // Offset 1100000 is in page 33, slot 1, at byte 18656, with 14112 bytes available; page 1
    // shares that slot, so loading one evicts the other.
    uint64_t number = offset / kSize;
    std::size_t slot = static_cast<std::size_t>(number % PagedScratch::kPages);
    unsigned char* page = s.pageBytes.get() + slot * kSize;
    uint64_t& held = s.pageNumbers[slot];
    if (held != number) {
        // The slot is marked empty first: a read that stops partway leaves mixed bytes, which must
        // not pass for the old page.
        held = ~uint64_t{0};
        if (s.failed || std::fflush(s.file) != 0 ||
            std::fseek(s.file, static_cast<long>(number * kSize), SEEK_SET) != 0 ||
            std::fread(page, 1, kSize, s.file) != kSize) {
            s.failed = true;
            available = 0;
            return page;
        }
        held = number;
    }
    std::size_t within = static_cast<std::size_t>(offset % kSize);
    available = kSize - within;
    return page + within;
}

void readPaged(PagedScratch& s, uint64_t offset, void* out, std::size_t size) {
    unsigned char* to = static_cast<unsigned char*>(out);
    while (size > 0) {
        std::size_t available = 0;
        const unsigned char* from = pagedBytesAt(s, offset, available);
        if (available == 0) {
            std::memset(to, 0, size);
            return;
        }
        std::size_t take = size < available ? size : available;
        std::memcpy(to, from, take);
        to += take;
        offset += take;
        size -= take;
    }
}

}  // namespace dxftzp
