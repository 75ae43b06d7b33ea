// The files of a run, as one seam: every operation a run performs on files,
// the real ones by default (realFiles) and, for tests and fuzzers, those of a
// folder held in memory (io/memory_files.h).
//
// Every stream an operation hands out is a std::FILE* that its caller closes
// with std::fclose; the run reads and writes it with the C library's calls
// only.  `context` is handed to every operation unchanged.  A FileLayer is a
// plain set of operations: copying it copies no files.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace dxftzp {

struct TargetFile;

struct FileLayer {
    void* context = nullptr;
    // The names of the files in a folder ("" is the current one), without
    // the folders in it; none when it cannot be read.
    std::vector<std::string> (*listFolder)(void* context, const std::string& folder) = nullptr;
    // A file the user names, opened for reading; null when it is missing,
    // cannot be read, or is a folder.
    std::FILE* (*openForReading)(void* context, const std::string& name) = nullptr;
    // Whether a file opened for reading can be positioned at its start and
    // read again (a regular file), or is read once only (a pipe).
    bool (*readsAgain)(void* context, std::FILE* file) = nullptr;
    // An unnamed file for writing and reading back, gone when closed; null
    // when none can be created.  On disk: in the folder TMPDIR names, else /tmp.
    std::FILE* (*createScratch)(void* context) = nullptr;
    // The three steps of a target file (io/target_file.h): its temporary file
    // created, renamed over the target, or removed.
    bool (*openTarget)(void* context, TargetFile& t, const std::string& target) = nullptr;
    bool (*commitTarget)(void* context, TargetFile& t) = nullptr;
    void (*discardTarget)(void* context, TargetFile& t) = nullptr;
};

// The operations on the real file system, for the program.
FileLayer realFiles();

}  // namespace dxftzp
