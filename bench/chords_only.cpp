// The converter with SPLINE and ELLIPSE drawn as chords alone, at the same
// tolerance: the command line of dxf-tzp, for bench/curve-corpus.py to count
// the records that the arcs of a chain save.  Not installed.
#include "app/run.h"

int main(int argc, char** argv) {
    dxftzp::RunHooks hooks;
    hooks.curveArcs = false;
    return dxftzp::runDxfTzp(argc, argv, hooks);
}
