// dxf-tzp: converts PLAN.DXF into PLAN.TZP, or writes PLAN.INS first.
#include "app/run.h"
#include "io/signal_cleanup.h"

int main(int argc, char** argv) {
    // Interrupted, the run removes its temporary file; only the program does
    // this, the converter run by tests and fuzzers leaves their signals alone.
    dxftzp::installSignalCleanup();
    return dxftzp::runDxfTzp(argc, argv);
}
