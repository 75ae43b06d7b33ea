// What the fuzz targets share: a folder held in memory, one run of the
// converter on the files in it, and the checks every run must pass.
//
// A target puts its fixed file into the folder once (LLVMFuzzerInitialize),
// puts each input there as one of the project's files and runs the converter
// in-process on the project PLAN, with every file in the folder
// (io/memory_files.h): no run reaches the file system, and the working
// directory, against which libFuzzer resolves the dictionary, the corpus
// folders, crash artifacts and the logs of -jobs, is left alone.  Anything
// that breaks a guarantee of the program aborts, so that libFuzzer keeps the
// input: an exit code the run cannot have, a file left where the run's
// result says there is none, a file that is not what a finished run writes,
// a stream of the folder or a file descriptor that stays open after the run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>

namespace fuzzing {

// Opens the console of the runs (/dev/null); called once, before any run.
void setUp();

// The bytes of a file of fuzz/fixtures.
std::string readFixture(const char* name);

// The files of the folder, by name.
void putFile(const char* name, const void* data, std::size_t size);
inline void putFile(const char* name, const std::string& bytes) {
    putFile(name, bytes.data(), bytes.size());
}
void removeFile(const char* name);

// The bytes of a file of the folder ("" when there is none).
const std::string& fileBytes(const char* name);

// The project name of the folder's PLAN files.
const std::string& project();

// How a complete encoded PLAN.TZP of this project begins and ends.
std::string encodedHead();
extern const char* const kEncodedTail;

// Runs `dxf-tzp <project> <options>` on the folder, its console on /dev/null.
int runConverter(std::initializer_list<const char*> options = {});

[[noreturn]] void fail(const char* what, int exitCode);

// The folder holds exactly these names (any order).
void expectFolder(std::initializer_list<const char*> names, int exitCode);

// The file begins / ends with these bytes.
void expectFraming(const char* name, const std::string& head, const std::string& tail,
                   int exitCode);

// The lowest free file descriptor: taken before the runs of an input and
// compared after them, together with the streams open over the folder, so
// that a stream or a descriptor a run leaves open is noticed.  (Between
// inputs libFuzzer itself may open descriptors, for its symbolizer.)
int lowestFreeDescriptor();
void expectNothingOpen(int lowestBefore);

// The end of an input: nothing open (expectNothingOpen), and the file the
// runs wrote removed from the folder.
void endInput(int lowestBefore, const char* written);

}  // namespace fuzzing
