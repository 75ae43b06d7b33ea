// tzp-svg: draws a TZP file, encoded or as text listing, as an SVG picture.
//
//   tzp-svg [--width PIXELS] [--vertices] PLAN.TZP [PLAN.svg]
//
// Without a second argument the picture goes beside the input, its extension
// replaced by .svg; "-" writes it to standard output.  The picture is written
// as the converter writes its files (io/target_file.h): to a temporary file
// beside the target, renamed over it when complete, so a failed run leaves no
// partial picture; a target that could not be written in place (read-only,
// or no plain file) is refused and stays.  Messages go to standard error, in
// German, UTF-8.  Exit codes: 0 picture written (or usage or version shown),
// 1 input not readable or neither an encoded TZP file nor a text listing,
// 2 picture not writable, 3 wrong command line.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>
#include <string>
#include <vector>

#include "io/file_layer.h"
#include "io/target_file.h"
#include "tzp/sheet.h"
#include "tzp/svg_picture.h"
#include "tzp/tzp_file.h"

namespace {

constexpr int kExitBadInput = 1;
constexpr int kExitCannotWrite = 2;
constexpr int kExitBadCommandLine = 3;
constexpr std::size_t kMaxInputBytes = std::size_t{256} << 20;

const char* const kUsage =
    "tzp-svg --- Vorschau einer TZP-Datei als SVG-Bild\n"
    "Aufruf: tzp-svg [<optionen>] <datei.TZP> [<bild.svg>]\n"
    "          <datei.TZP>        TZP-Datei, wie dxf-tzp sie schreibt: codiert\n"
    "                             oder als Textausgabe (dxf-tzp -t)\n"
    "          <bild.svg>         das Bild; ohne Angabe neben der TZP-Datei mit\n"
    "                             der Endung .svg, - schreibt auf die Standardausgabe\n"
    "Optionen: --width <pixel>    Breite des Bildes (300 bis 100000, sonst 1200)\n"
    "          --vertices         auch die Punkte der Linien zeigen\n"
    "          -h, --help         diese Hilfe\n"
    "          --version          die Version\n";

struct Exit {
    int code;
};

[[noreturn]] void fail(int code, const std::string& message) {
    std::fprintf(stderr, "tzp-svg: %s\n", message.c_str());
    throw Exit{code};
}

std::string cannotRead(const std::string& name) {
    return "Kann Datei " + name + " nicht zum Lesen öffnen!";
}

std::string cannotWrite(const std::string& name) {
    return "Kann Datei " + name + " nicht zum Schreiben öffnen!";
}

// The whole file, or as much of it as decides that it is no TZP file.
std::string readInput(const std::string& name) {
    std::FILE* f = std::fopen(name.c_str(), "rb");
    if (f == nullptr) fail(kExitBadInput, cannotRead(name));
    std::string bytes;
    std::vector<char> block(1 << 16);
    bool failed = false;
    for (;;) {
        std::size_t n = std::fread(block.data(), 1, block.size(), f);
        bytes.append(block.data(), n);
        if (n < block.size()) {
            failed = std::ferror(f) != 0;
            break;
        }
        // A file that begins like neither form is decided by its first byte.
        if (static_cast<unsigned char>(bytes[0]) != tzp::kOpeningTag && bytes[0] != '*') break;
        if (bytes.size() > kMaxInputBytes) break;
    }
    std::fclose(f);
    if (failed) fail(kExitBadInput, cannotRead(name));
    if (bytes.size() > kMaxInputBytes)
        fail(kExitBadInput, name + " ist keine gültige TZP-Datei: Fehler bei Byte " +
                                std::to_string(kMaxInputBytes) +
                                ": die Datei ist größer als 256 MiB");
    return bytes;
}

// PLAN.TZP -> PLAN.svg; a name without extension gets one.
std::string pictureNameFor(const std::string& input) {
    std::size_t slash = input.rfind('/');
    std::size_t base = slash == std::string::npos ? 0 : slash + 1;
    std::size_t dot = input.rfind('.');
    if (dot == std::string::npos || dot <= base) return input + ".svg";
    return input.substr(0, dot) + ".svg";
}

bool sameFile(const std::string& a, const std::string& b) {
    struct stat sa, sb;
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

void writeToStandardOutput(const std::string& svg) {
    bool ok = std::fwrite(svg.data(), 1, svg.size(), stdout) == svg.size();
    ok = std::fflush(stdout) == 0 && ok;
    if (!ok) fail(kExitCannotWrite, cannotWrite("(Standardausgabe)"));
}

// Writes beside the target and renames over it; nothing is left on failure.
void writePicture(const std::string& target, const std::string& svg) {
    static const dxftzp::FileLayer disk = dxftzp::realFiles();
    dxftzp::TargetFile file;
    bool ok = dxftzp::openTargetFile(file, target, disk);
    ok = ok && std::fwrite(svg.data(), 1, svg.size(), file.file) == svg.size();
    ok = ok && dxftzp::commitTargetFile(file);
    if (!ok) fail(kExitCannotWrite, cannotWrite(target));
}

struct CommandLine {
    std::vector<std::string> names;
    tzp::SvgOptions options;
    bool answered = false;  // the usage or version was asked for and printed
};

[[noreturn]] void wrongCommandLine(const std::string& message) {
    std::fputs(kUsage, stderr);
    fail(kExitBadCommandLine, message);
}

// A whole number of pixels within the picture's limits.
int widthOf(const std::string& text) {
    char* end = nullptr;
    errno = 0;
    long v = text.empty() || text[0] == '-' || text[0] == '+' || text[0] == ' '
                 ? 0
                 : std::strtol(text.c_str(), &end, 10);
    if (end == nullptr || *end != '\0' || errno != 0 || v < tzp::kMinimumWidth ||
        v > tzp::kMaximumWidth)
        wrongCommandLine("Ungültige Breite " + text + ": erlaubt sind " +
                         std::to_string(tzp::kMinimumWidth) + " bis " +
                         std::to_string(tzp::kMaximumWidth) + " Pixel");
    return static_cast<int>(v);
}

CommandLine parseCommandLine(int argc, char** argv) {
    CommandLine c;
    bool options = true;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (options && a == "--") {
            options = false;
        } else if (options && (a == "-h" || a == "--help")) {
            std::fputs(kUsage, stdout);
            c.answered = true;
            return c;
        } else if (options && a == "--version") {
            std::printf("tzp-svg %s\n", DXF_TZP_VERSION);
            c.answered = true;
            return c;
        } else if (options && a == "--vertices") {
            c.options.vertices = true;
        } else if (options && a == "--width") {
            if (i + 1 == argc) wrongCommandLine("Zur Option --width fehlt die Breite");
            c.options.width = widthOf(argv[++i]);
        } else if (options && a.compare(0, 8, "--width=") == 0) {
            c.options.width = widthOf(a.substr(8));
        } else if (options && a.size() > 1 && a[0] == '-') {
            wrongCommandLine("Unbekannte Option " + a);
        } else {
            c.names.push_back(a);
        }
    }
    if (c.names.size() > 2) wrongCommandLine("Zu viele Argumente: " + c.names[2]);
    return c;
}

// The name of a listing's caption: the file's name without folder and extension.
std::string listingName(const std::string& input) {
    std::size_t slash = input.rfind('/');
    std::string base = slash == std::string::npos ? input : input.substr(slash + 1);
    std::size_t dot = base.rfind('.');
    return dot == std::string::npos || dot == 0 ? base : base.substr(0, dot);
}

// The sheet of either form of the file; a file of neither ends the run.
tzp::Sheet readSheet(const std::string& input, tzp::SvgOptions& options) {
    std::string bytes = readInput(input);
    tzp::ReadError error;
    if (tzp::looksLikeListing(bytes)) {
        tzp::Sheet sheet;
        if (!tzp::decodeListing(bytes, sheet, error))
            fail(kExitBadInput, input +
                                    " ist keine gültige Textausgabe von dxf-tzp: Fehler bei Byte " +
                                    std::to_string(error.offset) + ": " + error.reason);
        options.name = tzp::typedText(listingName(input));
        return sheet;
    }
    tzp::Drawing drawing;
    if (!tzp::decodeTzp(bytes, drawing, error))
        fail(kExitBadInput, input + " ist keine gültige TZP-Datei: Fehler bei Byte " +
                                std::to_string(error.offset) + ": " + error.reason);
    return tzp::sheetOf(drawing);
}

int run(int argc, char** argv) {
    CommandLine c = parseCommandLine(argc, argv);
    if (c.answered) return 0;
    if (c.names.empty()) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    const std::string& input = c.names[0];
    std::string output = c.names.size() == 2 ? c.names[1] : pictureNameFor(input);
    tzp::Sheet sheet = readSheet(input, c.options);
    std::string svg = tzp::renderSvg(sheet, c.options);
    if (output == "-") {
        writeToStandardOutput(svg);
    } else {
        if (sameFile(input, output))
            fail(kExitCannotWrite,
                 output + " ist die TZP-Datei selbst und wird nicht überschrieben");
        writePicture(output, svg);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return run(argc, argv);
    } catch (const Exit& e) {
        return e.code;
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "tzp-svg: Fehler bei der Speicherzuweisung\n");
        return kExitBadInput;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tzp-svg: Fehler: %s\n", e.what());
        return kExitBadInput;
    }
}
