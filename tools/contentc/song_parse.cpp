// Reading the song's text layout (content/song/README.md) into a module,
// with a file:line report for every cell or header the player cannot play
// as written.
#include "tools/contentc/song_module.h"

#include <cctype>
#include <cstdio>
#include <map>

namespace {

// Builds a SongModule from one or more text files, collecting errors instead of stopping at the
// first. parseSongSources feeds the lines to SongParser::parseLine, which gives a row to the open
// pattern and lets any other line close that pattern before going to its own method. Order entries
// and cells may name things written later, so their uses are noted with file and line and settled
// in finish. The song line must precede the first pattern, because its channel count sizes the
// cells. The open pattern and the current instrument do not carry over into the next file.
struct PatternDraft {
    const std::string* file = nullptr;
    int line = 0;
    // Rows counted so far, faulty ones included; it is also the number the next row must carry.
    int rows = 0;
    std::vector<SongCell> cells;
};

// A cell's mention of an instrument, kept until finish because the instrument may be defined after
// the pattern. `channel` counts from 0, `instrument` from 1.
struct InstrumentUse {
    const std::string* file;
    int line;
    int channel;
    int instrument;
};

// `entry` is the position in the whole order list, from 0, not on its line.
struct OrderUse {
    const std::string* file;
    int line;
    int entry;
    int pattern;
};

struct SongParser {
    SongParser(Diagnostics& d, SongModule& s) : diag(d), song(s) {}
    Diagnostics& diag;
    SongModule& song;
    bool haveSong = false;
    // Ordered by number, which finish relies on for the highest pattern and the final order. A map
    // also leaves its entries in place as others are added, so `pattern` can point into it.
    std::map<int, PatternDraft> patterns;
    std::vector<InstrumentUse> instrumentUses;
    std::vector<OrderUse> orderUses;
    // Runs parallel to song.instruments: both grow together in parseInstrument, and finish uses
    // one index for both.
    std::vector<std::pair<const std::string*, int>> instrumentLines;

    // Points into the caller's source list, as do the file pointers in the notes above, so that
    // list must outlive the parser.
    const std::string* file = nullptr;
    PatternDraft* pattern = nullptr;   // the pattern whose rows follow
    int patternNumber = -1;
    int instrument = -1;               // the instrument `sample` lines belong to
    uint64_t sampleFrames = 0;         // frames of every sample so far, all instruments

    void error(int line, const std::string& message) { diag.error(*file, line, message); }
    void parseLine(const SourceLine& line);
    void closePattern();
    void parseSongRecord(const SourceLine& line);
    void parseInstrument(const SourceLine& line, const std::vector<std::string>& words);
    void parseSample(const SourceLine& line);
    void parseOrder(const SourceLine& line, const std::vector<std::string>& words);
    void parsePattern(const SourceLine& line, const std::vector<std::string>& words);
    void parseRow(const SourceLine& line);
    void finish(const std::string& firstFile);
};

// A run of spaces or tabs counts as one separator, so no word is empty and a blank text gives no
// words.
std::vector<std::string> splitWords(const std::string& text)
{
    std::vector<std::string> words;
    std::string word;
    for (char c : text) {
        if (c == ' ' || c == '\t') {
            if (!word.empty()) words.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.empty()) words.push_back(word);
    return words;
}

std::string trim(const std::string& text)
{
    size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

bool parseDecimal(const std::string& text, int* value)
{
    // Six digits at most keep the value at 999999 or less, so the sum below cannot overflow an
    // int. Signs are refused, leading zeros are not: "007" is 7.
    if (text.empty() || text.size() > 6) return false;
    int v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    *value = v;
    return true;
}

// Gives -1 for anything else, lower-case letters included.
int hexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Two upper-case hex digits.
bool parseHexByte(const std::string& text, size_t at, int* value)
{
    // Looks only at the two characters from `at`; what follows them is not checked, so callers
    // test the length themselves. "1F" gives 1 * 16 + 15 = 31.
    if (text.size() < at + 2) return false;
    int high = hexDigit(text[at]), low = hexDigit(text[at + 1]);
    if (high < 0 || low < 0) return false;
    *value = high * 16 + low;
    return true;
}

bool parseNote(const std::string& text, uint8_t* note, std::string* message)
{
    // Two characters for each semitone, so semitone n starts at n * 2. A-4 matches semitone 9 and
    // becomes 4 * 12 + 9 + 1 = 58; the added 1 keeps 0 free for no note.
    static const char* const names = "C-C#D-D#E-F-F#G-G#A-A#B-";
    if (text == "---") {
        *note = 0;
        return true;
    }
    if (text == "===") {
        *note = SongKeyOff;
        return true;
    }
    if (text.size() == 3 && text[2] >= '0' && text[2] <= '9') {
        for (int semitone = 0; semitone < 12; ++semitone) {
            if (text[0] == names[semitone * 2] && text[1] == names[semitone * 2 + 1]) {
                const int octave = text[2] - '0';
                // B-7 is 7 * 12 + 11 + 1 = 96, the last note a cell can hold, so octaves 8 and 9
                // drop out to the error below.
                if (octave > 7) break;
                *note = uint8_t(octave * 12 + semitone + 1);
                return true;
            }
        }
    }
    *message = "'" + text + "' is not a note (C-0 to B-7, --- for none, === for key-off)";
    return false;
}

bool parseInstrumentField(const std::string& text, uint8_t* instrument, std::string* message)
{
    if (text == "..") {
        *instrument = 0;
        return true;
    }
    int v = 0;
    // 00 is refused although it is valid hex: no instrument is written as two dots only.
    if (text.size() == 2 && parseHexByte(text, 0, &v) && v >= 1 && v <= SongMaxInstruments) {
        *instrument = uint8_t(v);
        return true;
    }
    *message = "'" + text + "' is not an instrument (01 to 80 in hex, .. for none)";
    return false;
}

bool parseVolume(const std::string& text, uint8_t* volume, std::string* message)
{
    if (text == "...") {
        *volume = 0;
        return true;
    }
    int v = 0;
    // The digits are the stored byte itself, so v22 is 0x22, or 34. Whether the player sounds that
    // byte is left to volumeFault, whose empty answer means yes.
    if (text.size() != 3 || text[0] != 'v' || !parseHexByte(text, 1, &v)) {
        *message = "'" + text + "' is not a volume column (v10..v50 set, v6x v7x slide, v8x v9x fine slide, "
                   "vCx pan, vDx vEx pan slide, ... for none)";
        return false;
    }
    *message = volumeFault(uint8_t(v));
    *volume = uint8_t(v);
    return message->empty();
}

bool parseEffect(const std::string& text, uint8_t* effect, uint8_t* parameter, std::string* message)
{
    if (text == "...") {
        *effect = 0;
        *parameter = 0;
        return true;
    }
    int p = 0;
    // -1 marks a first character that is neither digit nor capital. Letters go on past F: K gives
    // 10 + 10 = 20, which is SongEffectKeyOff. The other two are one hex byte, so 850 is effect 8
    // with parameter 0x50, or 80.
    int e = -1;
    if (text.size() == 3) {
        if (text[0] >= '0' && text[0] <= '9') e = text[0] - '0';
        if (text[0] >= 'A' && text[0] <= 'Z') e = text[0] - 'A' + 10;
    }
    if (e < 0 || !parseHexByte(text, 1, &p)) {
        *message = "'" + text + "' is not an effect (a letter or digit and two hex digits, ... for none)";
        return false;
    }
    // A cell without an effect also holds effect 0 and parameter 0, so 000 could not be told apart
    // from it once stored.
    if (e == 0 && p == 0) {
        *message = "arpeggio 000 does nothing; write ... for no effect";
        return false;
    }
    *message = effectFault(uint8_t(e), uint8_t(p));
    *effect = uint8_t(e);
    *parameter = uint8_t(p);
    return message->empty();
}

// Needs a line with at least one word, since both the first character and words[0] are read
// unchecked. The cast is there because isdigit is undefined for negative char values.
void SongParser::parseLine(const SourceLine& line)
{
    if (std::isdigit(static_cast<unsigned char>(line.text[0]))) {
        if (!pattern) {
            // The rows under a refused 'pattern' line end up here too, as that line leaves no
            // pattern open.
            error(line.number, "a row outside a pattern (write 'pattern N' first)");
            return;
        }
        parseRow(line);
        return;
    }
    // Any line that is not a row ends the pattern, so rows cannot go on after an 'order' or
    // 'sample' line in between.
    closePattern();
    const std::vector<std::string> words = splitWords(line.text);
    const std::string& name = words[0];
    if (name == "song") {
        parseSongRecord(line);
    } else if (name == "instrument") {
        parseInstrument(line, words);
    } else if (name == "sample") {
        parseSample(line);
    } else if (name == "order") {
        parseOrder(line, words);
    } else if (name == "pattern") {
        parsePattern(line, words);
    } else {
        error(line.number, "unknown line '" + name + "' (song, instrument, sample, order, pattern or a row)");
    }
}

// Reports a wrong row count at the line that opened the pattern, not at the one that ended it.
// With no pattern open it only resets the fields, so it may be called at any time.
void SongParser::closePattern()
{
    if (pattern && pattern->rows != SongRows)
        diag.error(*pattern->file, pattern->line,
                   "pattern " + std::to_string(patternNumber) + " has " + std::to_string(pattern->rows) +
                       " rows; every pattern has 64");
    pattern = nullptr;
    patternNumber = -1;
}

void SongParser::parseSongRecord(const SourceLine& line)
{
    if (haveSong) {
        error(line.number, "a second 'song' line");
        return;
    }
    Record record;
    if (!parseRecord(*file, line, &record, diag)) return;
    RecordReader r{*file, record, diag};
    // Set before the fields are read, so a bad value gives its own error but not a further one at
    // each pattern for a missing song line. A line that does not parse at all leaves it unset.
    haveSong = true;
    song.channels = int(r.integer("channels", 1, SongMaxChannels));
    song.speed = int(r.integer("speed", 1, 31));
    song.bpm = int(r.integer("bpm", 32, 255));
    r.finish();
}

void SongParser::parseInstrument(const SourceLine& line, const std::vector<std::string>& words)
{
    // Cleared first, so that samples under a refused instrument line are reported and do not join
    // the instrument before it.
    instrument = -1;
    int number = 0;
    if (words.size() < 2 || words[1].size() != 2 || !parseHexByte(words[1], 0, &number)) {
        error(line.number, "'instrument' needs its number in two hex digits, e.g. instrument 01");
        return;
    }
    // Numbers must run 01, 02, 03 without gaps, because a cell's number is the instrument's
    // position in the list plus one.
    const int expected = int(song.instruments.size()) + 1;
    if (number != expected) {
        char text[8];
        std::snprintf(text, sizeof text, "%02X", expected);
        error(line.number, "instrument " + words[1] + " out of order: the next instrument is " + text);
        return;
    }
    // Only 81 hex, or 129, gets this far. Nothing is added for it, so the expected number stays
    // 129 and any higher one fails the order test above.
    if (number > SongMaxInstruments) {
        error(line.number, "more than 128 instruments (cells can name 01 to 80)");
        return;
    }
    // The record reader wants "name key=value...": drop the number word.
    std::string rest = line.text.substr(line.text.find(words[1]) + 2);
    Record record;
    // "instrument 01 fadeout=5" is passed on as "instrument fadeout=5". The search for the number
    // cannot hit the word itself, which has no digits or capitals. The line number is kept for the
    // reports.
    if (!parseRecord(*file, SourceLine{line.number, "instrument" + rest}, &record, diag)) return;
    RecordReader r{*file, record, diag};
    SongInstrument made;
    // Twice 32767 is 65534, which still fits 16 bits; 32768 would double to 65536 and wrap to 0.
    made.fadeout = uint16_t(r.integerOr("fadeout", 0, 0, 32767));   // the loader doubles it in 16 bits
    // One digit for each note, the first for C-0. Without a map the entries stay 0 and each note
    // uses the first sample. Whether the samples named exist is checked in finish, since their
    // lines come later.
    if (const Field* map = r.find("map")) {
        bool good = map->value.size() == SongMapNotes;
        for (size_t i = 0; good && i < map->value.size(); ++i) {
            const int digit = hexDigit(map->value[i]);
            good = digit >= 0;
            if (good) made.sampleMap[i] = uint8_t(digit);
        }
        if (!good) r.error("'map' wants 96 hex digits, the sample number for each note C-0..B-7");
    }
    r.finish();
    // Added even when a field was bad, so that the next instrument's number still fits and its
    // samples have an owner.
    song.instruments.push_back(made);
    instrumentLines.push_back({file, line.number});
    instrument = number - 1;
}

void SongParser::parseSample(const SourceLine& line)
{
    if (instrument < 0) {
        error(line.number, "'sample' belongs under an 'instrument' line");
        return;
    }
    SongInstrument& owner = song.instruments[size_t(instrument)];
    // A map entry is a single hex digit, so no sample past number 15 could be reached.
    if (owner.samples.size() >= size_t(SongMaxSamples)) {
        error(line.number, "more than 16 samples in one instrument");
        return;
    }
    Record record;
    if (!parseRecord(*file, line, &record, diag)) return;
    RecordReader r{*file, record, diag};
    SongSample s;
    const int bits = int(r.integerOr("bits", 16, 8, 16));
    // The range check alone would let 9 to 15 through.
    if (bits != 8 && bits != 16) r.error("'bits' is 8 or 16");
    s.type = bits == 16 ? SongSample16Bit : 0;
    // Length and loop values are in bytes, not frames, whatever the sample width.
    s.lengthBytes = uint32_t(r.integer("length", 0, 0x7FFFFFFF));
    std::string loop = "none";
    if (const Field* f = r.find("loop")) loop = f->value;
    // The loop's start and length are read only for a loop that plays; otherwise both stay 0.
    if (loop == "forward" || loop == "pingpong") {
        s.type |= loop == "forward" ? SongSampleForward : SongSamplePingPong;
        s.loopStartBytes = uint32_t(r.integer("loopstart", 0, 0x7FFFFFFF));
        s.loopLengthBytes = uint32_t(r.integer("looplength", 0, 0x7FFFFFFF));
        if (s.loopLengthBytes == 0) r.error("a loop of length 0 plays as no loop; write loop=none");
        // A loop may end exactly at the sample's end: with length 100 and loopstart 60, looplength
        // 40 passes and 50 is refused.
        if (uint64_t(s.loopStartBytes) + s.loopLengthBytes > s.lengthBytes)
            r.error("the loop ends beyond the sample (loopstart + looplength > length)");
    } else if (loop != "none") {
        r.error("'loop' is none, forward or pingpong, found '" + loop + "'");
    }
    // A 16-bit frame takes two bytes, so an odd value would cut one in half.
    if (bits == 16 && (s.lengthBytes % 2 || s.loopStartBytes % 2 || s.loopLengthBytes % 2))
        r.error("a 16-bit sample has even byte lengths and loop values");
    // The total before this sample tells whether it is the one that crosses the limit, so the
    // error comes once and not for each later sample. A 16-bit sample of 1000 bytes adds 500
    // frames, an 8-bit one 1000.
    const uint64_t framesBefore = sampleFrames;
    sampleFrames += bits == 16 ? s.lengthBytes / 2 : s.lengthBytes;
    if (sampleFrames > MaxSongFrames && framesBefore <= MaxSongFrames)
        r.error("the samples come to " + std::to_string(sampleFrames) + " frames with this one; the player loads " +
                std::to_string(MaxSongFrames) + " in all");
    s.volume = uint8_t(r.integerOr("volume", 64, 0, 64));
    s.finetune = int8_t(r.integerOr("finetune", 0, -128, 127));
    s.panning = uint8_t(r.integerOr("panning", 128, 0, 255));
    s.relativeNote = int8_t(r.integerOr("relative", 0, -128, 127));
    r.finish();
    owner.samples.push_back(s);
}

// Appends to the list, so several 'order' lines read as one long one. A bad word is reported and
// skipped while the rest of the line is still read; a full list ends the line after one error.
void SongParser::parseOrder(const SourceLine& line, const std::vector<std::string>& words)
{
    if (words.size() < 2) error(line.number, "'order' needs at least one pattern number");
    for (size_t i = 1; i < words.size(); ++i) {
        int number = 0;
        if (!parseDecimal(words[i], &number) || number >= SongMaxPatterns) {
            error(line.number, "'" + words[i] + "' is not a pattern number (0 to 255)");
            continue;
        }
        if (song.orders.size() >= size_t(SongMaxOrders)) {
            error(line.number, "more than 256 order entries");
            return;
        }
        // Noted before the push, so the list's size is this entry's position. Whether the pattern
        // exists is known only in finish.
        orderUses.push_back({file, line.number, int(song.orders.size()), number});
        song.orders.push_back(uint8_t(number));
    }
}

void SongParser::parsePattern(const SourceLine& line, const std::vector<std::string>& words)
{
    int number = 0;
    if (words.size() != 2 || !parseDecimal(words[1], &number) || number >= SongMaxPatterns) {
        error(line.number, "'pattern' needs one number from 0 to 255");
        return;
    }
    if (!haveSong) {
        error(line.number, "the 'song' line, which gives the channel count, must come before the patterns");
        return;
    }
    // Tested before the lookup with [] below, which would itself create the entry.
    if (patterns.count(number)) {
        const PatternDraft& first = patterns[number];
        error(line.number, "pattern " + words[1] + " is written twice (first at " + *first.file + ":" +
                               std::to_string(first.line) + ")");
        return;
    }
    PatternDraft& draft = patterns[number];
    draft.file = file;
    draft.line = line.number;
    // All cells exist from the start and are empty, so a refused cell or row just stays empty.
    // With 4 channels that is 64 * 4 = 256 cells, the size parseRow's index depends on.
    draft.cells.assign(size_t(SongRows * song.channels), SongCell{});
    pattern = &draft;
    patternNumber = number;
}

// Splits at the bars: the first part is the row number and each further one a cell, so "00 | a |
// b" has two cells. A bar at the end adds an empty part, which counts as a cell too.
void SongParser::parseRow(const SourceLine& line)
{
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        size_t bar = line.text.find('|', start);
        parts.push_back(trim(line.text.substr(start, bar == std::string::npos ? std::string::npos : bar - start)));
        if (bar == std::string::npos) break;
        start = bar + 1;
    }
    int row = 0;
    if (!parseDecimal(parts[0], &row)) {
        error(line.number, "a row starts with its number, then '|' and the cells");
        return;
    }
    // Also keeps the cell index below inside the pattern's fixed block.
    if (pattern->rows >= SongRows) {
        error(line.number, "pattern " + std::to_string(patternNumber) + " has more than 64 rows");
        return;
    }
    if (row != pattern->rows) {
        error(line.number, "row " + parts[0] + " where row " + std::to_string(pattern->rows) + " belongs");
        // A misnumbered row still takes its place: if row 2 is written as 5, row 3 is accepted
        // after it.
        pattern->rows++;
        return;
    }
    // Counted before its cells are looked at, so a fault in them does not put the following rows
    // out of step.
    pattern->rows++;
    const int cellCount = int(parts.size()) - 1;
    if (cellCount != song.channels) {
        error(line.number, "row " + std::to_string(row) + " has " + std::to_string(cellCount) + " cells for " +
                               std::to_string(song.channels) + " channels");
        return;
    }
    for (int c = 0; c < cellCount; ++c) {
        const std::vector<std::string> fields = splitWords(parts[size_t(c) + 1]);
        const std::string where = "row " + std::to_string(row) + ", channel " + std::to_string(c) + ": ";
        if (fields.size() != 4) {
            error(line.number, where + "a cell is NOTE INSTRUMENT VOLUME EFFECT, e.g. C-4 01 v22 850 or --- .. ... ...");
            continue;
        }
        SongCell cell;
        std::string message;
        // Stops at the first bad field, so the message is about that one. The cell is stored only
        // when all four are good.
        if (!parseNote(fields[0], &cell.note, &message) || !parseInstrumentField(fields[1], &cell.instrument, &message) ||
            !parseVolume(fields[2], &cell.volume, &message) ||
            !parseEffect(fields[3], &cell.effect, &cell.parameter, &message)) {
            error(line.number, where + message);
            continue;
        }
        if (cell.instrument) instrumentUses.push_back({file, line.number, c, cell.instrument});
        // Row by row: with 4 channels, row 2, channel 3 is cell 2 * 4 + 3 = 11.
        pattern->cells[size_t(row * song.channels + c)] = cell;
    }
}

void SongParser::finish(const std::string& firstFile)
{
    // Without a song line no pattern was accepted, so the checks below would only add errors that
    // follow from this one.
    if (!haveSong) {
        diag.error(firstFile, 0, "no 'song' line (song channels=N speed=N bpm=N)");
        return;
    }
    if (song.orders.empty()) diag.error(firstFile, 0, "no 'order' line: the song plays nothing");

    // Highest number plus one: patterns 0, 1 and 3 give 4, and 2 is reported missing. An order
    // entry that plays 2 gets no second error, as only numbers from 4 up fail the next check.
    const int count = patterns.empty() ? 0 : patterns.rbegin()->first + 1;
    for (int p = 0; p < count; ++p)
        if (!patterns.count(p))
            diag.error(firstFile, 0,
                       "pattern " + std::to_string(p) + " is missing: patterns are stored from 0 without gaps");
    for (const OrderUse& use : orderUses)
        if (use.pattern >= count)
            diag.error(*use.file, use.line,
                       "order entry " + std::to_string(use.entry) + " plays pattern " + std::to_string(use.pattern) +
                           ", which is not written");

    const int instruments = int(song.instruments.size());
    for (const InstrumentUse& use : instrumentUses) {
        // Cell numbers start at 1, so the count itself is still a valid number: with three
        // instruments, 03 passes and 04 does not.
        if (use.instrument > instruments) {
            char text[128];
            std::snprintf(text, sizeof text, "channel %d: instrument %02X is not defined (the song has %d)",
                          use.channel, use.instrument, instruments);
            diag.error(*use.file, use.line, text);
        }
    }
    for (int i = 0; i < instruments; ++i) {
        const SongInstrument& made = song.instruments[size_t(i)];
        for (uint8_t m : made.sampleMap) {
            // An instrument without samples may keep a map of zeros, which is also what it has
            // when no map is written. The first bad entry ends the search, giving one error for
            // each instrument.
            if (m >= made.samples.size() && !(m == 0 && made.samples.empty())) {
                diag.error(*instrumentLines[size_t(i)].first, instrumentLines[size_t(i)].second,
                           "the sample map names sample " + std::to_string(m) + " of " +
                               std::to_string(made.samples.size()));
                break;
            }
        }
    }

    // Copied in ascending order, so position equals pattern number as long as there is no gap; a
    // gap has already added an error, and the parse returns false.
    song.patterns.clear();
    for (auto& entry : patterns) song.patterns.push_back(entry.second.cells);
}

}   // namespace

bool parseSongSources(const std::vector<SongSourceFile>& files, SongModule* song, Diagnostics& diag)
{
    // Only new messages count as failure. The module is filled as far as possible even then, so a
    // caller must go by the result.
    const size_t before = diag.messages.size();
    *song = SongModule{};
    SongParser parser(diag, *song);
    for (const SongSourceFile& source : files) {
        parser.file = &source.path;
        parser.instrument = -1;
        // Sharps such as C#4 contain the comment sign, hence the rule that takes a '#' as a
        // comment only after a space.
        for (const SourceLine& line : splitSourceLines(source.text, CommentRule::HashAfterSpace))
            parser.parseLine(line);
        // The last pattern of a file has no later line to close it, so its row count is checked
        // here.
        parser.closePattern();
    }
    if (files.empty()) {
        diag.error("song", 0, "no source files");
        return false;
    }
    parser.finish(files[0].path);
    return diag.messages.size() == before;
}
