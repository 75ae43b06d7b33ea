#include "io/file_layer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "io/file_names.h"
#include "io/signal_cleanup.h"
#include "io/target_file.h"

namespace dxftzp {

namespace {

// A folder of that name is no file to read, though the C library here opens
// it and only its reads fail.
std::FILE* openOnDisk(void*, const std::string& name) {
    std::FILE* f = std::fopen(name.c_str(), "rb");
    struct stat st;
    if (f != nullptr && fstat(fileno(f), &st) == 0 && S_ISDIR(st.st_mode)) {
        std::fclose(f);
        return nullptr;
    }
    return f;
}

bool regularOnDisk(void*, std::FILE* f) {
    struct stat st;
    return fstat(fileno(f), &st) == 0 && S_ISREG(st.st_mode);
}

// A scratch file in `folder`, unlinked as soon as it is created: it has no
// name for the rest of its life, so that nothing is left of it however the
// run ends, and is gone when closed.
std::FILE* scratchIn(const std::string& folder) {
    std::string pattern = folder + "/dxf-tzp-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    int fd;
    {
        SignalsHeld held;  // no moment where the file has a name and the run may end
        fd = ::mkostemp(name.data(), O_CLOEXEC);
        if (fd < 0) return nullptr;
        ::unlink(name.data());
    }
    std::FILE* f = ::fdopen(fd, "w+b");
    if (f == nullptr) ::close(fd);
    return f;
}

// In the folder TMPDIR names, or in /tmp when it names none or none can be created there.
std::FILE* scratchOnDisk(void*) {
    const char* folder = std::getenv("TMPDIR");
    if (folder != nullptr && *folder != '\0') {
        if (std::FILE* f = scratchIn(folder)) return f;
    }
    return scratchIn("/tmp");
}

std::vector<std::string> listOnDisk(void*, const std::string& folder) {
    return listFolder(folder);
}

bool openTarget(void*, TargetFile& t, const std::string& target) {
    return openTargetOnDisk(t, target);
}
bool commitTarget(void*, TargetFile& t) {
    return commitTargetOnDisk(t);
}
void discardTarget(void*, TargetFile& t) {
    discardTargetOnDisk(t);
}

}  // namespace

FileLayer realFiles() {
    FileLayer files;
    files.listFolder = listOnDisk;
    files.openForReading = openOnDisk;
    files.readsAgain = regularOnDisk;
    files.createScratch = scratchOnDisk;
    files.openTarget = openTarget;
    files.commitTarget = commitTarget;
    files.discardTarget = discardTarget;
    return files;
}

}  // namespace dxftzp
