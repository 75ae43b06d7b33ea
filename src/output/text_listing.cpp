/*
 * Prints the model as plain text, taking points from memory and lines and arcs from the scratch
 * files, one record per call and in stored order.
 */
#include "output/text_listing.h"

namespace dxftzp {

void writeTextListing(TextWriter& w, const OutputInput& in) {
    DrawingModel& m = *in.model;
    double scale = static_cast<double>(in.mapping.scale);
    // The origin is rounded to single precision first; widening it again does not bring the lost
    // digits back.
    double minX = static_cast<double>(static_cast<float>(in.mapping.minX));
    double minY = static_cast<double>(static_cast<float>(in.mapping.minY));
    writeText(w, "* Punkte\n");
    for (uint32_t i = 0; i < m.pointCount; ++i) {
        const PointRecord& p = m.points[i];
        // Dividing by the scale and adding the origin turns a stored coordinate back into drawing
        // units: 250 at scale 100 with origin 10 prints as 12.500.
        writeFormatted(w, "%5u %02u %02u %10.3f %10.3f\n", i, unsigned{p.reserved},
                       unsigned{p.pointType}, static_cast<double>(p.y) / scale + minY,
                       static_cast<double>(p.x) / scale + minX);
    }
    writeText(w, "* Linien\n");
    for (uint64_t k = 0; k < m.lineCount; ++k) {
        LineRecord r = nextLineRecord(m);
        writeFormatted(w, "%5llu %2u %2u %5u %5u\n", static_cast<unsigned long long>(k),
                       unsigned{r.level}, unsigned{r.lineType}, r.fromPoint, r.toPoint);
    }
    writeText(w, "* Kreisb\x94gen\n");
    for (uint64_t k = 0; k < m.arcCount; ++k) {
        ArcRecord a = nextArcRecord(m);
        writeFormatted(w, "%5llu %5u %10.3f\n", static_cast<unsigned long long>(k), a.lineIndex,
                       static_cast<double>(a.value) / scale);
    }
}

}  // namespace dxftzp
