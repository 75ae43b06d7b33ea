// Reading a picture of tzp-svg back for the tests: its elements with their
// attributes, their text and their tooltip (<title>), and the numbers that
// the picture's classes and legend stand for.
#pragma once

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace svg_reading {

struct Element {
    std::string name;
    std::map<std::string, std::string> attributes;
    std::string text;   // the character data directly inside, entities resolved
    std::string title;  // the text of its <title> child
    int parent = -1;

    std::string operator[](const std::string& a) const {
        auto it = attributes.find(a);
        return it == attributes.end() ? std::string() : it->second;
    }
    double number(const std::string& a) const { return std::strtod((*this)[a].c_str(), nullptr); }
};

inline std::string unescaped(const std::string& s) {
    static const std::pair<const char*, const char*> kEntities[] = {
        {"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}};
    std::string out;
    for (std::size_t i = 0; i < s.size();) {
        bool replaced = false;
        for (const auto& e : kEntities) {
            std::size_t n = std::char_traits<char>::length(e.first);
            if (s.compare(i, n, e.first) == 0) {
                out += e.second, i += n, replaced = true;
                break;
            }
        }
        if (!replaced) out += s[i++];
    }
    return out;
}

// The elements in document order; `why` says what is wrong when the text is
// not the plain XML that tzp-svg writes (no CDATA, no comments).
inline bool readSvg(const std::string& xml, std::vector<Element>& out, std::string& why) {
    out.clear();
    std::vector<int> open;
    std::size_t pos = 0;
    while (pos < xml.size()) {
        std::size_t lt = xml.find('<', pos);
        std::string chars = xml.substr(pos, lt == std::string::npos ? std::string::npos : lt - pos);
        if (!open.empty()) out[static_cast<std::size_t>(open.back())].text += unescaped(chars);
        if (lt == std::string::npos) break;
        std::size_t gt = xml.find('>', lt);
        if (gt == std::string::npos) return why = "a tag without its end", false;
        std::string tag = xml.substr(lt + 1, gt - lt - 1);
        pos = gt + 1;
        if (tag.empty() || tag[0] == '?' || tag[0] == '!') continue;
        if (tag[0] == '/') {
            std::string name = tag.substr(1);
            if (open.empty() || out[static_cast<std::size_t>(open.back())].name != name)
                return why = "</" + name + "> closes no open element", false;
            const Element& closed = out[static_cast<std::size_t>(open.back())];
            if (closed.name == "title" && closed.parent >= 0)
                out[static_cast<std::size_t>(closed.parent)].title = closed.text;
            open.pop_back();
            continue;
        }
        bool empty = tag.back() == '/';
        if (empty) tag.pop_back();
        Element e;
        std::size_t i = tag.find_first_of(" \n");
        e.name = tag.substr(0, i);
        while (i != std::string::npos && i < tag.size()) {
            std::size_t eq = tag.find('=', i);
            if (eq == std::string::npos) break;
            std::size_t start = tag.find_first_not_of(" \n", i);
            std::size_t q1 = eq + 1, q2 = tag.find('"', q1 + 1);
            if (tag[q1] != '"' || q2 == std::string::npos)
                return why = "an attribute without quotes in <" + e.name + ">", false;
            e.attributes[tag.substr(start, eq - start)] =
                unescaped(tag.substr(q1 + 1, q2 - q1 - 1));
            i = q2 + 1;
        }
        e.parent = open.empty() ? -1 : open.back();
        out.push_back(e);
        if (!empty) open.push_back(static_cast<int>(out.size() - 1));
    }
    if (!open.empty())
        return why = "<" + out[static_cast<std::size_t>(open.back())].name + "> is not closed",
               false;
    return true;
}

// The elements of a class.
inline std::vector<Element> ofClass(const std::vector<Element>& all, const std::string& c) {
    std::vector<Element> out;
    for (const Element& e : all)
        if (e["class"] == c) out.push_back(e);
    return out;
}

// The whole number that follows `before` in the text, or -1.
inline long numberAfter(const std::string& text, const std::string& before) {
    std::size_t at = text.find(before);
    if (at == std::string::npos) return -1;
    return std::strtol(text.c_str() + at + before.size(), nullptr, 10);
}

// The number in front of `after` ("12 Linien"), or 0 when the text has none.
inline long countBefore(const std::string& text, const std::string& after) {
    std::size_t at = text.find(" " + after);
    if (at == std::string::npos) return 0;
    std::size_t start = text.find_last_not_of("0123456789", at - 1) + 1;
    return std::strtol(text.c_str() + start, nullptr, 10);
}

}  // namespace svg_reading
