/*
 * Output goes to a temporary file beside the target and replaces it by a rename on commit; until
 * then the target keeps its contents. openTargetFile and commitTargetFile pass through the chosen
 * file layer, and the destructor closes the stream before the layer discards what was not
 * committed.
 */
#include "io/target_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "io/signal_cleanup.h"

namespace dxftzp {

namespace {

mode_t currentUmask() {
    mode_t mask = umask(0);
    umask(mask);
    return mask;
}

// Would opening the existing target for writing succeed?  Tested without
// truncating it, and without blocking on a FIFO.
bool existingTargetWritable(const std::string& target, mode_t& mode) {
    struct stat st;
    if (::stat(target.c_str(), &st) != 0) return true;  // no target yet
    mode = st.st_mode & 07777;
    int fd = ::open(target.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    ::close(fd);
    // The commit renames over the target, which would replace a device or FIFO instead of writing
    // to it, so only a regular file passes.
    return S_ISREG(st.st_mode);
}

}  // namespace

TargetFile::~TargetFile() {
    if (file != nullptr) std::fclose(file);
    if (!committed && files != nullptr) files->discardTarget(files->context, *this);
}

bool openTargetFile(TargetFile& t, const std::string& target, const FileLayer& files) {
    // Kept by pointer: the layer must outlive `t`, whose destructor uses it.
    t.files = &files;
    return files.openTarget(files.context, t, target);
}

bool commitTargetFile(TargetFile& t) {
    return t.files->commitTarget(t.files->context, t);
}

bool openTargetOnDisk(TargetFile& t, const std::string& target) {
    t.target = target;
    t.mode = 0666 & ~currentUmask();
    if (!existingTargetWritable(target, t.mode)) return false;
    std::string pattern = target + ".tmpXXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    int fd;
    {
        SignalsHeld held;  // no moment where the file exists unregistered
        fd = ::mkstemp(name.data());
        if (fd < 0) return false;
        t.cleanupSlot = registerForCleanup(name.data());
    }
    // Set before fdopen, so that the discard still finds the file to remove if fdopen fails.
    t.temporary = name.data();
    t.file = ::fdopen(fd, "wb");
    if (t.file == nullptr) {
        ::close(fd);
        return false;
    }
    return true;
}

bool commitTargetOnDisk(TargetFile& t) {
    bool ok = std::fflush(t.file) == 0;
    // mkstemp creates the file with mode 0600, so the wanted mode is set here. The calls stand
    // left of `&& ok` so that an earlier failure skips neither this nor the fclose.
    ok = ::fchmod(fileno(t.file), t.mode) == 0 && ok;
    ok = std::fclose(t.file) == 0 && ok;
    t.file = nullptr;
    if (!ok) return false;
    SignalsHeld held;  // renamed and out of the table at once
    if (std::rename(t.temporary.c_str(), t.target.c_str()) != 0) return false;
    unregisterCleanup(t.cleanupSlot);
    t.cleanupSlot = -1;
    t.committed = true;
    return true;
}

void discardTargetOnDisk(TargetFile& t) {
    // Unlinked before it leaves the table, so a signal in between still finds the name.
    if (!t.temporary.empty()) ::unlink(t.temporary.c_str());
    unregisterCleanup(t.cleanupSlot);
    t.cleanupSlot = -1;
}

}  // namespace dxftzp
