// Fuzz target: arbitrary bytes as the drawing PLAN.DXF, converted once with a
// fixed settings file (fixtures/settings.ins): into the encoded file, or,
// when the input's length is a multiple of 4, into the text listing.  Both
// forms read the drawing alike: converting every input into both doubled its
// time for the few units only the listing reaches.  A mutation of the length
// moves any input to the other form.
//
// A conversion ends with 0 and a complete PLAN.TZP, which the project's own
// reader accepts when it is encoded; or with message 8 (too many points), 10
// (no drawing) or 11 (a drawing cut off inside a section) and no PLAN.TZP;
// or, for the encoded file only, with message 2 or 12 and no PLAN.TZP when
// an arc refers to a line record whose index its triple cannot hold.
// Nothing else can happen to a drawing whose settings are sound.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "tzp/tzp_file.h"

namespace {

void convertOnce(std::initializer_list<const char*> options, const std::string& head,
                 const std::string& tail, bool encoded) {
    fuzzing::removeFile("PLAN.TZP");
    int code = fuzzing::runConverter(options);
    if (code == 0) {
        fuzzing::expectFolder({"PLAN.DXF", "PLAN.INS", "PLAN.TZP"}, code);
        fuzzing::expectFraming("PLAN.TZP", head, tail, code);
        tzp::Drawing drawing;
        tzp::ReadError error;
        if (encoded && !tzp::decodeTzp(fuzzing::fileBytes("PLAN.TZP"), drawing, error))
            fuzzing::fail(("the reader refuses PLAN.TZP: " + error.reason).c_str(), code);
    } else if (code == 8 || code == 10 || code == 11 || ((code == 2 || code == 12) && encoded)) {
        fuzzing::expectFolder({"PLAN.DXF", "PLAN.INS"}, code);
    } else {
        fuzzing::fail("unexpected exit code of a conversion", code);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzing::setUp();
    fuzzing::putFile("PLAN.INS", fuzzing::readFixture("settings.ins"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    int lowestFree = fuzzing::lowestFreeDescriptor();
    fuzzing::putFile("PLAN.DXF", data, size);
    if (size % 4 != 0)  // three of four lengths: the encoded file, read back
        convertOnce({}, fuzzing::encodedHead(), fuzzing::kEncodedTail, true);
    else
        convertOnce({"-t"}, "* Punkte\r\n", "\r\n", false);
    fuzzing::endInput(lowestFree, "PLAN.TZP");
    return 0;
}
