/*
 * One buffer serves both directions: appended records collect in it and are written out when the
 * next would not fit, and after rewindScratch it is refilled from the file as records are read.
 * Once `failed` is set, writes and refills are skipped, and no function here resets it.
 */
#include "io/scratch_file.h"

#include <cstring>

namespace dxftzp {

ScratchFile::~ScratchFile() {
    if (file != nullptr) std::fclose(file);
}

namespace {

void drainScratch(ScratchFile& s) {
    if (s.used > 0 && !s.failed && std::fwrite(s.buffer, 1, s.used, s.file) != s.used)
        s.failed = true;
    s.drained += s.used;
    s.used = 0;
}

}  // namespace

void appendScratchDraining(ScratchFile& s, const unsigned char* record, std::size_t size) {
    drainScratch(s);
    std::memcpy(s.buffer + s.used, record, size);
    s.used += size;
}

void rewindScratch(ScratchFile& s) {
    drainScratch(s);
    if (std::fflush(s.file) != 0 || std::fseek(s.file, 0, SEEK_SET) != 0) s.failed = true;
    // Equal values make the first readScratch refill from the file.
    s.used = s.readPos = 0;
}

void truncateScratch(ScratchFile& s, uint64_t size) {
    // The cut lies in the buffer: with 65530 bytes drained and 100 buffered, size 65600 leaves 70
    // buffered.
    if (size >= s.drained) {
        s.used = static_cast<std::size_t>(size - s.drained);
        return;
    }
    s.used = 0;
    s.drained = size;
    if (std::fseek(s.file, static_cast<long>(size), SEEK_SET) != 0) s.failed = true;
}

void clearScratch(ScratchFile& s) {
    s.used = s.readPos = 0;
    s.drained = 0;
    if (std::fseek(s.file, 0, SEEK_SET) != 0) s.failed = true;
}

void readScratchRefilling(ScratchFile& s, unsigned char* record, std::size_t size) {
    std::size_t got = 0;
    while (got < size) {
        if (s.readPos == s.used) {
            s.readPos = 0;
            s.used = s.failed ? 0 : std::fread(s.buffer, 1, sizeof s.buffer, s.file);
            if (s.used == 0) {
                s.failed = true;
                std::memset(record + got, 0, size - got);
                return;
            }
        }
        // A record may straddle two blocks: with 10-byte records, the 6554th takes 6 bytes from
        // the first 65536 and 4 from the next.
        std::size_t take = s.used - s.readPos < size - got ? s.used - s.readPos : size - got;
        std::memcpy(record + got, s.buffer + s.readPos, take);
        s.readPos += take;
        got += take;
    }
}

}  // namespace dxftzp
