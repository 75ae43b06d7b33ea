#include "io/memory_files.h"

#include <sys/types.h>

#include <cstdint>
#include <cstring>
#include <new>

#include "io/target_file.h"

namespace dxftzp {

namespace {

// One open stream: its bytes, either a file of the folder or its own (a copy
// of a file read, or a scratch file), and its position.
struct MemoryStream {
    MemoryFolder* folder = nullptr;
    std::string* bytes = nullptr;
    std::string own;
    std::size_t pos = 0;
};

ssize_t readStream(void* cookie, char* to, std::size_t size) {
    MemoryStream& s = *static_cast<MemoryStream*>(cookie);
    if (s.pos >= s.bytes->size()) return 0;
    std::size_t n = s.bytes->size() - s.pos < size ? s.bytes->size() - s.pos : size;
    std::memcpy(to, s.bytes->data() + s.pos, n);
    s.pos += n;
    return static_cast<ssize_t>(n);
}

// Writes at the position, extending the file (with zero bytes across a gap
// left by a seek); 0 when no memory is left, which the stream reports as an
// error.
ssize_t writeStream(void* cookie, const char* from, std::size_t size) {
    MemoryStream& s = *static_cast<MemoryStream*>(cookie);
    try {
        if (s.bytes->size() < s.pos + size) s.bytes->resize(s.pos + size);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    std::memcpy(&(*s.bytes)[s.pos], from, size);
    s.pos += size;
    return static_cast<ssize_t>(size);
}

int seekStream(void* cookie, off64_t* offset, int whence) {
    MemoryStream& s = *static_cast<MemoryStream*>(cookie);
    off64_t base = 0;
    if (whence == SEEK_CUR) {
        base = static_cast<off64_t>(s.pos);
    } else if (whence == SEEK_END) {
        base = static_cast<off64_t>(s.bytes->size());
    } else if (whence != SEEK_SET) {
        return -1;
    }
    if (*offset > INT64_MAX - base) return -1;
    off64_t to = base + *offset;
    if (to < 0) return -1;
    s.pos = static_cast<std::size_t>(to);
    *offset = to;
    return 0;
}

int closeStream(void* cookie) {
    MemoryStream* s = static_cast<MemoryStream*>(cookie);
    --s->folder->openStreams;
    delete s;
    return 0;
}

// A stream over `bytes` (null: over bytes of its own).
std::FILE* openStream(MemoryFolder& folder, std::string* bytes, const char* mode,
                      std::string own = {}) {
    MemoryStream* s = new (std::nothrow) MemoryStream;
    if (s == nullptr) return nullptr;
    s->folder = &folder;
    s->own = std::move(own);
    s->bytes = bytes != nullptr ? bytes : &s->own;
    cookie_io_functions_t io{readStream, writeStream, seekStream, closeStream};
    std::FILE* f = fopencookie(s, mode, io);
    if (f == nullptr) {
        delete s;
        return nullptr;
    }
    ++folder.openStreams;
    return f;
}

MemoryFolder& folderOf(void* context) {
    return *static_cast<MemoryFolder*>(context);
}

std::FILE* openForReading(void* context, const std::string& name) {
    MemoryFolder& folder = folderOf(context);
    auto file = folder.files.find(name);
    if (file == folder.files.end()) return nullptr;
    // A copy: the file may be replaced while it is read.
    return openStream(folder, nullptr, "rb", file->second);
}

bool readsAgain(void*, std::FILE*) {
    return true;
}

std::FILE* createScratch(void* context) {
    return openStream(folderOf(context), nullptr, "w+b");
}

bool openTarget(void* context, TargetFile& t, const std::string& target) {
    MemoryFolder& folder = folderOf(context);
    t.target = target;
    t.temporary = target + ".tmp" + std::to_string(++folder.temporaries);
    std::string& bytes = folder.files[t.temporary];
    t.file = openStream(folder, &bytes, "wb");
    return t.file != nullptr;
}

bool commitTarget(void* context, TargetFile& t) {
    MemoryFolder& folder = folderOf(context);
    bool ok = std::fclose(t.file) == 0;
    t.file = nullptr;
    if (!ok) return false;
    auto temporary = folder.files.find(t.temporary);
    folder.files[t.target] = std::move(temporary->second);
    folder.files.erase(temporary);
    t.committed = true;
    return true;
}

void discardTarget(void* context, TargetFile& t) {
    if (!t.temporary.empty()) folderOf(context).files.erase(t.temporary);
}

// The names in `folder`: those of the keys that lie in it, by the part after it.
std::vector<std::string> listNames(void* context, const std::string& folder) {
    const auto& files = static_cast<MemoryFolder*>(context)->files;
    std::string prefix = folder.empty() ? "" : folder + "/";
    std::vector<std::string> names;
    for (const auto& entry : files) {
        const std::string& name = entry.first;
        if (name.compare(0, prefix.size(), prefix) != 0) continue;
        std::string rest = name.substr(prefix.size());
        if (!rest.empty() && rest.find('/') == std::string::npos) names.push_back(rest);
    }
    return names;
}

}  // namespace

FileLayer memoryFiles(MemoryFolder& folder) {
    FileLayer files;
    files.context = &folder;
    files.listFolder = listNames;
    files.openForReading = openForReading;
    files.readsAgain = readsAgain;
    files.createScratch = createScratch;
    files.openTarget = openTarget;
    files.commitTarget = commitTarget;
    files.discardTarget = discardTarget;
    return files;
}

}  // namespace dxftzp
