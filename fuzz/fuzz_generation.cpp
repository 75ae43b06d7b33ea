// Fuzz target: arbitrary bytes as the drawing PLAN.DXF without a settings
// file, so that the run generates PLAN.INS from the drawing's names.
//
// A generation ends with 0 and a complete PLAN.INS, or with message 9 (too
// many layers, line types or blocks), 10 (no drawing) or 11 (a drawing cut
// off inside a section) and no PLAN.INS.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzing::setUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    int lowestFree = fuzzing::lowestFreeDescriptor();
    fuzzing::putFile("PLAN.DXF", data, size);
    fuzzing::removeFile("PLAN.INS");
    int code = fuzzing::runConverter();
    if (code == 0) {
        fuzzing::expectFolder({"PLAN.DXF", "PLAN.INS"}, code);
        fuzzing::expectFraming("PLAN.INS",
                               "* Installationsdatei Projekt: " + fuzzing::project() + "\r\n",
                               "*\r\n", code);
    } else if (code == 9 || code == 10 || code == 11) {
        fuzzing::expectFolder({"PLAN.DXF"}, code);
    } else {
        fuzzing::fail("unexpected exit code of a settings generation", code);
    }
    fuzzing::endInput(lowestFree, "PLAN.INS");
    return 0;
}
