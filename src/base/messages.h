// The numbered messages of the converter and its one way of failing.
//
// Every failure of a run prints a numbered German message on the run's
// console and ends the run with the number as exit code.  `exitWithMessage`
// does not end the process: it throws a `RunExit` that the run's entry point
// (run.h) catches, so that one process can run the converter many times.
//
// Every text carries its code page: consolePrint's formats are Windows-1252
// (ö = 0xF6, ü = 0xFC), consolePrintIn names another one.  On a console in
// UTF-8 mode the texts are converted to UTF-8 and the output ends with a line
// end; otherwise their bytes are written as they are stored.  The arguments
// of a format ("%s" of a project or file name, "%u" of a count) are bytes of
// the command line or numbers and are written unchanged in either mode.
#pragma once

#include <cstdint>
#include <cstdio>

#include "base/code_pages.h"

namespace dxftzp {

// Where a run's console output goes (standard output in the program).
struct Console {
    std::FILE* out = nullptr;
    bool muted = false;  // a second reading of the drawing prints nothing
    bool utf8 = false;   // set once by the run: the texts are written in UTF-8
    char last = '\n';    // the last byte written
};

// How the run chooses the console's mode.
enum class ConsoleEncoding {
    Detect,  // UTF-8 when the console is a terminal whose locale uses UTF-8
    Stored,  // the bytes of the texts as stored
    Utf8,
};

// Whether `out` is a terminal and the user's locale (LC_CTYPE from the
// environment) uses UTF-8.  The program's own locale is left as it was.
bool terminalTakesUtf8(std::FILE* out);

void consolePrint(Console& console, const char* format, ...) __attribute__((format(printf, 2, 3)));
void consolePrintIn(Console& console, CodePage page, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
// A text of the program (Windows-1252) given as it is, without a format.
void consoleText(Console& console, const char* text);

// The end of a run's console output: in UTF-8 mode, a line end when the
// output does not end with one.
void endConsole(Console& console);

// Thrown by exitWithMessage; carries the exit code to the run's entry point.
struct RunExit {
    int code;
};

enum MessageNumber : int {
    kMsgUsage = 0,
    kMsgCannotRead = 1,
    kMsgCannotWrite = 2,
    kMsgBadVersion = 3,
    kMsgLimitExceeded = 4,
    kMsgNoMemory = 5,
    kMsgUnknownOption = 6,
    kMsgNoScratch = 7,
    kMsgTooManyPoints = 8,
    kMsgTooManyNames = 9,
    kMsgNotADrawing = 10,
    kMsgCutOff = 11,
    kMsgTooManyLinesBeforeArc = 12,
    kMsgTooManyFromBlocks = 13,
};

// Arguments of a message; which ones a message uses is fixed by its number.
struct MessageArgs {
    const char* text = "";  // file name, option, noun
    const char* detail = "";  // a second text: the section that does not end
    int number = 0;         // line number, version value
    unsigned count = 0;     // format version, capacity
};

// Prints message `number` with its arguments and returns the number.
int reportMessage(Console& console, int number, const MessageArgs& args = {});

// The usage text of message 0 followed by the options it does not name.
void printHelp(Console& console);

// Prints message `number` with its arguments and throws RunExit{number}.
[[noreturn]] void exitWithMessage(Console& console, int number, const MessageArgs& args = {});

}  // namespace dxftzp
