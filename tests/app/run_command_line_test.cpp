// The command line, the files a run opens and leaves, and the console bytes.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "test_support.h"

namespace {

using namespace testing_support;

const std::string kUsage =
    "\n"
    "DXF-TZP --- Umsetzung von AutoCad-DXF nach TZP (Tezap)\n"
    "Aufruf: DXF-TZP <projekt>\n"
    "          <projekt>          Projektname\n"
    "                             <projekt>.dxf wird erwartet\n"
    "Optionen: -v:<VerNum>        TZP-Versionsnummer\n"
    "                             0=vorl\xE4ufiges Format\n"
    "          -t                 Ausgabe erfolgt im Textmodus\n";

// The usage text without its leading empty line, then the options it does not name.
const std::string kHelp =
    kUsage.substr(1) +
    "          -u                 Installationsdatei um neue Namen erg\xE4nzen\n"
    "DXF-TZP -h, --help          diese Hilfe\n"
    "DXF-TZP --version           Programmversion\n";

// The ENTITIES section is empty, so a conversion has 0 points, 0 lines and 0 arcs and its whole
// output can be written out below.
const std::string kTinyDrawing =
    groups({{0, "SECTION"}, {2, "ENTITIES"}, {0, "ENDSEC"}, {0, "EOF"}});

// What a run prints when it finds no settings file: it reads the drawing, writes PLAN.INS and asks
// for a second start instead of converting. The literal is broken after \xFC because the b or f
// that follows would be read as another hexadecimal digit of the escape.
const std::string kGeneration =
    "\nLese DXF-Datei PLAN.DXF\n  Lese ENTITIES\n  Lese EOF\nSchreibe Installationsdatei "
    "PLAN.INS\n\xFC"
    "berpr\xFC"
    "fen Sie die Einstellungen und starten Sie DXF-TZP erneut!";

struct CommandCase {
    const char* purpose;
    std::vector<std::string> args;
    int exitCode;
    std::string console;
    std::vector<std::string> filesAfter;  // besides PLAN.DXF
};

// The expected exit codes are 1 for a drawing that cannot be opened, 3 for a TZP version other
// than 0 and 6 for an unknown option. The help and version options count only when they stand
// alone; with an option after them they are taken as the project. A long name is cut to nine
// characters for the file names, PLANABCDEFGH to PLANABCDE.
TEST(CommandLine, OptionsMessagesAndFiles) {
    const CommandCase cases[] = {
        {"no argument", {}, 0, kUsage, {}},
        {"-h", {"-h"}, 0, kHelp, {}},
        {"--help", {"--help"}, 0, kHelp, {}},
        {"--version", {"--version"}, 0, std::string("dxf-tzp ") + DXF_TZP_VERSION + "\n", {}},
        {"-h is a project name when options follow",
         {"-h", "-t"},
         1,
         "\nKann Datei -h.DXF nicht zum Lesen \xF6"
         "ffnen!\n",
         {}},
        {"--version too",
         {"--version", "-v:0"},
         1,
         "\nKann Datei --version.DXF nicht zum Lesen \xF6"
         "ffnen!\n",
         {}},
        {"-v:0 and -v:01 are accepted", {"PLAN", "-v:0", "-v:01"}, 0, kGeneration, {"PLAN.INS"}},
        {"-v:1",
         {"PLAN", "-v:1"},
         3,
         "\nFalscher Parameter -v:1, TZP-Version 1 nicht implimentiert!\n",
         {}},
        {"-v: alone",
         {"PLAN", "-v:"},
         3,
         "\nFalscher Parameter -v:, TZP-Version -48 nicht implimentiert!\n",
         {}},
        {"-v without colon", {"PLAN", "-v"}, 6, "\nUnbekannte Option -v\n", {}},
        {"the first argument is always the project",
         {"-t", "PLAN"},
         6,
         "\nUnbekannte Option PLAN\n",
         {}},
        {"missing drawing",
         {"NOPLAN"},
         1,
         "\nKann Datei NOPLAN.DXF nicht zum Lesen \xF6"
         "ffnen!\n",
         {}},
        {"a long project name is cut for the files only",
         {"PLANABCDEFGH"},
         1,
         "\nKann Datei PLANABCDE.DXF nicht zum Lesen \xF6"
         "ffnen!\n",
         {}},
    };
    for (const CommandCase& c : cases) {
        // A new folder for each case, so that a PLAN.INS written by one case cannot turn the next
        // one into a conversion.
        TempDir dir;
        writeFile(dir.file("PLAN.DXF"), kTinyDrawing);
        RunResult r = runIn(dir.path, c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.purpose;
        EXPECT_EQ(r.console, c.console) << c.purpose;
        std::vector<std::string> expected = c.filesAfter;
        expected.push_back("PLAN.DXF");
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(listDir(dir.path), expected) << c.purpose;
    }
}

// The nine characters are counted after the folder: plans/GRUNDRISS2026 leads to
// plans/GRUNDRISS.DXF and plans/GRUNDRISS.INS. The console and the Projekt line keep the name in
// full.
TEST(CommandLine, FileStemCutsTheNameAfterItsFolder) {
    TempDir dir;
    ASSERT_EQ(system(("mkdir '" + dir.file("plans") + "'").c_str()), 0);
    writeFile(dir.file("plans/GRUNDRISS.DXF"), kTinyDrawing);
    RunResult r = runIn(dir.path, {"plans/GRUNDRISS2026"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_NE(r.console.find("Lese DXF-Datei plans/GRUNDRISS2026.DXF\n"), std::string::npos);
    EXPECT_TRUE(fileExists(dir.file("plans/GRUNDRISS.INS")));
    EXPECT_NE(readFile(dir.file("plans/GRUNDRISS.INS")).find("Projekt: plans/GRUNDRISS2026\r\n"),
              std::string::npos);
}

TEST(CommandLine, ConversionAnnouncesItsSteps) {
    TempDir dir;
    writeFile(dir.file("PLAN.DXF"), kTinyDrawing);
    // An empty settings file is enough to make the run convert instead of generating settings.
    writeFile(dir.file("PLAN.INS"), "");
    RunResult r = runIn(dir.path, {"PLAN"});
    EXPECT_EQ(r.exitCode, 0);
    // The expected bytes follow two code pages: here ö is \x94 and ß is \xE1 as in the DOS code
    // page, while the messages on files that cannot be opened have ö as \xF6. The output ends
    // without a line break.
    EXPECT_EQ(r.console,
              "\nLese Installationsdatei PLAN.INS\nLese DXF-Datei PLAN.DXF\n  Lese ENTITIES\n"
              "  Lese EOF\n  Zeichnungsgrenzen neu bestimmt\nSchreibe TZP-Datei PLAN.TZP \n"
              "  Punkte: 0\n  Linien: 0\n  B\x94gen : 0\nDateigr\x94\xE1"
              "e: 0kb");
    // -tabc is expected to act as -t. The run replaces the encoded PLAN.TZP of the first one, and
    // the listing of an empty drawing is just its three headings.
    r = runIn(dir.path, {"PLAN", "-tabc"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_NE(r.console.find("Schreibe TZP-Datei PLAN.TZP im Textmodus\n"), std::string::npos);
    EXPECT_EQ(readFile(dir.file("PLAN.TZP")), "* Punkte\r\n* Linien\r\n* Kreisb\x94gen\r\n");
}

TEST(CommandLine, FilesNamedInAnotherCaseAreUsedUnderTheirOwnNames) {
    TempDir dir;
    writeFile(dir.file("plan.dxf"), kTinyDrawing);
    // The typed extension is taken off: the project is "plan".
    RunResult r = runIn(dir.path, {"plan.dxf"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_NE(r.console.find("\nLese DXF-Datei plan.DXF\n"), std::string::npos) << r.console;
    // Capitals sort before small letters, so plan.INS stands before plan.dxf. The new file keeps
    // the typed stem and gets its extension in capitals.
    EXPECT_EQ(listDir(dir.path), (std::vector<std::string>{"plan.INS", "plan.dxf"}));
    EXPECT_NE(readFile(dir.file("plan.INS")).find("Projekt: plan\r\n"), std::string::npos);

    // Settings and an earlier output in cases of their own are read and replaced
    // under their names; the permissions of the earlier output stay.
    ASSERT_EQ(std::rename(dir.file("plan.INS").c_str(), dir.file("plan.ins").c_str()), 0);
    writeFile(dir.file("Plan.Tzp"), "earlier result");
    // Unlike the 0644 that a new file gets under the common umask 022, so a file created afresh
    // with default permissions would be noticed below.
    ASSERT_EQ(chmod(dir.file("Plan.Tzp").c_str(), 0640), 0);
    r = runIn(dir.path, {"PLAN"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_NE(r.console.find("Lese Installationsdatei PLAN.INS\n"), std::string::npos);
    EXPECT_EQ(listDir(dir.path), (std::vector<std::string>{"Plan.Tzp", "plan.dxf", "plan.ins"}));
    std::string tzp = readFile(dir.file("Plan.Tzp"));
    // Fifteen bytes: three for the 0x1A line, three for the '=' line, three for the 0x14 line and
    // six for the project name with its line break. The name is the typed PLAN, not the plan of
    // the files.
    EXPECT_EQ(tzp.substr(0, 15), "\x1A\r\n=\r\n\x14\r\nPLAN\r\n");
    struct stat st;
    ASSERT_EQ(stat(dir.file("Plan.Tzp").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);

    // A drawing found nowhere is named as the rules name it.
    r = runIn(dir.path, {"other.dxf"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.console,
              "\nKann Datei other.DXF nicht zum Lesen \xF6"
              "ffnen!\n");
}

TEST(CommandLine, AFailedRunLeavesEarlierFilesAsTheyWere) {
    TempDir dir;
    writeFile(dir.file("PLAN.DXF"), kTinyDrawing);
    // Settings on which the run is expected to fail with exit code 4; with an empty file, as in
    // the tests above, it succeeds.
    writeFile(dir.file("PLAN.INS"), "E 100 001 001 X\n");
    writeFile(dir.file("PLAN.TZP"), "earlier result");
    RunResult r = runIn(dir.path, {"PLAN"});
    EXPECT_EQ(r.exitCode, 4);
    EXPECT_EQ(readFile(dir.file("PLAN.TZP")), "earlier result");
    EXPECT_EQ(listDir(dir.path), (std::vector<std::string>{"PLAN.DXF", "PLAN.INS", "PLAN.TZP"}));

    // Without an earlier file, none is left behind.
    ASSERT_EQ(std::remove(dir.file("PLAN.TZP").c_str()), 0);
    r = runIn(dir.path, {"PLAN"});
    EXPECT_EQ(r.exitCode, 4);
    EXPECT_EQ(listDir(dir.path), (std::vector<std::string>{"PLAN.DXF", "PLAN.INS"}));
}

TEST(CommandLine, FoldersAreNoFilesToReadOrWrite) {
    struct Case {
        const char* folder;
        int exitCode;
        const char* console;
    };
    const Case cases[] = {
        {"PLAN.DXF", 1,
         "\nKann Datei PLAN.DXF nicht zum Lesen \xF6"
         "ffnen!\n"},
        // A folder as settings file cannot be read, nor written in its place.
        {"PLAN.INS", 2,
         "\nKann Datei PLAN.INS nicht zum Schreiben \xF6"
         "ffnen!\n"},
        {"PLAN.TZP", 2,
         "\nKann Datei PLAN.TZP nicht zum Schreiben \xF6"
         "ffnen!\n"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        // Each case needs the run to get as far as its folder: the drawing is a file unless it is
        // the folder itself, and the PLAN.TZP case needs an empty PLAN.INS, without which the run
        // would write settings and never reach the output.
        if (std::string(c.folder) != "PLAN.DXF") writeFile(dir.file("PLAN.DXF"), kTinyDrawing);
        if (std::string(c.folder) == "PLAN.TZP") writeFile(dir.file("PLAN.INS"), "");
        ASSERT_EQ(system(("mkdir '" + dir.file(c.folder) + "'").c_str()), 0);
        // Taken after the folder is made, so the comparison shows that the failed run neither adds
        // nor removes a name.
        std::vector<std::string> before = listDir(dir.path);
        RunResult r = runIn(dir.path, {"PLAN"});
        EXPECT_EQ(r.exitCode, c.exitCode) << c.folder;
        EXPECT_EQ(r.console, c.console) << c.folder;
        EXPECT_EQ(listDir(dir.path), before) << c.folder;
    }

    // A folder of the exact name does not hide the file in another case beside it.
    TempDir dir;
    for (const char* folder : {"PLAN.DXF", "PLAN.INS", "PLAN.TZP"})
        ASSERT_EQ(system(("mkdir '" + dir.file(folder) + "'").c_str()), 0);
    // Names that differ only in case must be able to stand side by side, so this part needs a
    // case-sensitive file system.
    writeFile(dir.file("plan.dxf"), kTinyDrawing);
    writeFile(dir.file("plan.ins"), "");
    writeFile(dir.file("plan.tzp"), "earlier result");
    RunResult r = runIn(dir.path, {"PLAN", "-t"});
    EXPECT_EQ(r.exitCode, 0) << r.console;
    EXPECT_NE(r.console.find("Lese Installationsdatei PLAN.INS\n"), std::string::npos);
    EXPECT_EQ(listDir(dir.path), (std::vector<std::string>{"PLAN.DXF", "PLAN.INS", "PLAN.TZP",
                                                           "plan.dxf", "plan.ins", "plan.tzp"}));
    EXPECT_EQ(readFile(dir.file("plan.tzp")), "* Punkte\r\n* Linien\r\n* Kreisb\x94gen\r\n");
}

TEST(CommandLine, TheBuiltProgramBehavesAlike) {
    TempDir dir;
    writeFile(dir.file("PLAN.DXF"), kTinyDrawing);
    // runBinaryIn starts the program itself, with the arguments as one string; the output must
    // equal the same constants as the runs through runIn.
    RunResult r = runBinaryIn(dir.path, "PLAN");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.console, kGeneration);
    // An empty string means no arguments, so the usage is expected although PLAN.DXF and the new
    // PLAN.INS are there.
    r = runBinaryIn(dir.path, "");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.console, kUsage);
}

}  // namespace
