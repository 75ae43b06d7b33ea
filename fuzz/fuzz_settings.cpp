// Fuzz target: arbitrary bytes as the settings file PLAN.INS, with a fixed
// small drawing (fixtures/drawing.dxf) that uses layers, line types, blocks
// and every converted entity.
//
// A conversion ends with 0 and a complete PLAN.TZP, or with message 4 (a
// number above its maximum) or 9 (too many records) and no PLAN.TZP.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzing::setUp();
    fuzzing::putFile("PLAN.DXF", fuzzing::readFixture("drawing.dxf"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    int lowestFree = fuzzing::lowestFreeDescriptor();
    fuzzing::putFile("PLAN.INS", data, size);
    fuzzing::removeFile("PLAN.TZP");
    int code = fuzzing::runConverter();
    if (code == 0) {
        fuzzing::expectFolder({"PLAN.DXF", "PLAN.INS", "PLAN.TZP"}, code);
        fuzzing::expectFraming("PLAN.TZP", fuzzing::encodedHead(), fuzzing::kEncodedTail, code);
    } else if (code == 4 || code == 9) {
        fuzzing::expectFolder({"PLAN.DXF", "PLAN.INS"}, code);
    } else {
        fuzzing::fail("unexpected exit code of a conversion", code);
    }
    fuzzing::endInput(lowestFree, "PLAN.TZP");
    return 0;
}
