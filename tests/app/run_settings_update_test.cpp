// Option -u: the settings file gets the names of the drawing that it lacks,
// appended to its content as it stands, or stays untouched when it has them.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "test_support.h"

namespace {

using namespace testing_support;

// Line types CONTINUOUS and STRICH, layers 0, WAND and FENSTER, the block
// TUER (and an anonymous one), and a line on the layer NEU with the line type
// PUNKT, which only the entity names.
const std::string kDrawing = groups(
    {{0, "SECTION"},    {2, "TABLES"},     {0, "TABLE"},    {2, "LTYPE"},        {0, "LTYPE"},
     {2, "CONTINUOUS"}, {0, "LTYPE"},      {2, "STRICH"},   {0, "ENDTAB"},       {0, "TABLE"},
     {2, "LAYER"},      {0, "LAYER"},      {2, "0"},        {6, "CONTINUOUS"},   {0, "LAYER"},
     {2, "WAND"},       {6, "CONTINUOUS"}, {0, "LAYER"},    {2, "FENSTER"},      {6, "STRICH"},
     {0, "ENDTAB"},     {0, "ENDSEC"},     {0, "SECTION"},  {2, "BLOCKS"},       {0, "BLOCK"},
     {2, "TUER"},       {0, "ENDBLK"},     {0, "BLOCK"},    {2, "*MODEL_SPACE"}, {0, "ENDBLK"},
     {0, "ENDSEC"},     {0, "SECTION"},    {2, "ENTITIES"}, {0, "LINE"},         {8, "NEU"},
     {6, "PUNKT"},      {10, "1"},         {20, "1"},       {11, "2"},           {21, "2"},
     {0, "LINE"},       {8, "WAND"},       {10, "1"},       {20, "1"},           {11, "3"},
     {21, "3"},         {0, "ENDSEC"},     {0, "EOF"}});

// The order of the lines is the order of the work: the settings are read before the drawing, and
// the drawing's sections follow as they stand in kDrawing. Tests append either kRequest or
// kUpToDate to it, so a change to kDrawing's sections has to be matched here.
const std::string kReading =
    "\nLese Installationsdatei PLAN.INS\nLese DXF-Datei PLAN.DXF\n  Lese TABLES\n  Lese BLOCKS\n"
    "  Lese ENTITIES\n  Lese EOF\n";
// The umlauts are single bytes, 0xFC. The literal is broken after each because a hex escape takes
// all hex digits that follow: the b of "berpr" and the f of "fen" would otherwise become part of
// the number. The text has no line end, so a run that asks for the check stops its output right
// after the exclamation mark.
const std::string kRequest =
    "Schreibe Installationsdatei PLAN.INS\n\xFC"
    "berpr\xFC"
    "fen Sie die Einstellungen und "
    "starten Sie DXF-TZP erneut!";
const std::string kUpToDate = "Installationsdatei PLAN.INS ist aktuell\n";

// The keyword struct is needed in front of the type: the function stat has the same name and hides
// it.
struct stat statOf(const std::string& path) {
    struct stat st {};
    stat(path.c_str(), &st);
    return st;
}

// Sets a file's modification time far into the past, so that any rewrite shows.
void makeOld(const std::string& path) {
    // The two entries are access and modification time, in seconds and nanoseconds.
    // expectUntouched compares with the same number of seconds, so both places must change
    // together.
    const timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// Holds only for a file that makeOld has set back before the run. The bytes alone would not show a
// rewrite with equal content; the modification time does.
void expectUntouched(const std::string& path, const std::string& bytes) {
    EXPECT_EQ(readFile(path), bytes);
    EXPECT_EQ(statOf(path).st_mtim.tv_sec, 1000000000);
}

// Three runs on one directory, each relying on the file the one before left: the first update
// extends it, the second must find nothing to add, and the conversion must be able to read the
// result.
TEST(SettingsUpdate, NamesTheSettingsLackAreAppendedToTheFileAsItStands) {
    TempDir dir;
    writeFile(dir.file("PLAN.DXF"), kDrawing);
    // Mixed line ends, a comment longer than a line the reader keeps, no line
    // end at the last line, and a 0x1A that ends the file.
    const std::string longComment = "*" + std::string(300, 'x');
    // The literal is broken after \x1A because the E that follows is a hex digit and would be
    // drawn into the escape. The JUNK entry lies behind the end mark and must vanish from the
    // updated file, mark included.
    writeFile(dir.file("PLAN.INS"), "* meine Einstellungen\r\n" + longComment +
                                        "\r\nE 001 001 001 WAND\nL 001 CONTINUOUS\x1A"
                                        "E 050 050 050 JUNK\r\n");
    RunResult r = runIn(dir.path, {"PLAN", "-u"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.console, kReading + kRequest);
    // The old entries come first, the long comment uncut, and the last one gets the line end it
    // lacked. Then come layers, line types and blocks. Within a kind, names from the tables
    // precede those only an entity gives: FENSTER before NEU, STRICH before PUNKT. WAND and
    // CONTINUOUS are already there, and the anonymous block gets no entry.
    const std::string updated = crlf("* meine Einstellungen\n" + longComment +
                                     "\nE 001 001 001 WAND\nL 001 CONTINUOUS\n"
                                     "*\n* Neu in der Zeichnung:\n*\n"
                                     "E 000 001 000 0\nE 000 001 000 FENSTER\nE 000 001 000 NEU\n"
                                     "L 000 STRICH\nL 000 PUNKT\nB 000 TUER\n");
    EXPECT_EQ(readFile(dir.file("PLAN.INS")), updated);
    EXPECT_EQ(listDir(dir.path), (std::vector<std::string>{"PLAN.DXF", "PLAN.INS"}));

    // Now the file has every name: a second update leaves it alone.
    makeOld(dir.file("PLAN.INS"));
    r = runIn(dir.path, {"PLAN", "-u"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.console, kReading + kUpToDate);
    expectUntouched(dir.file("PLAN.INS"), updated);
    EXPECT_EQ(listDir(dir.path), (std::vector<std::string>{"PLAN.DXF", "PLAN.INS"}));

    // And a conversion reads it: only WAND transfers its line.
    r = runIn(dir.path, {"PLAN", "-t"});
    EXPECT_EQ(r.exitCode, 0);
    // The asterisk directly after the one row shows that no second line follows, so the line on
    // NEU, entered with zeros, was left out.
    EXPECT_NE(readFile(dir.file("PLAN.TZP")).find("* Linien\r\n    0  1  1     0     1\r\n*"),
              std::string::npos);
}

TEST(SettingsUpdate, OptionsAndFilesAroundIt) {
    struct Case {
        const char* purpose;
        std::vector<std::string> args;
        const char* settings;  // PLAN.INS before the run, or none
        int exitCode;
        std::string console;
        bool settingsChanged;
    };
    // Names the four layers, three line types and one block of kDrawing, so an update has nothing
    // to add. The numbers stand without leading zeros, which the reader takes as well.
    const char* complete =
        "E 1 1 1 0\nE 1 1 1 WAND\nE 1 1 1 FENSTER\nE 1 1 1 NEU\n"
        "L 1 CONTINUOUS\nL 1 STRICH\nL 1 PUNKT\nB 1 TUER\n";
    // The expected console also fixes when a run stops: a wrong option ends it before any file is
    // read, a bad number after the settings and before the drawing. In the prefix case WAND is met
    // by WANDFLIESE, NEU by NEUBAU and PUNKT by PUNKTIERT. The line number in message 4 counts the
    // comment line, hence 2.
    const Case cases[] = {
        {"-t is ignored", {"PLAN", "-t", "-u"}, complete, 0, kReading + kUpToDate, false},
        {"-v:0 is accepted", {"PLAN", "-u", "-v:0"}, complete, 0, kReading + kUpToDate, false},
        {"-v:1 still fails first",
         {"PLAN", "-u", "-v:1"},
         complete,
         3,
         "\nFalscher Parameter -v:1, TZP-Version 1 nicht implimentiert!\n",
         false},
        {"a drawing name that begins an entry's name is found",
         {"PLAN", "-u"},
         "E 1 1 1 0\nE 1 1 1 WANDFLIESE\nE 1 1 1 FENSTER\nE 1 1 1 NEUBAU\n"
         "L 1 CONTINUOUS\nL 1 STRICH\nL 1 PUNKTIERT\nB 1 TUER\n",
         0,
         kReading + kUpToDate,
         false},
        {"a number too large: message 4",
         {"PLAN", "-u"},
         "*\nE 100 001 001 WAND\n",
         4,
         "\nLese Installationsdatei PLAN.INS\nFehler in Zeile 2, Maximale Ebenenanzahl f\xFCr "
         "TZP-Format 0 \xFC"
         "berschritten!",
         false},
        {"-u alone is no prefix option",
         {"PLAN", "-ux"},
         complete,
         6,
         "\nUnbekannte Option -ux\n",
         false},
    };
    for (const Case& c : cases) {
        TempDir dir;
        writeFile(dir.file("PLAN.DXF"), kDrawing);
        writeFile(dir.file("PLAN.INS"), c.settings);
        // Must come after writeFile, which would set the time to now.
        makeOld(dir.file("PLAN.INS"));
        RunResult r = runIn(dir.path, c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.purpose;
        EXPECT_EQ(r.console, c.console) << c.purpose;
        if (!c.settingsChanged) expectUntouched(dir.file("PLAN.INS"), c.settings);
        // Also shows that neither a TZP file nor a temporary one stays behind.
        EXPECT_EQ(listDir(dir.path), (std::vector<std::string>{"PLAN.DXF", "PLAN.INS"}))
            << c.purpose;
    }
}

TEST(SettingsUpdate, NamesWithBlanksAroundThemAreAddedOnce) {
    // The reader takes a name without the blanks around it: the update compares
    // the drawing's names so, and a second update finds the file complete.
    TempDir dir;
    // Of the second line's layer names, RAND repeats the trimmed " RAND ", the blank one yields no
    // entry, and "WAND  " matches the WAND in the settings. One layer and one line type remain to
    // be added.
    writeFile(dir.file("PLAN.DXF"), drawingWithEntities({{0, "LINE"},
                                                         {8, " RAND "},
                                                         {6, "STRICH\t"},
                                                         {10, "1"},
                                                         {0, "LINE"},
                                                         {8, "RAND"},
                                                         {8, "   "},
                                                         {8, "WAND  "}}));
    writeFile(dir.file("PLAN.INS"), "E 001 001 001 WAND\n");
    RunResult r = runIn(dir.path, {"PLAN", "-u"});
    EXPECT_EQ(r.exitCode, 0);
    const std::string updated = crlf(
        "E 001 001 001 WAND\n*\n* Neu in der Zeichnung:\n*\nE 000 001 000 RAND\nL 000 STRICH\n");
    EXPECT_EQ(readFile(dir.file("PLAN.INS")), updated);
    makeOld(dir.file("PLAN.INS"));
    r = runIn(dir.path, {"PLAN", "-u"});
    EXPECT_EQ(r.exitCode, 0);
    // Compares only the end of the console, since this drawing is not the kDrawing that kReading
    // describes.
    EXPECT_EQ(r.console.substr(r.console.size() - kUpToDate.size()), kUpToDate);
    expectUntouched(dir.file("PLAN.INS"), updated);
}

// With no settings to extend, -u must act like a plain run: same console, same generated file.
TEST(SettingsUpdate, WithoutSettingsFileItGeneratesOne) {
    TempDir plain, updated;
    for (const TempDir* dir : {&plain, &updated}) writeFile(dir->file("PLAN.DXF"), kDrawing);
    RunResult generated = runIn(plain.path, {"PLAN"});
    RunResult r = runIn(updated.path, {"PLAN", "-u"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.console, generated.console);
    EXPECT_EQ(readFile(updated.file("PLAN.INS")), readFile(plain.file("PLAN.INS")));
}

TEST(SettingsUpdate, SettingsFileInAnotherCaseIsReplacedUnderItsName) {
    TempDir dir;
    writeFile(dir.file("plan.dxf"), kDrawing);
    writeFile(dir.file("Plan.Ins"), "E 001 001 001 WAND\r\n");
    // An unusual mode, which a newly created file would hardly get by default, so that the check
    // below shows the update keeps the file's permissions.
    ASSERT_EQ(chmod(dir.file("Plan.Ins").c_str(), 0604), 0);
    RunResult r = runIn(dir.path, {"plan.dxf", "-u"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(listDir(dir.path), (std::vector<std::string>{"Plan.Ins", "plan.dxf"}));
    const std::string start = "E 001 001 001 WAND\r\n*\r\n* Neu in der Zeichnung:\r\n";
    EXPECT_EQ(readFile(dir.file("Plan.Ins")).substr(0, start.size()), start);
    EXPECT_EQ(statOf(dir.file("Plan.Ins")).st_mode & 0777, 0604u);
    // The message builds the name from the drawing's argument, while the file on disk keeps its
    // own spelling.
    EXPECT_NE(r.console.find("Schreibe Installationsdatei plan.INS\n"), std::string::npos);
}

// A file that would hold more entries than the next run's tables take is not written.
TEST(SettingsUpdate, TheTableCapacitiesHoldForTheUpdatedFile) {
    // The limit is 256 layers: 250 entries and 6 new names just fit, 7 make 257.
    std::string settings;
    for (int i = 0; i < 250; ++i) settings += "E 001 001 001 L" + std::to_string(i) + "\n";
    for (int fresh : {6, 7}) {
        std::vector<std::pair<int, std::string>> entities;
        for (int i = 0; i < fresh; ++i) {
            for (const auto& pair : std::vector<std::pair<int, std::string>>{
                     {0, "POINT"}, {8, "N" + std::to_string(i)}, {10, "1"}, {20, "1"}})
                entities.push_back(pair);
        }
        TempDir dir;
        writeFile(dir.file("PLAN.DXF"), drawingWithEntities(entities));
        writeFile(dir.file("PLAN.INS"), settings);
        RunResult r = runIn(dir.path, {"PLAN", "-u"});
        if (fresh == 6) {
            EXPECT_EQ(r.exitCode, 0);
            EXPECT_NE(readFile(dir.file("PLAN.INS")).find("E 000 001 000 N5\r\n"),
                      std::string::npos);
        } else {
            EXPECT_EQ(r.exitCode, 9);
            // 29 is the length of the expected message with its line end.
            EXPECT_EQ(r.console.substr(r.console.size() - 29), "Zu viele Layer, maximal 256!\n");
            // The refused update must leave the old settings byte for byte, with no part of the
            // new names appended.
            EXPECT_EQ(readFile(dir.file("PLAN.INS")), settings);
        }
    }
}

}  // namespace
