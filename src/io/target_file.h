// A file the run writes for the user (PLAN.TZP, PLAN.INS), written safely.
//
// The content goes to a new temporary file in the target's folder, which is
// renamed over the target only when it is complete and flushed.  A run that
// ends early removes the temporary file, so an earlier target stays exactly
// as it was and no empty file appears where there was none.  The renamed file
// gets the permissions that writing in place would have given.  On the real
// file system the temporary file is also removed when the program is
// interrupted (io/signal_cleanup.h).
//
// The steps go through the run's file layer (io/file_layer.h), which callers
// keep alive as long as the TargetFile.
#pragma once

#include <sys/types.h>

#include <cstdio>
#include <string>

#include "io/file_layer.h"

namespace dxftzp {

struct TargetFile {
    std::string target;
    std::string temporary;
    std::FILE* file = nullptr;
    mode_t mode = 0;
    bool committed = false;
    int cleanupSlot = -1;              // the temporary file's entry in the signal cleanup table
    const FileLayer* files = nullptr;  // set by openTargetFile
    TargetFile() = default;
    TargetFile(const TargetFile&) = delete;
    TargetFile& operator=(const TargetFile&) = delete;
    ~TargetFile();  // closes and removes the temporary file unless committed
};

// Creates the temporary file for `target`.  False when it cannot be created,
// or when the target exists and could not be opened for writing.
bool openTargetFile(TargetFile& t, const std::string& target, const FileLayer& files);

// Closes the temporary file and renames it over the target; false on failure
// (the temporary file is then removed).
bool commitTargetFile(TargetFile& t);

// The three steps on the real file system, for realFiles.
bool openTargetOnDisk(TargetFile& t, const std::string& target);
bool commitTargetOnDisk(TargetFile& t);
void discardTargetOnDisk(TargetFile& t);

}  // namespace dxftzp
