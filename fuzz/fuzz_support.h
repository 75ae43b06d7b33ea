// What the fuzz targets share: a private working folder, one run of the
// converter on the files in it, and the checks every run must pass.
//
// A target creates its folder once (LLVMFuzzerInitialize), writes each input
// as one of the project's files there and runs the converter in-process on
// the project <folder>/PLAN.  The working directory is left alone: libFuzzer
// resolves the dictionary, the corpus folders, crash artifacts and the logs
// of -jobs against it, some of them after LLVMFuzzerInitialize.  Anything
// that breaks a guarantee of the program aborts, so that libFuzzer keeps the
// input: an exit code the run cannot have, a file left where the run's
// result says there is none, a file that is not what a finished run writes,
// a file descriptor that stays open after the run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>

namespace fuzzing {

// Creates a fresh folder below $TMPDIR (or /tmp), removed with its files
// when the process exits.  The file names below are names in this folder.
void enterPrivateFolder();

// The bytes of a file of fuzz/fixtures.
std::string readFixture(const char* name);

void writeWhole(const char* name, const void* data, std::size_t size);
inline void writeWhole(const char* name, const std::string& bytes) {
    writeWhole(name, bytes.data(), bytes.size());
}
std::string readWhole(const char* name);
void removeIfThere(const char* name);

// The project name of the folder's PLAN files, "<folder>/PLAN".
const std::string& project();

// How a complete encoded PLAN.TZP of this project begins and ends.
std::string encodedHead();
extern const char* const kEncodedTail;

// Runs `dxf-tzp <project> <options>` with its console on /dev/null.
int runConverter(std::initializer_list<const char*> options = {});

[[noreturn]] void fail(const char* what, int exitCode);

// The folder holds exactly these names (any order).
void expectFolder(std::initializer_list<const char*> names, int exitCode);

// The file begins / ends with these bytes.
void expectFraming(const char* name, const std::string& head, const std::string& tail,
                   int exitCode);

// The lowest free file descriptor: taken before the runs of an input and
// compared after them, so that a descriptor a run leaves open is noticed.
// (Between inputs libFuzzer itself may open some, for its symbolizer.)
int lowestFreeDescriptor();
void expectNoOpenDescriptors(int lowestBefore);

}  // namespace fuzzing
