// The names of a project's three files on a file system that tells case
// apart: <stem>.DXF (the drawing), <stem>.INS (the settings), <stem>.TZP (the
// output).
//
// The stem is the project name with its last part (after the last "/") cut to
// kStemChars characters; the folder in front of it is kept whole.  Each file
// name stands for the file of exactly that name when its folder holds one;
// otherwise for the first name of the folder, in byte order, that equals it
// when ASCII letters are compared without case (so plan.dxf stands for
// PLAN.DXF, and a file found so is read or replaced under its own name);
// otherwise for itself, the name a new file gets.  Folders are no files: a
// folder PLAN.DXF beside plan.dxf is passed over, and plan.dxf is the
// drawing.  A project name that ends in ".DXF" in any case, after at least
// one character, whose drawing is not found so, is taken without those four
// characters from then on: `dxf-tzp plan.dxf` reads plan.dxf as the project
// plan.
//
// Everything here but listFolder is a pure function of the names it is given.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace dxftzp {

constexpr std::size_t kStemChars = 9;

// The project name with the part after its last "/" cut to kStemChars characters.
std::string fileStemOf(const std::string& projectName);

// The folder part of a path: everything up to and with its last "/", or "".
std::string folderOf(const std::string& path);

// Equal when ASCII letters are taken without case; every other byte must be equal.
bool equalIgnoringAsciiCase(std::string_view a, std::string_view b);

// The entry of a folder that a wanted file name stands for: `wanted` itself
// when the folder holds it, else the least name in byte order that equals it
// without case; empty when there is none.  `names` may come in any order.
std::string nameInFolder(const std::vector<std::string>& names, std::string_view wanted);

struct ProjectFiles {
    std::string projectName;  // as typed, or without its ".DXF"
    std::string fileStem;
    std::string dxfName, insName, tzpName;  // the folder part, then the name to use
    bool dxfFound = false;                  // the folder holds the drawing
    bool insFound = false;                  // the folder holds a settings file
};

// The names of a project's files, given the entries of the folder that the
// project name names (that of folderOf(projectName)).
ProjectFiles findProjectFiles(const std::string& projectName,
                              const std::vector<std::string>& folderNames);

// The entries of a folder ("" is the current one) that are no folders (so
// without "." and ".."); none when it cannot be read.
std::vector<std::string> listFolder(const std::string& folder);

}  // namespace dxftzp
