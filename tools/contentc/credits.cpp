// The "credits" kind: the two credits pages, from bar-delimited UTF-8 sources
// to the exact page bytes (code page 1252, CR LF line ends) and the tables
// creditsPages / creditsPageSizes.
//
// Source form, one page per file: every page line is written between two
// bars, |like this|, so leading and trailing spaces survive editors and git;
// it is stored with CR LF, or with a bare LF when the closing bar is followed
// by `lf`. Lines starting with # and blank lines are comments. The show reads
// 27 lines; lines after them are stored but never drawn.
#include "tools/contentc/contentc.h"

#include <cstdio>
#include <iterator>

namespace {

constexpr int PageLines = 27;
constexpr int MaxLineChars = 254;   // with CR LF the line fills at most the reader's 256-byte buffer

enum Rule { Empty, BareEmpty, Text, Exact, EndsWith };
struct LineRule {
    int first, last;     // line indices, inclusive
    Rule rule;
    const char* text;    // for Exact and EndsWith
    const char* what;    // for messages
};

const LineRule firstPageLayout[] = {
    {0, 0, Empty, nullptr, "empty"},
    {1, 1, Text, nullptr, "the group's name and the year"},
    {2, 2, Empty, nullptr, "empty"},
    {3, 3, Exact, "We made", "the credits heading"},
    {4, 4, Exact, "Code & 3D: tolmek", "the first credit"},
    {5, 5, Exact, "Music & Ideas: orvand", "the second credit"},
    {6, 6, Exact, "Textures & Ideas: pelun", "the third credit"},
    {7, 8, Empty, nullptr, "empty"},
    {9, 13, Text, nullptr, "the note on the making"},
    {14, 14, Exact, "                    - tolmek", "the signature (20 spaces, '- tolmek')"},
    {15, 15, Empty, nullptr, "empty"},
    {16, 17, Text, nullptr, "the introduction to the greetings"},
    {18, 18, Empty, nullptr, "empty"},
    {19, 25, Text, nullptr, "greetings"},
    {26, 26, Empty, nullptr, "empty"},
};
const LineRule secondPageLayout[] = {
    {0, 0, Empty, nullptr, "empty"},
    {1, 1, Exact, "Respects to:", "the respects heading"},
    {2, 2, Empty, nullptr, "empty"},
    {3, 7, Text, nullptr, "respects"},
    {8, 8, EndsWith, "forgot!", "the last respects line, ending with 'forgot!'"},
    {9, 10, Empty, nullptr, "empty"},
    {11, 14, Text, nullptr, "the party invitation"},
    {15, 15, Exact, "                 - tolmek", "the signature (17 spaces, '- tolmek')"},
    {16, 17, Empty, nullptr, "empty"},
    {18, 18, Exact, "That was all, thanks for ", "the first line of thanks"},
    {19, 19, Exact, "your attention!", "the second line of thanks"},
    {20, 20, Empty, nullptr, "empty"},
    {21, 21, Exact, "Selvatrix-Brevinor 2k4", "the show's name"},
    {22, 22, Empty, nullptr, "empty"},
    {23, 23, Exact, "The end", "the end"},
    {24, 25, Empty, nullptr, "empty"},
    {26, 26, BareEmpty, nullptr, "a bare line feed, written ||lf"},
};

struct PageLine {
    int sourceLine;
    std::string text;   // code page 1252
    bool bareLf;
};

// Code page 1252 for 0x80..0x9F; 0 where the code page has no character.
const uint16_t cp1252High[32] = {
    0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D, 0,
    0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E,
    0x0178,
};

int cp1252Of(uint32_t code)
{
    if (code < 0x80 || (code >= 0xA0 && code <= 0xFF)) return int(code);
    for (int i = 0; i < 32; ++i)
        if (cp1252High[i] != 0 && cp1252High[i] == code) return 0x80 + i;
    return -1;
}

// UTF-8 to code page 1252; false (with a message) on bad UTF-8, a character
// the code page lacks, or a control character.
bool encodeLine(const std::string& utf8, std::string* out, std::string* problem)
{
    out->clear();
    for (size_t i = 0; i < utf8.size();) {
        const unsigned char lead = static_cast<unsigned char>(utf8[i]);
        uint32_t code = lead;
        int extra = 0;
        if (lead >= 0xC2 && lead <= 0xDF) { code = lead & 0x1Fu; extra = 1; }
        else if (lead >= 0xE0 && lead <= 0xEF) { code = lead & 0x0Fu; extra = 2; }
        else if (lead >= 0xF0 && lead <= 0xF4) { code = lead & 0x07u; extra = 3; }
        else if (lead >= 0x80) { *problem = "invalid UTF-8"; return false; }
        for (int k = 1; k <= extra; ++k) {
            if (i + size_t(k) >= utf8.size() || (static_cast<unsigned char>(utf8[i + size_t(k)]) & 0xC0) != 0x80) {
                *problem = "invalid UTF-8";
                return false;
            }
            code = (code << 6) | (static_cast<unsigned char>(utf8[i + size_t(k)]) & 0x3Fu);
        }
        if ((extra == 2 && code < 0x800) || (extra == 3 && code < 0x10000)) {
            *problem = "invalid UTF-8";
            return false;
        }
        i += size_t(extra) + 1;
        if (code < 0x20 || code == 0x7F || (code >= 0x80 && code < 0xA0)) {
            *problem = "control character in the text";
            return false;
        }
        const int byte = cp1252Of(code);
        if (byte < 0) {
            char hex[16];
            std::snprintf(hex, sizeof hex, "U+%04X", unsigned(code));
            *problem = std::string("character ") + hex + " is not in code page 1252";
            return false;
        }
        out->push_back(char(byte));
    }
    return true;
}

bool readPage(const std::string& file, const std::string& source, std::vector<PageLine>* lines, Diagnostics& diag)
{
    int number = 0;
    for (size_t start = 0; start < source.size();) {
        size_t end = source.find('\n', start);
        if (end == std::string::npos) end = source.size();
        std::string raw = source.substr(start, end - start);
        start = end + 1;
        ++number;
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();   // a checkout with CR LF reads the same
        size_t first = raw.find_first_not_of(" \t");
        if (first == std::string::npos || raw[first] == '#') continue;
        if (first != 0 || raw[0] != '|') {
            diag.error(file, number, "a page line starts with '|' in the first column");
            continue;
        }
        const size_t close = raw.rfind('|');
        if (close == 0) {
            diag.error(file, number, "a page line ends with '|' (or '|lf' for a bare line feed)");
            continue;
        }
        std::string ending = raw.substr(close + 1);
        while (!ending.empty() && (ending.back() == ' ' || ending.back() == '\t')) ending.pop_back();
        if (!ending.empty() && ending != "lf") {
            diag.error(file, number, "after the closing '|' only 'lf' may follow, found '" + ending + "'");
            continue;
        }
        PageLine line{number, {}, ending == "lf"};
        std::string problem;
        if (!encodeLine(raw.substr(1, close - 1), &line.text, &problem)) {
            diag.error(file, number, problem);
            continue;
        }
        if (int(line.text.size()) > MaxLineChars) {
            diag.error(file, number,
                       "line of " + std::to_string(line.text.size()) + " characters, at most " +
                           std::to_string(MaxLineChars) + " fit");
            continue;
        }
        lines->push_back(line);
    }
    return !diag.failed();
}

void checkLayout(const std::string& file, const std::vector<PageLine>& lines, int page, Diagnostics& diag)
{
    if (int(lines.size()) < PageLines) {
        diag.error(file, lines.empty() ? 0 : lines.back().sourceLine,
                   "the page has " + std::to_string(lines.size()) + " lines, the show reads " +
                       std::to_string(PageLines));
        return;
    }
    const LineRule* rules = page == 0 ? firstPageLayout : secondPageLayout;
    const int ruleCount = page == 0 ? int(std::size(firstPageLayout)) : int(std::size(secondPageLayout));
    for (int r = 0; r < ruleCount; ++r) {
        const LineRule& rule = rules[r];
        for (int i = rule.first; i <= rule.last; ++i) {
            const PageLine& line = lines[size_t(i)];
            const std::string& t = line.text;
            bool ok = false;
            switch (rule.rule) {
            case Empty: ok = t.empty() && !line.bareLf; break;
            case BareEmpty: ok = t.empty() && line.bareLf; break;
            case Text: ok = !t.empty() && !line.bareLf; break;
            case Exact: ok = t == rule.text && !line.bareLf; break;
            case EndsWith: {
                const std::string tail = rule.text;
                ok = !line.bareLf && t.size() >= tail.size() && t.compare(t.size() - tail.size(), tail.size(), tail) == 0;
                break;
            }
            }
            if (!ok) {
                std::string wanted = rule.what;
                if (rule.rule == Exact) wanted = std::string("\"") + rule.text + "\" (" + rule.what + ")";
                diag.error(file, line.sourceLine,
                           "page line " + std::to_string(i) + " must be " + wanted + (line.bareLf && rule.rule != BareEmpty
                                                                                          ? ", ended by CR LF"
                                                                                          : ""));
            }
        }
    }
}

}

bool compileCredits(const KindJob& job, std::string* cpp, Diagnostics& diag)
{
    if (job.sources.size() != 2) {
        diag.error("credits", 0, "wants exactly two sources, the first page and the second");
        return false;
    }
    std::string bytes[2];
    for (int page = 0; page < 2; ++page) {
        const std::string& file = job.sources[size_t(page)];
        std::string source;
        if (!readWholeFile(file, &source)) {
            diag.error(file, 0, "cannot read");
            continue;
        }
        std::vector<PageLine> lines;
        if (!readPage(file, source, &lines, diag)) continue;
        checkLayout(file, lines, page, diag);
        for (const PageLine& line : lines) bytes[page] += line.text + (line.bareLf ? "\n" : "\r\n");
    }
    if (diag.failed()) return false;
    auto name = [](const std::string& path) { return path.substr(path.find_last_of('/') + 1); };
    *cpp = "// Generated by selvatrix-contentc from " + name(job.sources[0]) + " and " + name(job.sources[1]) +
           "; do not edit.\n#include \"content/content.h\"\n\n";
    for (int page = 0; page < 2; ++page)
        *cpp += "static const char creditsPage" + std::to_string(page) + "[] =\n    " + cppStringLiteral(bytes[page]) +
                ";\n";
    *cpp += "\nconst char* const creditsPages[2] = {creditsPage0, creditsPage1};\n";
    *cpp += "const int creditsPageSizes[2] = {" + std::to_string(bytes[0].size()) + ", " +
            std::to_string(bytes[1].size()) + "};\n";
    return true;
}
