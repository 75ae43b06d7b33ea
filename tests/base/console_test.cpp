// The console: texts in their code pages, as stored or in UTF-8.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include "base/messages.h"

namespace {

using namespace dxftzp;

// What `print` writes on a console in the given mode, with the run's end.
std::string consoleBytes(bool utf8, const std::function<void(Console&)>& print) {
    std::FILE* f = std::tmpfile();
    Console c;
    c.out = f;
    c.utf8 = utf8;
    try {
        // exitWithMessage leaves by throwing RunExit. The exception is caught here so that the
        // bytes printed before it can still be compared.
        print(c);
    } catch (const RunExit&) {
    }
    // Called after a normal return and after RunExit alike, because this is where a missing final
    // line end is added in UTF-8 mode.
    endConsole(c);
    std::fflush(f);
    // Flushing and rewinding must precede the reading: the stream was last written to, and its
    // position is at the end.
    std::rewind(f);
    std::string text;
    int ch;
    while ((ch = std::fgetc(f)) != EOF) text += static_cast<char>(ch);
    std::fclose(f);
    return text;
}

// Each case holds one print action and its bytes in both modes. They differ in the encoding of the
// program's own texts and in the line end added at the end of a UTF-8 console.
TEST(Console, TextsAsStoredOrInUtf8) {
    struct Case {
        const char* purpose;
        std::function<void(Console&)> print;
        std::string stored, utf8;
    };
    // The lambdas below capture `blocks` and `limit` by reference, so both must live as long as
    // the table is in use.
    MessageArgs blocks;
    blocks.text =
        "Bl\xF6"
        "cke";
    blocks.count = 200;
    MessageArgs limit;
    limit.number = 7;
    limit.text = "Ebenen";
    // Text handed to consolePrint as an argument stays as it is, even the lone \xE4 in the project
    // name. The noun in MessageArgs, by contrast, is converted: "Bl\xF6cke" comes out with C3 B6.
    // In the last case 3000 letters and \xFC are 3001 bytes as stored and 3003 in UTF-8, one more
    // for the umlaut and one for the line end.
    const Case cases[] = {
        {"a Windows-1252 format, its line end kept",
         [](Console& c) {
             consolePrint(c,
                          "Kann tempor\xE4re Dateien nicht \xF6"
                          "ffnen!\n");
         },
         "Kann tempor\xE4re Dateien nicht \xF6"
         "ffnen!\n",
         "Kann tempor\xC3\xA4re Dateien nicht \xC3\xB6"
         "ffnen!\n"},
        {"a code page 850 format, a line end added at the end in UTF-8",
         [](Console& c) {
             consolePrintIn(c, CodePage::Cp850,
                            "Dateigr\x94\xE1"
                            "e: %lukb",
                            54ul);
         },
         "Dateigr\x94\xE1"
         "e: 54kb",
         "Dateigr\xC3\xB6\xC3\x9F"
         "e: 54kb\n"},
        {"arguments pass unchanged: they are the command line's bytes",
         [](Console& c) { consolePrint(c, "Lese DXF-Datei %s.DXF\n", "Pl\xC3\xA4ne-\xE4"); },
         "Lese DXF-Datei Pl\xC3\xA4ne-\xE4.DXF\n", "Lese DXF-Datei Pl\xC3\xA4ne-\xE4.DXF\n"},
        {"the noun of message 9 is a text of the program",
         [&blocks](Console& c) { exitWithMessage(c, kMsgTooManyNames, blocks); },
         "Zu viele Bl\xF6"
         "cke, maximal 200!\n",
         "Zu viele Bl\xC3\xB6"
         "cke, maximal 200!\n"},
        {"message 11 names the file and the section that does not end",
         [](Console& c) {
             MessageArgs cut;
             cut.text = "plan.dxf";
             cut.detail = "ENTITIES";
             exitWithMessage(c, kMsgCutOff, cut);
         },
         "Datei plan.dxf ist unvollst\xE4ndig: Abschnitt ENTITIES endet nicht!\n",
         "Datei plan.dxf ist unvollst\xC3\xA4ndig: Abschnitt ENTITIES endet nicht!\n"},
        {"message 13 names the budget of block geometry",
         [](Console& c) {
             MessageArgs budget;
             budget.count = 50000000;
             exitWithMessage(c, kMsgTooManyFromBlocks, budget);
         },
         "Zu viele Objekte aus Bl\xF6"
         "cken, maximal 50000000!\n",
         "Zu viele Objekte aus Bl\xC3\xB6"
         "cken, maximal 50000000!\n"},
        {"message 4 ends without a line end",
         [&limit](Console& c) { exitWithMessage(c, kMsgLimitExceeded, limit); },
         "Fehler in Zeile 7, Maximale Ebenenanzahl f\xFCr TZP-Format 0 \xFC"
         "berschritten!",
         "Fehler in Zeile 7, Maximale Ebenenanzahl f\xC3\xBCr TZP-Format 0 \xC3\xBC"
         "berschritten!\n"},
        {"a muted console prints nothing and needs no line end",
         [](Console& c) {
             c.muted = true;
             consolePrint(c, "  Lese HEADER");
         },
         "", ""},
        {"a long argument is written whole",
         [](Console& c) { consolePrint(c, "%s\xFC", std::string(3000, 'x').c_str()); },
         std::string(3000, 'x') + "\xFC", std::string(3000, 'x') + "\xC3\xBC\n"},
    };
    for (const Case& c : cases) {
        // The action runs twice, each time on a new Console, so a change it makes, such as setting
        // `muted`, does not carry over into the other mode.
        std::string stored = consoleBytes(false, c.print), utf8 = consoleBytes(true, c.print);
        EXPECT_EQ(stored, c.stored) << c.purpose;
        EXPECT_EQ(utf8, c.utf8) << c.purpose;
    }
}

}  // namespace
