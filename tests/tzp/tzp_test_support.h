// Helpers of the tests of the TZP reader and of tzp-svg: small drawings,
// settings with every number non-zero, the two conversions of a drawing, and
// runs of the preview program and of the optional outside tools.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "test_support.h"

namespace tzp_testing {

using testing_support::RunResult;

// Runs a shell command; its standard output, and its standard error when
// `withErrors`, come back.
inline RunResult shell(const std::string& command, bool withErrors = true) {
    std::string full =
        "{ " + command + " ; }" + (withErrors ? " 2>&1" : " 2>/dev/null") + " </dev/null";
    return testing_support::runCommand(full);
}

inline std::string shellQuoted(const std::string& s) {
    std::string out = "'";
    for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// Runs the built tzp-svg inside `dir`.
inline RunResult runPreviewIn(const std::string& dir, const std::string& arguments,
                              bool withErrors = true) {
    return shell("cd " + shellQuoted(dir) + " && " + shellQuoted(TZP_SVG_BINARY) + " " + arguments,
                 withErrors);
}

inline bool haveProgram(const std::string& name) {
    return shell("command -v " + shellQuoted(name) + " >/dev/null").exitCode == 0;
}

// ---- drawings ---------------------------------------------------------------

// A drawing with the header extents (0, 0) to (size, size), an optional block
// definition, and these entities (pairs as "code\nvalue\n" lines).
inline std::string dxfDrawing(const std::string& entities, double size = 1000,
                              const std::string& blockName = "") {
    std::string s = "0\nSECTION\n2\nHEADER\n9\n$EXTMIN\n10\n0.0\n20\n0.0\n9\n$EXTMAX\n10\n" +
                    std::to_string(size) + "\n20\n" + std::to_string(size) + "\n0\nENDSEC\n";
    if (!blockName.empty())
        s += "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n8\n0\n2\n" + blockName +
             "\n70\n0\n10\n0.0\n20\n0.0\n0\nENDBLK\n0\nENDSEC\n";
    return s + "0\nSECTION\n2\nENTITIES\n" + entities + "0\nENDSEC\n0\nEOF\n";
}

inline std::string num(double v) {
    char text[64];
    std::snprintf(text, sizeof text, "%.6f", v);
    return text;
}

inline std::string line(const std::string& layer, double x1, double y1, double x2, double y2) {
    return "0\nLINE\n8\n" + layer + "\n10\n" + num(x1) + "\n20\n" + num(y1) + "\n11\n" + num(x2) +
           "\n21\n" + num(y2) + "\n";
}

inline std::string circle(const std::string& layer, double x, double y, double r) {
    return "0\nCIRCLE\n8\n" + layer + "\n10\n" + num(x) + "\n20\n" + num(y) + "\n40\n" + num(r) +
           "\n";
}

// Angles in degrees, counter-clockwise from the start to the end.
inline std::string arc(const std::string& layer, double x, double y, double r, double start,
                       double end) {
    return "0\nARC\n8\n" + layer + "\n10\n" + num(x) + "\n20\n" + num(y) + "\n40\n" + num(r) +
           "\n50\n" + num(start) + "\n51\n" + num(end) + "\n";
}

struct Vertex {
    double x, y, bulge;
};

inline std::string polyline(const std::string& layer, const std::vector<Vertex>& vertices,
                            bool closed) {
    std::string s = "0\nPOLYLINE\n8\n" + layer + "\n66\n1\n70\n" + (closed ? "1" : "0") + "\n";
    for (const Vertex& v : vertices) {
        s += "0\nVERTEX\n8\n" + layer + "\n10\n" + num(v.x) + "\n20\n" + num(v.y) + "\n";
        if (v.bulge != 0) s += "42\n" + num(v.bulge) + "\n";
    }
    return s + "0\nSEQEND\n8\n" + layer + "\n";
}

inline std::string lwpolyline(const std::string& layer, const std::vector<Vertex>& vertices,
                              bool closed) {
    std::string s = "0\nLWPOLYLINE\n8\n" + layer + "\n90\n" + std::to_string(vertices.size()) +
                    "\n70\n" + (closed ? "1" : "0") + "\n";
    for (const Vertex& v : vertices) {
        s += "10\n" + num(v.x) + "\n20\n" + num(v.y) + "\n";
        if (v.bulge != 0) s += "42\n" + num(v.bulge) + "\n";
    }
    return s;
}

inline std::string point(const std::string& layer, double x, double y) {
    return "0\nPOINT\n8\n" + layer + "\n10\n" + num(x) + "\n20\n" + num(y) + "\n";
}

inline std::string insert(const std::string& layer, const std::string& block, double x, double y) {
    return "0\nINSERT\n8\n" + layer + "\n2\n" + block + "\n10\n" + num(x) + "\n20\n" + num(y) +
           "\n";
}

// ---- settings and conversions ----------------------------------------------

// The generated settings file with a non-zero number on every record: the
// i-th E record (from 0) gets level (i mod 99) + 1, line type (i mod 9) + 1
// and colour (7 i mod 99) + 1; the i-th L record (i mod 99) + 1, the i-th B
// record (i mod 98) + 2, and the P record 5.
inline std::string nonZeroSettings(const std::string& generated) {
    std::string out;
    unsigned e = 0, l = 0, b = 0;
    std::size_t pos = 0;
    while (pos < generated.size()) {
        std::size_t end = generated.find("\r\n", pos);
        std::string text =
            generated.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
        pos = end == std::string::npos ? generated.size() : end + 2;
        char numbers[32];
        if (text.compare(0, 2, "E ") == 0 && text.size() >= 14) {
            std::snprintf(numbers, sizeof numbers, "E %03u %03u %03u ", e % 99 + 1, e % 9 + 1,
                          7 * e % 99 + 1);
            text = numbers + text.substr(14);
            ++e;
        } else if (text.compare(0, 2, "L ") == 0 && text.size() >= 6) {
            std::snprintf(numbers, sizeof numbers, "L %03u ", l % 99 + 1);
            text = numbers + text.substr(6);
            ++l;
        } else if (text.compare(0, 2, "B ") == 0 && text.size() >= 6) {
            std::snprintf(numbers, sizeof numbers, "B %03u ", b % 98 + 2);
            text = numbers + text.substr(6);
            ++b;
        } else if (text == "P 000") {
            text = "P 005";
        }
        out += text + "\r\n";
    }
    return out;
}

struct Conversion {
    bool ok = false;
    std::string failure;  // what went wrong when not ok
    int exitCode = 0;     // of the run that went wrong
    std::string settings, encoded, listing;
};

// Generates the settings of `NAME.DXF` in `dir`, makes every number non-zero,
// then converts once encoded and once with -t.
inline Conversion convertTwice(const std::string& dir, const std::string& name) {
    using testing_support::readFile;
    using testing_support::runIn;
    Conversion c;
    RunResult gen = runIn(dir, {name});
    if (gen.exitCode != 0) {
        c.failure = "settings generation ended with " + std::to_string(gen.exitCode);
        c.exitCode = gen.exitCode;
        return c;
    }
    c.settings = nonZeroSettings(readFile(dir + "/" + name + ".INS"));
    testing_support::writeFile(dir + "/" + name + ".INS", c.settings);
    RunResult enc = runIn(dir, {name});
    if (enc.exitCode != 0) {
        c.failure = "conversion ended with " + std::to_string(enc.exitCode);
        c.exitCode = enc.exitCode;
        return c;
    }
    c.encoded = readFile(dir + "/" + name + ".TZP");
    RunResult text = runIn(dir, {name, "-t"});
    if (text.exitCode != 0) {
        c.failure = "text listing ended with " + std::to_string(text.exitCode);
        c.exitCode = text.exitCode;
        return c;
    }
    c.listing = readFile(dir + "/" + name + ".TZP");
    c.ok = true;
    return c;
}

}  // namespace tzp_testing
