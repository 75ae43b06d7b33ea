// The report of what a conversion did not take over, as the user reads it:
// short German text in UTF-8, for standard error, never for a script.
//
//   Nicht übertragen:
//     Nicht umgesetzte Objektarten: TEXT (12), HATCH (2)
//     In der Installationsdatei fehlende Layer: WAND (3), TÜR (1) und 40 weitere Objekte
//     Polygon- und Polyflächennetze (POLYLINE): 3
//
// One line per reason that counted anything, in the tally's order: its
// names, each with the number of its entities, then those under further
// names together; a reason counted in total gives its number alone.  Names
// come from the drawing or the settings file in whatever encoding those use:
// a name that is UTF-8 stays so, any other is taken as Windows-1252, and
// control characters show as "?".  An empty name shows as "(ohne Namen)".
// After the losses, under a heading of its own, the blocks whose INSERTs
// were converted as their geometry (A records), with their INSERTs.
//
// The lines of the settings file that say less than a record follow under a
// heading of their own, one per line, by number and text, as the user looks
// them up in the file:
//
//   Unvollständige Einträge der Installationsdatei:
//     Zeile 7: E OO1 001 007 WAND
//     und 3 weitere Zeilen
#pragma once

#include <string>

#include "geometry/loss_tally.h"
#include "settings/settings_file.h"

namespace dxftzp {

// The whole report, each line ending in "\n"; empty when nothing was lost
// and no block converted as its geometry.
std::string lossReport(const LossTally& tally);

// The part of the settings file's lines; empty when there are none.
std::string incompleteLinesReport(const IncompleteLines& lines);

}  // namespace dxftzp
