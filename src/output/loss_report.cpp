/*
 * Builds the German loss texts as UTF-8 strings and leaves printing to the caller. Names and lines
 * taken from the user's files go through appendName, which first settles their encoding and then
 * replaces control characters. Fixed wording goes through appendText, since its literals hold
 * Windows-1252 bytes. Both reports return an empty string when they have nothing to list, so the
 * result can be tested for that.
 */
#include "output/loss_report.h"

#include <string_view>

#include "base/code_pages.h"

namespace dxftzp {

namespace {

bool continuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

// Whether `s` is UTF-8, and how much of it: a name cut inside its last
// character is UTF-8 up to that character.
bool isUtf8(std::string_view s, std::size_t& usable) {
    std::size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        std::size_t n = 0;
        unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
        if (c < 0x80) {
            n = 1;
        } else if (c >= 0xC2 && c <= 0xDF) {
            n = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            n = 3;
            if (c == 0xE0) low = 0xA0;   // no overlong forms
            if (c == 0xED) high = 0x9F;  // no surrogates
        } else if (c >= 0xF0 && c <= 0xF4) {
            n = 4;
            if (c == 0xF0) low = 0x90;
            if (c == 0xF4) high = 0x8F;  // nothing beyond U+10FFFF
        } else {
            return false;
        }
        for (std::size_t k = 1; k < n; ++k) {
            // The text ends inside a character whose bytes so far were valid. For "T" followed by
            // a lone 0xC3, i is 1 and n is 2, so usable becomes 1 and only the "T" is shown.
            if (i + k == s.size()) {
                usable = i;
                return true;
            }
            unsigned char d = static_cast<unsigned char>(s[i + k]);
            // Only the second byte has a range that depends on the lead byte; the third and fourth
            // need just the continuation bits 10xxxxxx.
            if (k == 1 ? (d < low || d > high) : !continuation(d)) return false;
        }
        i += n;
    }
    usable = s.size();
    return true;
}

// A name as the report shows it, in UTF-8, without control characters (C0,
// DEL, and the C1 range U+0080 to U+009F, which terminals may obey).
void appendName(std::string& out, std::string_view name) {
    if (name.empty()) {
        out += "(ohne Namen)";
        return;
    }
    std::string text;
    std::size_t usable = 0;
    if (isUtf8(name, usable)) {
        text.assign(name.substr(0, usable));
    } else {
        // Windows-1252 text rarely passes the check above: in "T\xDCR" the byte 0xDC asks for a
        // continuation byte, "R" is none, and the name is converted to "TÜR".
        appendUtf8(text, name, CodePage::Windows1252);
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        unsigned char next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
        if (c < 0x20 || c == 0x7F) {
            // 0xC2 leads the two-byte forms of U+0080 to U+00BF and is never a continuation byte,
            // so testing it with the byte after it cannot hit the middle of another character.
            // U+0085, stored as C2 85, becomes a single "?" because the second byte is skipped
            // too.
            out += '?';
        } else if (c == 0xC2 && next >= 0x80 && next <= 0x9F) {
            out += '?';
            ++i;
        } else {
            out += static_cast<char>(c);
        }
    }
}

void appendText(std::string& out, const char* text) {
    appendUtf8(out, text, CodePage::Windows1252);
}

void appendReason(std::string& out, const LossReasonInfo& info, const ReasonCount& r) {
    out += "  ";
    appendText(out, info.label);
    out += ": ";
    if (info.counting == LossCounting::Total) {
        out += std::to_string(r.total);
        out += '\n';
        return;
    }
    for (uint32_t i = 0; i < r.namesKept; ++i) {
        const LossName& n = r.names[i];
        if (i > 0) out += ", ";
        appendName(out, {n.text, n.length});
        out += " (" + std::to_string(n.count) + ")";
    }
    // This counts entities, not names, so the singular is chosen by the number of objects left
    // over.
    if (r.others > 0) {
        out += " und " + std::to_string(r.others);
        out += r.others == 1 ? " weiteres Objekt" : " weitere Objekte";
    }
    out += '\n';
}

}  // namespace

std::string lossReport(const LossTally& tally) {
    std::string out;
    if (anyLoss(tally)) {
        // The literal is split after \xFC because a hex escape takes in every hex digit that
        // follows, and the "be" of "bertragen" would become part of it.
        appendText(out,
                   "Nicht \xFC"
                   "bertragen:\n");
        for (std::size_t i = 0; i < kLossReasonCount; ++i)
            if (tally.reasons[i].total != 0) appendReason(out, kLossReasons[i], tally.reasons[i]);
    }
    if (tally.placedBlocks.total != 0) {
        appendText(out,
                   "Als Geometrie \xFC"
                   "bertragen:\n");
        // The placed blocks have no entry in kLossReasons, so a label and a counting mode are made
        // up here to reuse the layout of a loss line.
        appendReason(out,
                     {"Bl\xF6"
                      "cke (A)",
                      LossCounting::ByName},
                     tally.placedBlocks);
    }
    return out;
}

std::string incompleteLinesReport(const IncompleteLines& lines) {
    std::string out;
    if (lines.kept == 0) return out;
    appendText(out,
               "Unvollst\xE4"
               "ndige Eintr\xE4"
               "ge der Installationsdatei:\n");
    for (uint32_t i = 0; i < lines.kept; ++i) {
        const IncompleteLine& l = lines.lines[i];
        out += "  Zeile " + std::to_string(l.number) + ": ";
        appendName(out, {l.text, l.length});
        out += '\n';
    }
    if (lines.others > 0) {
        out += "  und " + std::to_string(lines.others);
        out += lines.others == 1 ? " weitere Zeile\n" : " weitere Zeilen\n";
    }
    return out;
}

}  // namespace dxftzp
