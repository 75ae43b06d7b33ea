// The names of a project's files in a folder whose names tell case apart.
#include "io/file_names.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "test_support.h"

namespace {

using dxftzp::findProjectFiles;
using dxftzp::ProjectFiles;

// Rows fill these fields by position. Five of the expected values in a row are strings, so two
// swapped in a row still compile and show up only as failed expectations.
struct NamesCase {
    const char* purpose;
    // The name as typed, which may carry a folder part and a .dxf, while the folder's entries are
    // bare names.
    std::string project;
    std::vector<std::string> folder;  // the entries of the project's folder
    // projectName keeps its full length, but fileStem holds at most 9 characters after the folder
    // part: GRUNDRISS2026 gives GRUNDRISS. A file that is found keeps its entry's spelling; one
    // that is not gets fileStem plus .DXF, .INS or .TZP.
    std::string projectName, fileStem, dxf, ins, tzp;
    // Tells of the drawing alone: with only PLAN.INS in the folder it is false, although the INS
    // name is taken from that entry.
    bool dxfFound;
};

TEST(FileNames, ProjectFilesFoundInTheirFolder) {
    // In byte order capitals come before small letters, so PLAN.dxf is less than Plan.dxf and
    // plan.dxf. The bytes C3 84 and C3 A4 differ by 0x20, just as ASCII cases do, yet must not
    // match.
    const NamesCase cases[] = {
        {"exact names",
         "PLAN",
         {"PLAN.DXF", "PLAN.INS", "PLAN.TZP"},
         "PLAN",
         "PLAN",
         "PLAN.DXF",
         "PLAN.INS",
         "PLAN.TZP",
         true},
        {"new files get the names of the rules",
         "PLAN",
         {"PLAN.DXF", "OTHER.INS"},
         "PLAN",
         "PLAN",
         "PLAN.DXF",
         "PLAN.INS",
         "PLAN.TZP",
         true},
        {"each file found in its own case",
         "PLAN",
         {"plan.dxf", "Plan.Ins", "plan.tzp"},
         "PLAN",
         "PLAN",
         "plan.dxf",
         "Plan.Ins",
         "plan.tzp",
         true},
        {"an exact name wins over names before it",
         "PLAN",
         {"Plan.DXF", "PLAN.DXF", "plan.dxf"},
         "PLAN",
         "PLAN",
         "PLAN.DXF",
         "PLAN.INS",
         "PLAN.TZP",
         true},
        {"otherwise the least name in byte order",
         "plan",
         {"plan.dxf", "Plan.dxf", "PLAN.dxf"},
         "plan",
         "plan",
         "PLAN.dxf",
         "plan.INS",
         "plan.TZP",
         true},
        {"a typed .dxf is taken off",
         "plan.dxf",
         {"plan.dxf", "plan.ins"},
         "plan",
         "plan",
         "plan.dxf",
         "plan.ins",
         "plan.TZP",
         true},
        {"in any case",
         "Plan.DxF",
         {"PLAN.DXF"},
         "Plan",
         "Plan",
         "PLAN.DXF",
         "Plan.INS",
         "Plan.TZP",
         true},
        {"not when the drawing is found with it",
         "plan.dxf",
         {"plan.dxf", "PLAN.DXF.DXF"},
         "plan.dxf",
         "plan.dxf",
         "PLAN.DXF.DXF",
         "plan.dxf.INS",
         "plan.dxf.TZP",
         true},
        {"taken off also when nothing is found",
         "plan.dxf",
         {"PLAN.INS"},
         "plan",
         "plan",
         "plan.DXF",
         "PLAN.INS",
         "plan.TZP",
         false},
        {"not without a character before it",
         ".dxf",
         {".dxf"},
         ".dxf",
         ".dxf",
         ".dxf.DXF",
         ".dxf.INS",
         ".dxf.TZP",
         false},
        {"9 characters and .dxf: found through the cut, the name stays",
         "grundriss.dxf",
         {"grundriss.dxf"},
         "grundriss.dxf",
         "grundriss",
         "grundriss.dxf",
         "grundriss.INS",
         "grundriss.TZP",
         true},
        {"a longer name is cut after .dxf is taken off",
         "erdgeschoss.dxf",
         {"erdgeschoss.dxf"},
         "erdgeschoss",
         "erdgescho",
         "erdgescho.DXF",
         "erdgescho.INS",
         "erdgescho.TZP",
         false},
        {"the folder part is kept whole",
         "Plaene/2026/plan.dxf",
         {"plan.dxf", "PLAN.ins"},
         "Plaene/2026/plan",
         "Plaene/2026/plan",
         "Plaene/2026/plan.dxf",
         "Plaene/2026/PLAN.ins",
         "Plaene/2026/plan.TZP",
         true},
        {"the cut applies after the folder",
         "plans/GRUNDRISS2026",
         {"grundriss.dxf"},
         "plans/GRUNDRISS2026",
         "plans/GRUNDRISS",
         "plans/grundriss.dxf",
         "plans/GRUNDRISS.INS",
         "plans/GRUNDRISS.TZP",
         true},
        {"only ASCII letters ignore case",
         "PL\xC3\x84N",
         {"pl\xC3\xA4n.dxf"},
         "PL\xC3\x84N",
         "PL\xC3\x84N",
         "PL\xC3\x84N.DXF",
         "PL\xC3\x84N.INS",
         "PL\xC3\x84N.TZP",
         false},
        {"no other byte pairs up as a case",
         "A[@",
         {"a{`.dxf", "A[@.dxf"},
         "A[@",
         "A[@",
         "A[@.dxf",
         "A[@.INS",
         "A[@.TZP",
         true},
    };
    // EXPECT rather than ASSERT lets the remaining fields and rows run after a mismatch; the
    // purpose tells which row failed.
    for (const NamesCase& c : cases) {
        ProjectFiles f = findProjectFiles(c.project, c.folder);
        EXPECT_EQ(f.projectName, c.projectName) << c.purpose;
        EXPECT_EQ(f.fileStem, c.fileStem) << c.purpose;
        EXPECT_EQ(f.dxfName, c.dxf) << c.purpose;
        EXPECT_EQ(f.insName, c.ins) << c.purpose;
        EXPECT_EQ(f.tzpName, c.tzp) << c.purpose;
        EXPECT_EQ(f.dxfFound, c.dxfFound) << c.purpose;
    }
}

// Needs a file system that tells case apart: plan.dxf and the folder PLAN.DXF stand side by side,
// and elsewhere the mkdir fails and ends the test.
TEST(FileNames, FolderListing) {
    testing_support::TempDir dir;
    testing_support::writeFile(dir.file("plan.dxf"), "");
    testing_support::writeFile(dir.file("Plan.INS"), "");
    // Folders, also through a link, are no files; a link to a file, or to nothing, is one.
    ASSERT_EQ(mkdir(dir.file("PLAN.DXF").c_str(), 0755), 0);
    // A relative link target is resolved from the link's own folder, so this leads to the folder
    // made above whatever the working directory is.
    ASSERT_EQ(symlink("PLAN.DXF", dir.file("plan.TZP").c_str()), 0);
    ASSERT_EQ(symlink("plan.dxf", dir.file("link.dxf").c_str()), 0);
    ASSERT_EQ(symlink("none", dir.file("dangling.ins").c_str()), 0);
    std::vector<std::string> names = dxftzp::listFolder(dir.path + "/");
    // The system lists entries in no fixed order. Sorting by bytes puts the capital P of Plan.INS
    // before the small d.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names,
              (std::vector<std::string>{"Plan.INS", "dangling.ins", "link.dxf", "plan.dxf"}));
    // A folder that does not exist gives an empty list, the same as one without files.
    EXPECT_TRUE(dxftzp::listFolder(dir.file("none/")).empty());
    // The slash stays on, so a bare entry name can be appended directly; without a folder part the
    // result is empty, not "./".
    EXPECT_EQ(dxftzp::folderOf("a/b/plan"), "a/b/");
    EXPECT_EQ(dxftzp::folderOf("plan"), "");
}

}  // namespace
