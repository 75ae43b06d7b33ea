// The built program on a terminal: texts in UTF-8 when the locale uses it,
// and the stored bytes through a pipe or in another locale.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "test_support.h"

namespace {

using namespace testing_support;

// Runs the built program in `dir` with its standard output (and with
// `errorsToo` its standard error) on a fresh pseudo-terminal (output
// processing off, so the bytes are the program's) and LC_ALL set to `locale`.
RunResult runOnTerminal(const std::string& dir, const std::vector<std::string>& args,
                        const char* locale, bool errorsToo = false) {
    // O_NOCTTY keeps the new terminal from becoming the controlling terminal of the test process.
    int master = posix_openpt(O_RDWR | O_NOCTTY);
    // The slave side can be opened only after grantpt and unlockpt. Exit code -1 matches none of
    // the expected codes, so a failed setup shows up as a failed comparison.
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return {-1, "no pty"};
    int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
    if (slave < 0) return {-1, "no pty slave"};
    termios mode;
    tcgetattr(slave, &mode);
    // With OPOST on, the terminal would turn each \n into CR LF, and the expected texts hold bare
    // \n.
    mode.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    tcsetattr(slave, TCSANOW, &mode);
    // The pointers refer to the strings in `args`, which stay alive until execv; the list must end
    // with a null pointer.
    std::vector<char*> argv{const_cast<char*>(DXF_TZP_BINARY)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t child = fork();
    if (child == 0) {
        // Standard input is empty, as in the pipe run. Exit code 126 stands for a failed
        // preparation in the child and 127 for a failed execv, so both differ from the program's
        // expected codes.
        int none = open("/dev/null", O_RDONLY);
        if (chdir(dir.c_str()) != 0 || none < 0) _exit(126);
        dup2(none, 0);
        dup2(slave, 1);
        // Without `errorsToo` the child keeps the standard error of the test, and its bytes stay
        // out of the returned text.
        if (errorsToo) dup2(slave, 2);
        close(master);
        close(slave);
        close(none);
        // LC_ALL takes precedence over LANG and the other LC_ variables, so the environment of the
        // test run has no say. Set after the fork, it changes the child alone.
        setenv("LC_ALL", locale, 1);
        execv(argv[0], argv.data());
        _exit(127);
    }
    // The parent must give up its own slave descriptor: as long as one is open, the read below
    // would wait for more output instead of failing with EIO after the child has ended.
    close(slave);
    std::string text;
    char buffer[4096];
    for (;;) {
        // The output is read to its end before waitpid. In the other order a child with more
        // output than the terminal buffers would block in its write while the parent waits for it.
        ssize_t n = read(master, buffer, sizeof buffer);
        if (n > 0) {
            text.append(buffer, static_cast<std::size_t>(n));
        } else if (n == 0 || errno != EINTR) {
            break;  // EIO once the program has closed the terminal
        }
    }
    close(master);
    int status = 0;
    waitpid(child, &status, 0);
    // A child ended by a signal has no exit code and counts as -1.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, text};
}

// An arc, on a layer that the settings transfer.
const std::string kArcDrawing = drawingWithEntities(
    {{0, "ARC"}, {8, "0"}, {10, "50"}, {20, "50"}, {40, "10"}, {50, "0"}, {51, "90"}});

// One command line with its expected exit code, which holds for all three ways of running it, and
// the two forms of its console text.
struct TerminalCase {
    const char* purpose;
    std::vector<std::string> args;
    const char* settings;  // PLAN.INS beside PLAN.DXF, or none
    int exitCode;
    std::string utf8;    // on a UTF-8 terminal
    std::string stored;  // through a pipe, or on a terminal of another locale
};

TEST(Terminal, Utf8TerminalGetsUtf8TextsEverythingElseTheStoredBytes) {
    // Probing first turns a machine without pseudo-terminals into a skipped test; runOnTerminal
    // would report -1 and fail each case.
    int probe = posix_openpt(O_RDWR | O_NOCTTY);
    if (probe < 0) GTEST_SKIP() << "no pseudo-terminal on this machine";
    close(probe);
    // Where a stored text lacks a final line end, the UTF-8 form has one more \n. A project name
    // keeps its typed bytes in both forms, so the last stored text mixes a UTF-8 name with a
    // one-byte \xF6. Literals are split after an escape such as \x9F because a following "e" would
    // be read as another hex digit.
    const TerminalCase cases[] = {
        {"the usage text",
         {},
         nullptr,
         0,
         "\nDXF-TZP --- Umsetzung von AutoCad-DXF nach TZP (Tezap)\n"
         "Aufruf: DXF-TZP <projekt>\n"
         "          <projekt>          Projektname\n"
         "                             <projekt>.dxf wird erwartet\n"
         "Optionen: -v:<VerNum>        TZP-Versionsnummer\n"
         "                             0=vorl\xC3\xA4ufiges Format\n"
         "          -t                 Ausgabe erfolgt im Textmodus\n",
         "\nDXF-TZP --- Umsetzung von AutoCad-DXF nach TZP (Tezap)\n"
         "Aufruf: DXF-TZP <projekt>\n"
         "          <projekt>          Projektname\n"
         "                             <projekt>.dxf wird erwartet\n"
         "Optionen: -v:<VerNum>        TZP-Versionsnummer\n"
         "                             0=vorl\xE4ufiges Format\n"
         "          -t                 Ausgabe erfolgt im Textmodus\n"},
        {"a conversion's statistics in code page 850, and a line end at the end",
         {"PLAN"},
         "E 001 001 001 0\n",
         0,
         "\nLese Installationsdatei PLAN.INS\nLese DXF-Datei PLAN.DXF\n  Lese HEADER\n"
         "  Lese ENTITIES\n  Lese EOF\nSchreibe TZP-Datei PLAN.TZP \n  Punkte: 2\n"
         "  Linien: 0\n  B\xC3\xB6gen : 1\nDateigr\xC3\xB6\xC3\x9F"
         "e: 0kb\n",
         "\nLese Installationsdatei PLAN.INS\nLese DXF-Datei PLAN.DXF\n  Lese HEADER\n"
         "  Lese ENTITIES\n  Lese EOF\nSchreibe TZP-Datei PLAN.TZP \n  Punkte: 2\n"
         "  Linien: 0\n  B\x94gen : 1\nDateigr\x94\xE1"
         "e: 0kb"},
        {"a message without line end gets one",
         {"PLAN"},
         "*\nB 100 TUER\n",
         4,
         "\nLese Installationsdatei PLAN.INS\nFehler in Zeile 2, Maximale Punktartenanzahl "
         "f\xC3\xBCr TZP-Format 0 \xC3\xBC"
         "berschritten!\n",
         "\nLese Installationsdatei PLAN.INS\nFehler in Zeile 2, Maximale Punktartenanzahl "
         "f\xFCr TZP-Format 0 \xFC"
         "berschritten!"},
        {"a project name passes as typed",
         {"Pl\xC3\xA4ne"},
         nullptr,
         1,
         "\nKann Datei Pl\xC3\xA4ne.DXF nicht zum Lesen \xC3\xB6"
         "ffnen!\n",
         "\nKann Datei Pl\xC3\xA4ne.DXF nicht zum Lesen \xF6"
         "ffnen!\n"},
    };
    for (const TerminalCase& c : cases) {
        // Ways 1 and 2 each change one condition of way 0: way 1 keeps the terminal but takes the
        // C locale, way 2 keeps the UTF-8 locale but has no terminal. Both must give the stored
        // bytes.
        for (int way = 0; way < 3; ++way) {
            // Each way gets a fresh folder, so a PLAN.TZP or settings file from the run before
            // cannot influence it.
            TempDir dir;
            writeFile(dir.file("PLAN.DXF"), kArcDrawing);
            if (c.settings != nullptr) writeFile(dir.file("PLAN.INS"), c.settings);
            std::string args;
            // Single quotes hand each argument to the shell unchanged, provided that it contains
            // no single quote itself.
            for (const std::string& a : c.args) args += " '" + a + "'";
            RunResult r = way == 0   ? runOnTerminal(dir.path, c.args, "C.UTF-8")
                          : way == 1 ? runOnTerminal(dir.path, c.args, "C")
                                     : runCommand("cd '" + dir.path + "' && LC_ALL=C.UTF-8 '" +
                                                  DXF_TZP_BINARY + "'" + args + " </dev/null");
            const char* how = way == 0 ? "UTF-8 terminal" : way == 1 ? "C terminal" : "pipe";
            EXPECT_EQ(r.exitCode, c.exitCode) << c.purpose << ", " << how;
            EXPECT_EQ(r.console, way == 0 ? c.utf8 : c.stored) << c.purpose << ", " << how;
        }
    }
}

// Both streams share one terminal here, so the test also fixes their order: statistics first, then
// the report. The line end between them is expected in the C locale too, where standard output
// alone ends without one.
TEST(Terminal, TheLossReportFollowsOnALineOfItsOwn) {
    int probe = posix_openpt(O_RDWR | O_NOCTTY);
    if (probe < 0) GTEST_SKIP() << "no pseudo-terminal on this machine";
    close(probe);
    // The report is expected in UTF-8 in both locales, unlike the statistics, which stay in code
    // page 850 on the C terminal.
    const std::string report =
        "Nicht \xC3\xBC"
        "bertragen:\n  Nicht umgesetzte Objektarten: TEXT (1)\n";
    const std::string statistics =
        "\nLese Installationsdatei PLAN.INS\nLese DXF-Datei PLAN.DXF\n  Lese HEADER\n"
        "  Lese ENTITIES\n  Lese EOF\nSchreibe TZP-Datei PLAN.TZP \n  Punkte: 2\n"
        "  Linien: 0\n";
    struct Case {
        const char* locale;
        std::string console;  // standard output and error on the one terminal
    } const cases[] = {
        {"C.UTF-8", statistics +
                        "  B\xC3\xB6gen : 1\nDateigr\xC3\xB6\xC3\x9F"
                        "e: 0kb\n" +
                        report},
        {"C", statistics +
                  "  B\x94gen : 1\nDateigr\x94\xE1"
                  "e: 0kb\n" +
                  report},
    };
    for (const Case& c : cases) {
        TempDir dir;
        // The arc is converted and the TEXT is not, which gives the report its single entry, "TEXT
        // (1)".
        writeFile(dir.file("PLAN.DXF"), drawingWithEntities({{0, "ARC"},
                                                             {8, "0"},
                                                             {10, "50"},
                                                             {20, "50"},
                                                             {40, "10"},
                                                             {50, "0"},
                                                             {51, "90"},
                                                             {0, "TEXT"}}));
        writeFile(dir.file("PLAN.INS"), "E 001 001 001 0\n");
        RunResult r = runOnTerminal(dir.path, {"PLAN"}, c.locale, true);
        // Objects left out are reported but do not make the run fail.
        EXPECT_EQ(r.exitCode, 0) << c.locale;
        EXPECT_EQ(r.console, c.console) << c.locale;
    }
}

}  // namespace
