// The program tzp-svg: where the picture goes, its messages and exit codes,
// and that a failed run leaves no picture behind.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "tzp_test_support.h"

namespace {

using namespace tzp_testing;
using testing_support::fileExists;
using testing_support::listDir;
using testing_support::readFile;
using testing_support::TempDir;
using testing_support::writeFile;

// A valid encoded file: the smallest drawing with one segment.
std::string encodedFile(const TempDir& dir) {
    // The folder afterwards holds PLAN.DXF, PLAN.INS and PLAN.TZP. Because the run with -t comes
    // last, PLAN.TZP contains the text listing, while the encoded bytes are the return value; a
    // test that needs an encoded file on disk must write it.
    writeFile(dir.file("PLAN.DXF"), dxfDrawing(line("A", 0, 0, 500, 500)));
    Conversion c = convertTwice(dir.path, "PLAN");
    // EXPECT, because ASSERT cannot be used in a function that returns a value. After a failure
    // the test goes on with whatever was read until then.
    EXPECT_TRUE(c.ok) << c.failure;
    return c.encoded;
}

TEST(TzpSvgTool, PictureGoesBesideTheInputOrWhereItIsNamed) {
    TempDir dir;
    std::string tzp = encodedFile(dir);
    // The dot in the folder name must not be taken for the start of an extension: v1.2/PLAN has to
    // give v1.2/PLAN.svg and not v1.svg.
    ASSERT_EQ(::mkdir(dir.file("v1.2").c_str(), 0777), 0);
    const struct {
        std::string input, arguments, picture;
    } cases[] = {
        {"PLAN.TZP", "PLAN.TZP", "PLAN.svg"},
        {"v1.2/PLAN", "v1.2/PLAN", "v1.2/PLAN.svg"},  // no extension: one is added
        {"v1.2/B.tzp", "v1.2/B.tzp OUT.SVG", "OUT.SVG"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        // For the first case this replaces the listing in PLAN.TZP with the encoded file, and the
        // run to standard output below depends on it.
        writeFile(dir.file(c.input), tzp);
        RunResult r = runPreviewIn(dir.path, c.arguments);
        EXPECT_EQ(r.exitCode, 0) << r.console;
        EXPECT_EQ(r.console, "");
        std::string svg = readFile(dir.file(c.picture));
        EXPECT_EQ(svg.compare(0, 5, "<?xml"), 0);
        EXPECT_NE(svg.find("</svg>"), std::string::npos);
    }
    // Standard error is dropped, so the console holds the picture alone and can be compared byte
    // for byte with the file from the first case.
    RunResult out = runPreviewIn(dir.path, "PLAN.TZP -", false);
    EXPECT_EQ(out.exitCode, 0);
    EXPECT_EQ(out.console, readFile(dir.file("PLAN.svg")));
}

// The listing that dxf-tzp -t writes under the encoded file's name is drawn
// like the encoded file; a damaged one is refused with its byte and line.
TEST(TzpSvgTool, ReadsTheTextListingToo) {
    TempDir dir;
    std::string tzp = encodedFile(dir);  // the last run wrote the listing into PLAN.TZP
    std::string listing = readFile(dir.file("PLAN.TZP"));
    // Makes sure that the input really is the listing, since an encoded file would be drawn too
    // and the test would show nothing.
    ASSERT_EQ(listing.compare(0, 10, "* Punkte\r\n"), 0);
    RunResult r = runPreviewIn(dir.path, "PLAN.TZP");
    EXPECT_EQ(r.exitCode, 0) << r.console;
    EXPECT_EQ(r.console, "");
    EXPECT_NE(readFile(dir.file("PLAN.svg")).find("PLAN (Textausgabe)"), std::string::npos);

    std::size_t lines = listing.find("* Linien");
    // The listing is cut where the lines begin, after its heading and points 0 and 1. The added
    // fourth line carries point number 0 where 2 is due, and that number stands behind four
    // blanks, hence byte lines + 4.
    writeFile(dir.file("BAD.TZP"), listing.substr(0, lines) + "    0  1  1     0    99\r\n");
    RunResult bad = runPreviewIn(dir.path, "BAD.TZP");
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_EQ(bad.console,
              "tzp-svg: BAD.TZP ist keine gültige Textausgabe von dxf-tzp: Fehler bei Byte " +
                  std::to_string(lines + 4) + ": Zeile 4: Punktnummer 0 statt 2\n");
    EXPECT_FALSE(fileExists(dir.file("BAD.svg")));
}

TEST(TzpSvgTool, InputThatIsNoTzpFileEndsWithCodeOne) {
    TempDir dir;
    std::string tzp = encodedFile(dir);
    // The last three bytes are the end record, '1' and its line break, so the reader gets to the
    // end of the data and reports that position.
    writeFile(dir.file("CUT.TZP"), tzp.substr(0, tzp.size() - 3));
    RunResult cut = runPreviewIn(dir.path, "CUT.TZP");
    EXPECT_EQ(cut.exitCode, 1);
    EXPECT_NE(cut.console.find("Fehler bei Byte " + std::to_string(tzp.size() - 3)),
              std::string::npos)
        << cut.console;

    // A folder must be reported like a missing file, although POSIX systems let a program open one
    // for reading and fail only when it reads.
    for (const char* name : {"MISSING.TZP", "."}) {
        RunResult r = runPreviewIn(dir.path, name);
        EXPECT_EQ(r.exitCode, 1) << name;
        EXPECT_EQ(r.console,
                  std::string("tzp-svg: Kann Datei ") + name + " nicht zum Lesen öffnen!\n");
    }
    // This text does not start like the listing, so it is judged as an encoded file and fails on
    // its first byte.
    writeFile(dir.file("TEXT.TZP"), "Punkte: 3\r\n");
    RunResult text = runPreviewIn(dir.path, "TEXT.TZP");
    EXPECT_EQ(text.exitCode, 1);
    EXPECT_NE(text.console.find("TEXT.TZP ist keine gültige TZP-Datei: Fehler bei Byte 0: "),
              std::string::npos)
        << text.console;
    // The exact list shows that no run left a picture or a temporary file; PLAN.* comes from
    // encodedFile.
    EXPECT_EQ(listDir(dir.path), (std::vector<std::string>{"CUT.TZP", "PLAN.DXF", "PLAN.INS",
                                                           "PLAN.TZP", "TEXT.TZP"}));
}

TEST(TzpSvgTool, PictureThatCannotBeWrittenEndsWithCodeTwoAndLeavesNothing) {
    TempDir dir;
    writeFile(dir.file("GOOD.TZP"), encodedFile(dir));
    ASSERT_EQ(::mkdir(dir.file("GOOD.svg").c_str(), 0777), 0);   // a folder where the picture goes
    // Opening a pipe for writing waits for a reader, so a program that simply opened it would hang
    // here.
    ASSERT_EQ(::mkfifo(dir.file("PIPE.svg").c_str(), 0666), 0);  // no plain file: not replaced
    // Taken after the folder and the pipe are made, so that both count as present before the runs.
    const std::vector<std::string> before = listDir(dir.path);
    // ./GOOD.TZP spells the input differently, so comparing the two names as text would not find
    // the clash. /dev/full accepts the opening and fails on writing; the redirection covers
    // standard output alone, so the message still reaches the console.
    const struct {
        std::string arguments, message;
    } cases[] = {
        {"GOOD.TZP", "tzp-svg: Kann Datei GOOD.svg nicht zum Schreiben öffnen!\n"},
        {"GOOD.TZP PIPE.svg", "tzp-svg: Kann Datei PIPE.svg nicht zum Schreiben öffnen!\n"},
        {"GOOD.TZP NOWHERE/P.svg",
         "tzp-svg: Kann Datei NOWHERE/P.svg nicht zum Schreiben öffnen!\n"},
        {"GOOD.TZP ./GOOD.TZP",
         "tzp-svg: ./GOOD.TZP ist die TZP-Datei selbst und wird nicht überschrieben\n"},
        {"GOOD.TZP - >/dev/full",
         "tzp-svg: Kann Datei (Standardausgabe) nicht zum Schreiben öffnen!\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        RunResult r = runPreviewIn(dir.path, c.arguments);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_EQ(r.console, c.message);
        EXPECT_EQ(listDir(dir.path), before);
        // The list above does not look into folders, so a file left inside GOOD.svg needs its own
        // check.
        EXPECT_TRUE(listDir(dir.file("GOOD.svg")).empty());
    }
    EXPECT_EQ(readFile(dir.file("GOOD.TZP")).compare(0, 1, "\x1A"), 0);
    struct stat pipe;
    ASSERT_EQ(::stat(dir.file("PIPE.svg").c_str(), &pipe), 0);
    // The list compares names alone; a plain file put in place of the pipe would show up only
    // here.
    EXPECT_TRUE(S_ISFIFO(pipe.st_mode));
}

TEST(TzpSvgTool, CommandLine) {
    TempDir dir;
    RunResult none = runPreviewIn(dir.path, "");
    EXPECT_EQ(none.exitCode, 0);
    EXPECT_EQ(none.console.compare(0, 8, "tzp-svg "), 0) << none.console;
    // Help wins over other arguments: PLAN.TZP does not exist in this folder, and the output is
    // still the plain help text.
    for (const char* help : {"--help", "-h", "--vertices -h PLAN.TZP"})
        EXPECT_EQ(runPreviewIn(dir.path, help).console, none.console) << help;
    RunResult version = runPreviewIn(dir.path, "--version");
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.console, std::string("tzp-svg ") + DXF_TZP_VERSION + "\n");
    // No input file exists here, so these messages must come from the command line before a file
    // is opened. 299 and 100001 lie just outside the allowed widths, and -800 after --width counts
    // as its value, not as an option.
    const struct {
        std::string arguments, message;
    } wrong[] = {
        {"-x PLAN.TZP", "tzp-svg: Unbekannte Option -x\n"},
        {"A.TZP B.svg C.svg", "tzp-svg: Zu viele Argumente: C.svg\n"},
        {"PLAN.TZP --width", "tzp-svg: Zur Option --width fehlt die Breite\n"},
        {"--width 299 PLAN.TZP",
         "tzp-svg: Ungültige Breite 299: erlaubt sind 300 bis 100000 Pixel\n"},
        {"--width=100001 PLAN.TZP",
         "tzp-svg: Ungültige Breite 100001: erlaubt sind 300 bis 100000 Pixel\n"},
        {"--width 12x PLAN.TZP",
         "tzp-svg: Ungültige Breite 12x: erlaubt sind 300 bis 100000 Pixel\n"},
        {"--width -800 PLAN.TZP",
         "tzp-svg: Ungültige Breite -800: erlaubt sind 300 bis 100000 Pixel\n"},
        {"--width= PLAN.TZP", "tzp-svg: Ungültige Breite : erlaubt sind 300 bis 100000 Pixel\n"},
    };
    for (const auto& c : wrong) {
        RunResult r = runPreviewIn(dir.path, c.arguments);
        EXPECT_EQ(r.exitCode, 3) << c.arguments;
        EXPECT_NE(r.console.find(c.message), std::string::npos) << r.console;
    }
    EXPECT_TRUE(listDir(dir.path).empty());
}

// --width and --vertices reach the picture; "--" ends the options.
TEST(TzpSvgTool, OptionsReachThePicture) {
    TempDir dir;
    // The leading dash makes the name look like an option, so it can be passed only after "--".
    writeFile(dir.file("-P.TZP"), encodedFile(dir));
    // The single dash at the end still means standard output after "--". The first case gives no
    // width and so fixes the default of 1200; the others use both ways to write --width.
    const struct {
        std::string arguments, width;
        bool vertices;
    } cases[] = {
        {"-- -P.TZP -", "1200", false},
        {"--width 800 -- -P.TZP -", "800", false},
        {"--vertices --width=4000 -- -P.TZP -", "4000", true},
    };
    for (const auto& c : cases) {
        RunResult r = runPreviewIn(dir.path, c.arguments, false);
        EXPECT_EQ(r.exitCode, 0) << c.arguments;
        EXPECT_NE(r.console.find("width=\"" + c.width + "\""), std::string::npos) << c.arguments;
        // Comparing with the flag checks both directions: without --vertices the picture must not
        // contain the class.
        EXPECT_EQ(r.console.find("class=\"eckpunkt\"") != std::string::npos, c.vertices)
            << c.arguments;
    }
}

}  // namespace
