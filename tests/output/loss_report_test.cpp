// The loss report's text: its lines, the names beyond those kept, and
// names in the encodings that drawings and settings files use.
#include "output/loss_report.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using namespace dxftzp;

// No reset call is needed: make_unique value-initialises the tally, and one straight from here
// must already report as empty.
std::unique_ptr<LossTally> freshTally() {
    return std::make_unique<LossTally>();
}

TEST(LossReport, NothingLostGivesNoText) {
    EXPECT_EQ(lossReport(*freshTally()), "");
}

TEST(LossReport, LinesInTheOrderOfTheReasons) {
    auto t = freshTally();
    // PointsOff is counted first yet reported last, so the call order does not set the line order.
    // Its two calls pass different names and still give the bare count 2, because this reason
    // lists no names. NEU stands before ALT, so names are not sorted alphabetically.
    countLoss(*t, LossReason::PointsOff, "ignored");
    countLoss(*t, LossReason::PointsOff, "");
    countLoss(*t, LossReason::LayerMissing, "NEU");
    countLoss(*t, LossReason::Kind, "TEXT");
    countLoss(*t, LossReason::LayerMissing, "ALT");
    countLoss(*t, LossReason::LayerMissing, "NEU");
    EXPECT_EQ(lossReport(*t),
              "Nicht übertragen:\n"
              "  Nicht umgesetzte Objektarten: TEXT (1)\n"
              "  In der Installationsdatei fehlende Layer: NEU (2), ALT (1)\n"
              "  POINT mit Punktart 0: 2\n");
}

TEST(LossReport, NamesBeyondTheFirst20AreCountedTogether) {
    auto t = freshTally();
    std::string kept;
    // A to T fill the 20 kept names, so Z below is the first one that goes into the common count.
    for (int i = 0; i < 20; ++i) {
        std::string name(1, static_cast<char>('A' + i));
        countLoss(*t, LossReason::BlockOff, name);
        kept += (i > 0 ? ", " : "") + name + " (1)";
    }
    countLoss(*t, LossReason::BlockOff, "Z");
    EXPECT_EQ(lossReport(*t),
              "Nicht übertragen:\n  Auf 0 gesetzte Blöcke: " + kept + " und 1 weiteres Objekt\n");
    countLoss(*t, LossReason::BlockOff, "Y");
    countLoss(*t, LossReason::BlockOff, "A");  // a kept name still counts as itself
    // The first 5 characters of `kept` are "A (1)". Cutting them off lets "A (2)" take their place
    // while B to T stay as they were.
    EXPECT_EQ(lossReport(*t), "Nicht übertragen:\n  Auf 0 gesetzte Blöcke: A (2)" + kept.substr(5) +
                                  " und 2 weitere Objekte\n");
}

TEST(LossReport, NamesShowInUtf8WithoutControlCharacters) {
    struct Case {
        const char* purpose;
        std::string name;
        const char* shown;
    };
    // The control case passes length 7 because its NUL would otherwise end the string, and its
    // literal is split so that \x7F does not take in the C. The cut case is 32 bytes long: the
    // kept part ends after \xC3, and that half character is dropped instead of being read as
    // Windows-1252.
    const Case cases[] = {
        {"UTF-8 stays", "T\xC3\x9CR", "TÜR"},
        {"anything else is Windows-1252", "T\xDCR \x80", "TÜR €"},
        {"C0 controls and DEL",
         std::string("A\tB\x7F"
                     "C\0D",
                     7),
         "A?B?C?D"},
        {"C1 controls, from UTF-8 or Windows-1252", "\xC2\x85X\xC2\xA0", "?X\xC2\xA0"},
        {"C1 of Windows-1252", "\x81Y\xFC", "?Yü"},
        {"cut inside its last character", std::string(30, 'N') + "\xC3\x9C",
         "NNNNNNNNNNNNNNNNNNNNNNNNNNNNNN"},
        {"a bad sequence inside is Windows-1252", "\xC3(", "Ã("},
        {"empty", "", "(ohne Namen)"},
    };
    for (const Case& c : cases) {
        auto t = freshTally();
        countLoss(*t, LossReason::LayerOff, c.name);
        EXPECT_EQ(lossReport(*t),
                  std::string("Nicht übertragen:\n  Auf 0 gesetzte Layer: ") + c.shown + " (1)\n")
            << c.purpose;
    }
}

}  // namespace

namespace {

TEST(LossReport, SettingsLinesThatSayLessThanARecord) {
    auto lines = std::make_unique<dxftzp::IncompleteLines>();
    EXPECT_EQ(dxftzp::incompleteLinesReport(*lines), "") << "none";
    // Fills the next entry directly. string::copy adds no terminating NUL, so `length` alone tells
    // where the text ends, and the text must fit into the entry's array.
    auto keep = [&](int number, const std::string& text) {
        dxftzp::IncompleteLine& l = lines->lines[lines->kept++];
        l.number = number;
        l.length = static_cast<uint16_t>(text.size());
        text.copy(l.text, text.size());
    };
    keep(7, "E OO1 001 007 WAND");
    keep(12, "E 001 001 007 T\xDCR\t");  // Windows-1252, a tab
    const std::string heading = "Unvollständige Einträge der Installationsdatei:\n";
    const std::string two = "  Zeile 7: E OO1 001 007 WAND\n  Zeile 12: E 001 001 007 TÜR?\n";
    EXPECT_EQ(dxftzp::incompleteLinesReport(*lines), heading + two);
    // The count of further lines is set by hand, as two kept entries do not fill the table. 1 and
    // 3 check the singular and plural endings.
    lines->others = 1;
    EXPECT_EQ(dxftzp::incompleteLinesReport(*lines), heading + two + "  und 1 weitere Zeile\n");
    lines->others = 3;
    EXPECT_EQ(dxftzp::incompleteLinesReport(*lines), heading + two + "  und 3 weitere Zeilen\n");
}

}  // namespace
