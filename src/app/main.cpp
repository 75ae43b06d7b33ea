// dxf-tzp: converts PLAN.DXF into PLAN.TZP, or writes PLAN.INS first.
#include "app/run.h"

int main(int argc, char** argv) {
    return dxftzp::runDxfTzp(argc, argv);
}
