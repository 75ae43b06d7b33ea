// Fuzz target: bytes as a TZP file of either form, read as tzp-svg reads it
// and drawn.  A file that is read must give a whole picture, whatever the
// numbers it holds (a listing may hold any decimal); nothing is read outside
// the bytes, and no number of the picture is formed with undefined behaviour.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "tzp/sheet.h"
#include "tzp/svg_picture.h"
#include "tzp/tzp_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    tzp::Sheet sheet;
    tzp::ReadError error;
    if (tzp::looksLikeListing(bytes)) {
        if (!tzp::decodeListing(bytes, sheet, error)) {
            if (error.offset > size) __builtin_trap();
            return 0;
        }
    } else {
        tzp::Drawing drawing;
        if (!tzp::decodeTzp(bytes, drawing, error)) {
            if (error.offset > size) __builtin_trap();
            return 0;
        }
        sheet = tzp::sheetOf(drawing);
    }
    tzp::SvgOptions options;
    options.vertices = size % 2 == 1;
    options.width = tzp::kMinimumWidth + static_cast<int>(size % 4000);
    std::string svg = tzp::renderSvg(sheet, options);
    if (svg.compare(0, 5, "<?xml") != 0 || svg.compare(svg.size() - 7, 7, "</svg>\n") != 0)
        __builtin_trap();
    return 0;
}
