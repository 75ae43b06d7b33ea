// What the preview draws, whichever form of the TZP file it comes from: the
// points, the line records and their bends in plain numbers, with y upwards.
//
// The encoded file gives them in output units with its level list and scale;
// the text listing (dxf-tzp -t) gives the same records in drawing units with
// the line type of every line, but without level list, project name or scale.
// Both describe the same drawing: one is an affine image of the other, so the
// fitted picture is the same.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tzp/tzp_file.h"

namespace tzp {

struct SheetPoint {
    uint32_t type;
    double x, y;  // y upwards
};

struct SheetLine {
    uint32_t level;
    uint32_t lineType;  // 0 when the form does not hold it (the encoded file)
    uint32_t from, to;
};

// The bend of line `line`, in the sheet's units: as Arc of tzp_file.h.
struct SheetArc {
    uint32_t line;
    double value;
};

enum class SheetForm { Encoded, Listing };

struct Sheet {
    SheetForm form = SheetForm::Encoded;
    std::string project;             // the encoded file's bytes; empty for a listing
    double scale = 0;                // output units per drawing unit; 0 when unknown
    std::vector<LevelEntry> levels;  // the encoded file's level list
    std::vector<SheetPoint> points;
    std::vector<SheetLine> lines;
    std::vector<SheetArc> arcs;  // in increasing order of `line`

    bool hasLineTypes() const { return form == SheetForm::Listing; }
};

// The sheet of a decoded encoded file: every index refers to a record.
Sheet sheetOf(const Drawing& drawing);

// Whether the bytes begin as a text listing does.
bool looksLikeListing(std::string_view bytes);

// Decodes a text listing as dxf-tzp -t writes it (CR LF or LF line ends).
// False, with `error` set to the byte and the reason, for anything else;
// every index then refers to a record of `sheet` when it returns true.
bool decodeListing(std::string_view bytes, Sheet& sheet, ReadError& error);

}  // namespace tzp
