#include "io/file_layer.h"

#include <sys/stat.h>

#include "io/file_names.h"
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

std::FILE* scratchOnDisk(void*) {
    return std::tmpfile();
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
