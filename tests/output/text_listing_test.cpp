// The text listing of the drawing model, byte for byte.
#include "output/text_listing.h"

#include <gtest/gtest.h>

#include <string>

#include "output_test_support.h"

namespace {

using namespace output_testing;

TEST(TextListing, FieldsAndTitles) {
    Model m(0, 0, 0);
    // Headings appear even for empty tables. \x94 is the DOS code page's ö.
    EXPECT_EQ(write(m, 65.5f, true).file, "* Punkte\r\n* Linien\r\n* Kreisb\x94gen\r\n");

    Model n(2, 2, 0);
    // Coordinates print swapped, divided by 65.5 and offset by -1: 131 gives 1.000 and 65 gives
    // -0.008.
    n.model->points[0] = PointRecord{65, 131, 3, 0};
    // Added by hand since the model was built without arcs. -131 is scaled without the offset,
    // giving -2.000.
    appendArcRecord(*n.model, ArcRecord{7, -131});
    Written w = write(n, 65.5f, true);
    EXPECT_EQ(w.console, "Schreibe TZP-Datei PLAN.TZP im Textmodus\n");
    EXPECT_EQ(w.file,
              "* Punkte\r\n"
              "    0 00 03      1.000     -0.008\r\n"
              "    1 00 00     -1.000     -0.985\r\n"
              "* Linien\r\n"
              "    0  1  1     0     1\r\n"
              "    1  1  1     0     1\r\n"
              "* Kreisb\x94gen\r\n"
              "    0     7     -2.000\r\n");
}

}  // namespace
