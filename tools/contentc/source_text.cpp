// Reading content sources: lines, comments, records of key=value fields.
#include "tools/contentc/contentc.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

// Binary mode hands over the bytes unchanged, carriage returns included; isSpace lets the line
// splitter trim those. If the file does not open, *contents is left alone.
bool readWholeFile(const std::string& path, std::string* contents)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream text;
    text << in.rdbuf();
    *contents = text.str();
    return true;
}

static bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Where the line's comment starts, or its length if it has none.
static size_t commentStart(const std::string& line, CommentRule rule)
{
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        // A # inside a word stays, which lets a note such as C#4 through; at the line start or
        // after a blank it begins a comment. Quotes have no meaning under this rule.
        if (rule == CommentRule::HashAfterSpace) {
            if (line[i] == '#' && (i == 0 || line[i - 1] == ' ' || line[i - 1] == '\t')) return i;
            continue;
        }
        // Inside quotes a backslash hides the next character, so \" does not end the string and
        // expose a later #.
        if (quoted && line[i] == '\\') { ++i; continue; }
        if (line[i] == '"') quoted = !quoted;
        if (!quoted && line[i] == '#') return i;
    }
    return line.size();
}

// Blank and comment-only lines are dropped but still counted, so the numbers in diagnostics match
// the file. A final newline leaves one empty piece, which is dropped the same way.
std::vector<SourceLine> splitSourceLines(const std::string& text, CommentRule rule)
{
    std::vector<SourceLine> lines;
    int number = 0;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        ++number;
        std::string line = text.substr(start, end - start);
        // Cut before trimming, so the blanks in front of a comment go as well.
        line.resize(commentStart(line, rule));
        size_t first = 0;
        while (first < line.size() && isSpace(line[first])) ++first;
        size_t last = line.size();
        while (last > first && isSpace(line[last - 1])) --last;
        if (last > first) lines.push_back({number, line.substr(first, last - first)});
        if (end == text.size()) break;
        start = end + 1;
    }
    return lines;
}

// The first word is the name, the rest key=value fields: in `sample bits=16`, the name is sample
// and bits has the value 16. Expects a trimmed line, as splitSourceLines returns; a leading blank
// would give an empty name. On false, one error has been reported and *record is partly filled.
bool parseRecord(const std::string& file, const SourceLine& line, Record* record, Diagnostics& diag)
{
    *record = Record{};
    record->line = line.number;
    const std::string& s = line.text;
    size_t i = 0;
    while (i < s.size() && !isSpace(s[i])) record->name += s[i++];
    while (i < s.size()) {
        while (i < s.size() && isSpace(s[i])) ++i;
        if (i == s.size()) break;
        Field field;
        while (i < s.size() && s[i] != '=' && !isSpace(s[i])) field.key += s[i++];
        // Catches a word without =, a blank before the = and a missing key.
        if (i == s.size() || s[i] != '=' || field.key.empty()) {
            diag.error(file, line.number, "expected key=value, found '" + field.key + "'");
            return false;
        }
        ++i;
        // Quotes let a value contain blanks. Without them it ends at the next blank and may be
        // empty, as in `key=`.
        if (i < s.size() && s[i] == '"') {
            field.quoted = true;
            ++i;
            bool closed = false;
            while (i < s.size()) {
                char c = s[i++];
                // The character after a backslash is taken literally: \" gives a quote and \n the
                // letter n, not a newline.
                if (c == '\\' && i < s.size()) {
                    field.value += s[i++];
                } else if (c == '"') {
                    closed = true;
                    break;
                } else {
                    field.value += c;
                }
            }
            if (!closed) {
                diag.error(file, line.number, "unterminated quoted value for '" + field.key + "'");
                return false;
            }
        } else {
            while (i < s.size() && !isSpace(s[i])) field.value += s[i++];
        }
        for (const Field& other : record->fields) {
            if (other.key == field.key) {
                diag.error(file, line.number, "field '" + field.key + "' given twice");
                return false;
            }
        }
        record->fields.push_back(field);
    }
    return true;
}

// Takes decimal or 0x hex with an optional minus: -0x10 gives -16. *value is written only on
// success.
bool parseInteger(const std::string& text, int64_t* value)
{
    if (text.empty()) return false;
    const char* begin = text.c_str();
    char* end = nullptr;
    errno = 0;
    bool negative = begin[0] == '-';
    const char* digits = negative ? begin + 1 : begin;
    // strtoll accepts a plus sign itself, so +5 has to be refused here, as are a lone - and --5.
    if (!*digits || *digits == '-' || *digits == '+') return false;
    long long v;
    if (std::strncmp(digits, "0x", 2) == 0 || std::strncmp(digits, "0X", 2) == 0) {
        // With no digits strtoull returns 0 and stops at the terminator, so a bare 0x would pass
        // as zero.
        if (!digits[2]) return false;
        unsigned long long u = std::strtoull(digits + 2, &end, 16);
        // Keeps the magnitude within int64_t, so the cast and the negation below cannot overflow.
        if (u > 0x7FFFFFFFFFFFFFFFull) return false;
        v = negative ? -(long long)u : (long long)u;
    } else {
        v = std::strtoll(begin, &end, 10);
    }
    // errno reveals a value out of range, *end leftover text as in 12x.
    if (errno != 0 || *end != '\0') return false;
    *value = v;
    return true;
}

bool parseReal(const std::string& text, double* value)
{
    if (text.empty()) return false;
    char* end = nullptr;
    errno = 0;
    double v = std::strtod(text.c_str(), &end);
    if (errno != 0 || *end != '\0') return false;
    *value = v;
    return true;
}

// Leaves the used mark alone, unlike find, so asking whether a field exists does not hide it from
// finish.
bool RecordReader::has(const char* key) const
{
    for (const Field& f : record.fields)
        if (f.key == key) return true;
    return false;
}

// Marks the field as used, which is how finish knows what was asked for.
const Field* RecordReader::find(const char* key)
{
    for (Field& f : record.fields) {
        if (f.key == key) {
            f.used = true;
            return &f;
        }
    }
    return nullptr;
}

// After reporting a missing, malformed or out-of-range field it returns min, so the caller can
// carry on with a value inside the range.
int64_t RecordReader::integer(const char* key, int64_t min, int64_t max)
{
    const Field* f = find(key);
    if (!f) {
        error("'" + record.name + "' needs the field '" + key + "'");
        return min;
    }
    int64_t v = 0;
    if (!parseInteger(f->value, &v)) {
        error(std::string("'") + key + "' must be an integer, found '" + f->value + "'");
        return min;
    }
    if (v < min || v > max) {
        error(std::string("'") + key + "' = " + f->value + " is out of range " + std::to_string(min) + ".." +
              std::to_string(max));
        return min;
    }
    return v;
}

// The fallback applies only when the field is absent and is not range-checked; a bad value is
// reported and gives min.
int64_t RecordReader::integerOr(const char* key, int64_t fallback, int64_t min, int64_t max)
{
    return has(key) ? integer(key, min, max) : fallback;
}

double RecordReader::real(const char* key)
{
    const Field* f = find(key);
    if (!f) {
        error("'" + record.name + "' needs the field '" + key + "'");
        return 0;
    }
    double v = 0;
    // parseReal leaves v alone on failure, so the result is then 0.
    if (!parseReal(f->value, &v)) error(std::string("'") + key + "' must be a number, found '" + f->value + "'");
    return v;
}

// An empty result can mean a missing field, which is reported, or one given as empty, which is
// not.
std::string RecordReader::text(const char* key)
{
    const Field* f = find(key);
    if (!f) {
        error("'" + record.name + "' needs the field '" + key + "'");
        return {};
    }
    return f->value;
}

// Call it after the last field has been read; any field not yet asked for is reported as unknown.
void RecordReader::finish()
{
    for (const Field& f : record.fields)
        if (!f.used) error("'" + record.name + "' has no field '" + f.key + "'");
}
