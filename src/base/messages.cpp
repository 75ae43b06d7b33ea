/*
 * Turns the program's texts and numbered messages into bytes on a run's console. Formatted text
 * goes through printFormatted and fixed text through consoleText; both drop their output when the
 * console is muted or has no stream, and convert to UTF-8 when the console asks for it. Both end
 * in writeBytes, which keeps the last byte written so that endConsole can tell whether the output
 * stopped in the middle of a line. A message's number doubles as the exit code of the run:
 * reportMessage returns it, and exitWithMessage throws it to whoever runs the phases.
 */
#include "base/messages.h"

#include <langinfo.h>
#include <strings.h>
#include <unistd.h>

#include <clocale>
#include <cstdarg>
#include <cstring>
#include <string>
#include <vector>

namespace dxftzp {

namespace {

// Accepts the name with or without its hyphen and in any letter case; a null name counts as not
// UTF-8.
bool namesUtf8(const char* codeset) {
    return codeset != nullptr &&
           (strcasecmp(codeset, "UTF-8") == 0 || strcasecmp(codeset, "UTF8") == 0);
}

void writeBytes(Console& console, const char* bytes, std::size_t count) {
    // With a count of 0, the index count - 1 below would wrap around; the last byte also stays
    // that of the earlier output.
    if (count == 0) return;
    std::fwrite(bytes, 1, count, console.out);
    console.last = bytes[count - 1];
}

// Formats and writes one text.  In UTF-8 mode the format is converted first:
// its bytes above 0x7F are never part of a conversion, so the arguments are
// formatted as they would be and reach the console unchanged.
void printFormatted(Console& console, CodePage page, const char* format, va_list list) {
    if (console.muted || console.out == nullptr) return;
    // Declared outside the block below because format points into it until the last vsnprintf.
    std::string converted;
    if (console.utf8) {
        appendUtf8(converted, format, page);
        format = converted.c_str();
    }
    char text[512];
    va_list again;
    // The first vsnprintf uses up list, so a second pass over the arguments needs a copy taken
    // before it.
    va_copy(again, list);
    int n = std::vsnprintf(text, sizeof text, format, list);
    // The buffer also holds the terminating null: 511 bytes still fit, while 512 go to the vector,
    // which then has 513. A negative n, a formatting error, writes nothing.
    if (n >= 0 && static_cast<std::size_t>(n) < sizeof text) {
        writeBytes(console, text, static_cast<std::size_t>(n));
    } else if (n > 0) {
        // A long project name: nothing is cut off.
        std::vector<char> big(static_cast<std::size_t>(n) + 1);
        std::vsnprintf(big.data(), big.size(), format, again);
        writeBytes(console, big.data(), static_cast<std::size_t>(n));
    }
    va_end(again);
}

}  // namespace

bool terminalTakesUtf8(std::FILE* out) {
    if (out == nullptr || ::isatty(fileno(out)) == 0) return false;
    const char* current = std::setlocale(LC_CTYPE, nullptr);
    // Copied, because the string setlocale returns may be overwritten by the next call.
    std::string previous = current != nullptr ? current : "C";
    // An empty name selects the locale of the environment. When that fails the locale is
    // unchanged, so there is nothing to restore.
    if (std::setlocale(LC_CTYPE, "") == nullptr) return false;
    // Evaluated before the locale is put back, since the codeset belongs to the locale in force
    // and its string may not survive the change.
    bool utf8 = namesUtf8(nl_langinfo(CODESET));
    std::setlocale(LC_CTYPE, previous.c_str());
    return utf8;
}

void consolePrint(Console& console, const char* format, ...) {
    va_list list;
    va_start(list, format);
    printFormatted(console, CodePage::Windows1252, format, list);
    va_end(list);
}

// The page matters only in UTF-8 mode; otherwise the bytes of the format go out as they stand.
void consolePrintIn(Console& console, CodePage page, const char* format, ...) {
    va_list list;
    va_start(list, format);
    printFormatted(console, page, format, list);
    va_end(list);
}

// The text is no format, so a percent sign in it is printed as it is.
void consoleText(Console& console, const char* text) {
    if (console.muted || console.out == nullptr) return;
    if (!console.utf8) {
        writeBytes(console, text, std::strlen(text));
        return;
    }
    std::string converted;
    appendUtf8(converted, text, CodePage::Windows1252);
    writeBytes(console, converted.data(), converted.size());
}

// Calling it twice adds one line end at most, because the first call leaves '\n' as the last byte.
// Outside UTF-8 mode it adds nothing.
void endConsole(Console& console) {
    if (console.utf8 && console.out != nullptr && console.last != '\n')
        writeBytes(console, "\n", 1);
}

namespace {

// The usage text: descriptions begin in column 30.
const char* const kUsageLines[] = {
    "DXF-TZP --- Umsetzung von AutoCad-DXF nach TZP (Tezap)\n",
    "Aufruf: DXF-TZP <projekt>\n",
    "          <projekt>          Projektname\n",
    "                             <projekt>.dxf wird erwartet\n",
    "Optionen: -v:<VerNum>        TZP-Versionsnummer\n",
    "                             0=vorl\xE4ufiges Format\n",
    "          -t                 Ausgabe erfolgt im Textmodus\n",
};

// The help adds the options that the usage text does not name.
const char* const kHelpLines[] = {
    "          -u                 Installationsdatei um neue Namen erg\xE4nzen\n",
    "DXF-TZP -h, --help          diese Hilfe\n",
    "DXF-TZP --version           Programmversion\n",
};

// The nouns of messages 4 and 9 are texts of the program, the file names and
// options of the others bytes of the command line.
void printMessage(Console& c, int number, const MessageArgs& a) {
    switch (number) {
        case kMsgUsage:
            for (const char* line : kUsageLines) consoleText(c, line);
            break;
        case kMsgCannotRead:
            consolePrint(c,
                         "Kann Datei %s nicht zum Lesen \xF6"
                         "ffnen!\n",
                         a.text);
            break;
        case kMsgCannotWrite:
            consolePrint(c,
                         "Kann Datei %s nicht zum Schreiben \xF6"
                         "ffnen!\n",
                         a.text);
            break;
        case kMsgBadVersion:
            consolePrint(c, "Falscher Parameter %s, ", a.text);
            consolePrint(c, "TZP-Version %i nicht implimentiert!\n", a.number);
            break;
        // Put together from pieces so that the noun passes through consoleText and is converted in
        // UTF-8 mode, which a %s argument would not be. Here count is printed as the format
        // number, and the text ends without a line end, which endConsole supplies in UTF-8 mode.
        case kMsgLimitExceeded:
            consolePrint(c, "Fehler in Zeile %i, ", a.number);
            consoleText(c, "Maximale ");
            consoleText(c, a.text);
            consoleText(c, "anzahl ");
            consolePrint(c,
                         "f\xFCr TZP-Format %u \xFC"
                         "berschritten!",
                         a.count);
            break;
        case kMsgNoMemory:
            consolePrint(c, "Fehler bei der Speicherzuweisung\n");
            break;
        case kMsgUnknownOption:
            consolePrint(c, "Unbekannte Option %s\n", a.text);
            break;
        case kMsgNoScratch:
            consolePrint(c,
                         "Kann tempor\xE4re Dateien nicht \xF6"
                         "ffnen!\n");
            break;
        case kMsgTooManyPoints:
            consolePrint(c, "Zu viele Punkte, maximal %u!\n", a.count);
            break;
        case kMsgTooManyNames:
            consoleText(c, "Zu viele ");
            consoleText(c, a.text);
            consolePrint(c, ", maximal %u!\n", a.count);
            break;
        case kMsgNotADrawing:
            consolePrint(c, "Datei %s enth\xE4lt keine DXF-Zeichnung!\n", a.text);
            break;
        case kMsgCutOff:
            consolePrint(c,
                         "Datei %s ist unvollst\xE4ndig: Abschnitt %s endet nicht!\n",
                         a.text, a.detail);
            break;
        case kMsgTooManyLinesBeforeArc:
            consolePrint(c, "Zu viele Linien vor einem Bogen, maximal %u!\n", a.count);
            break;
        case kMsgTooManyFromBlocks:
            consolePrint(c,
                         "Zu viele Objekte aus Bl\xF6"
                         "cken, maximal %u!\n",
                         a.count);
            break;
        default:
            consolePrint(c, "E:%i Undef. Fehler!\n", number);
            break;
    }
}

}  // namespace

void printHelp(Console& console) {
    for (const char* line : kUsageLines) consoleText(console, line);
    for (const char* line : kHelpLines) consoleText(console, line);
}

int reportMessage(Console& console, int number, const MessageArgs& args) {
    printMessage(console, number, args);
    if (console.out != nullptr) std::fflush(console.out);
    return number;
}

// Throwing unwinds the run, so the destructors of what it owns still close its files before the
// code is returned.
void exitWithMessage(Console& console, int number, const MessageArgs& args) {
    throw RunExit{reportMessage(console, number, args)};
}

}  // namespace dxftzp
