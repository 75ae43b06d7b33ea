/*
 * Announces the file, rewinds both scratch files, as either writer reads them from their start,
 * and runs one of the two; only the encoded form can return false.
 */
#include "output/output_file.h"

#include "output/encoded_writer.h"
#include "output/text_listing.h"

namespace dxftzp {

bool writeOutputFile(TextWriter& w, const OutputInput& in, bool textListing, Console& console) {
    consolePrint(console, "Schreibe TZP-Datei %s.TZP ", in.projectName);
    rewindScratch(*in.model->lineScratch);
    rewindScratch(*in.model->arcScratch);
    if (textListing) {
        consolePrint(console, "im Textmodus\n");
        writeTextListing(w, in);
        return true;
    }
    consolePrint(console, "\n");
    return writeEncodedFile(w, in, console);
}

}  // namespace dxftzp
