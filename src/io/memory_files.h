// A folder held in memory, and the file layer over it (io/file_layer.h), so
// that tests and fuzzers run the converter without the file system: the
// drawing and the settings are read from it, and the target files and the
// scratch files are written into it, without a file descriptor.
//
// A name is a key of `files`, used as the run forms it (a project's folder
// is part of the name; there are no folders).  A target file is written
// under a temporary name of its own and moved over the target when it is
// committed, as on disk, so a failed run leaves the folder as it was.
//
// Callers keep the folder alive, and change none of its names, while a run
// uses it.  The streams it hands out are the C library's cookie streams
// (fopencookie, glibc).
#pragma once

#include <map>
#include <string>

#include "io/file_layer.h"

namespace dxftzp {

struct MemoryFolder {
    std::map<std::string, std::string> files;  // name -> bytes
    int openStreams = 0;                       // streams over the folder not yet closed
    unsigned temporaries = 0;                  // temporary names given out, for the next unique one
};

FileLayer memoryFiles(MemoryFolder& folder);

}  // namespace dxftzp
