// The numbered messages of the converter and its one way of failing.
//
// Every failure of a run prints a numbered German message on the run's
// console and ends the run with the number as exit code.  `exitWithMessage`
// does not end the process: it throws a `RunExit` that the run's entry point
// (run.h) catches, so that one process can run the converter many times.
// All texts are Windows-1252 bytes (ö = 0xF6, ü = 0xFC).
#pragma once

#include <cstdint>
#include <cstdio>

namespace dxftzp {

// Where a run's console output goes (standard output in the program).
struct Console {
    std::FILE* out = nullptr;
    bool muted = false;  // a second reading of the drawing prints nothing
};

void consolePrint(Console& console, const char* format, ...)
    __attribute__((format(printf, 2, 3)));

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
};

// Arguments of a message; which ones a message uses is fixed by its number.
struct MessageArgs {
    const char* text = "";   // file name, option, noun
    int number = 0;          // line number, version value
    unsigned count = 0;      // format version, capacity
};

// Prints message `number` with its arguments and returns the number.
int reportMessage(Console& console, int number, const MessageArgs& args = {});

// Prints message `number` with its arguments and throws RunExit{number}.
[[noreturn]] void exitWithMessage(Console& console, int number, const MessageArgs& args = {});

}  // namespace dxftzp
