// The song's text layout, written: the form the decompiler prints and the
// compiler reads back.
#include "tools/contentc/song_module.h"

#include <cstdio>

// Two characters each, so a note with its octave digit is three wide, like --- and ===.
static const char* const noteNames[12] = {"C-", "C#", "D-", "D#", "E-", "F-", "F#", "G-", "G#", "A-", "A#", "B-"};

// Notes count from 1 = C-0. Note 49 has index 48, so 48 % 12 = 0 and 48 / 12 = 4 give C-4; the
// last, 96, is B-7.
std::string formatNote(uint8_t note)
{
    if (note == 0) return "---";
    if (note == SongKeyOff) return "===";
    if (note > 96) return "???";
    const int index = note - 1;
    return std::string(noteNames[index % 12]) + char('0' + index / 12);
}

// 10 becomes A, 15 becomes F and 35 becomes Z.
static char effectLetter(uint8_t effect)
{
    if (effect < 10) return char('0' + effect);
    if (effect < 36) return char('A' + effect - 10);
    return '?';
}

// Returns an empty string when the player acts on the value, otherwise the reason it does not. The
// high digit picks the command: 0x50 passes as the top of the first range, 0x51 does not; 0x63
// slides by 3, while 0x60 is refused. An empty column, 0, also counts as a fault, so callers must
// leave it out.
std::string volumeFault(uint8_t v)
{
    const int high = v >> 4, low = v & 15;
    const bool slide = (high >= 6 && high <= 9) || high == 0xD || high == 0xE;
    if ((v >= 0x10 && v <= 0x50) || high == 0xC || (slide && low != 0)) return {};
    char text[8];
    std::snprintf(text, sizeof text, "v%02X", v);
    if (slide) return std::string("volume column '") + text + "' slides by 0 and does nothing";
    return std::string("volume column '") + text + "' does nothing in this player (v10..v50, v6x..v9x, vCx..vEx)";
}

// Follows the convention of volumeFault: empty means accepted. Effects 0 and 8 take any parameter,
// F any but 0, and key-off only 0.
std::string effectFault(uint8_t effect, uint8_t parameter)
{
    char text[8];
    std::snprintf(text, sizeof text, "%c%02X", effectLetter(effect), parameter);
    switch (effect) {
    case 0:
    case 8:
        return {};
    case 15:
        if (parameter == 0) return "F00 sets speed 0; speeds are F01..F1F, tempos F20..FFF";
        return {};
    case SongEffectKeyOff:
        if (parameter != 0) return "key-off K takes no parameter: write K00";
        return {};
    default:
        return std::string("effect '") + text +
               "' does nothing in this player (0xy arpeggio, 8xx panning, Fxx speed or tempo, K00 key-off)";
    }
}

// Every column has a fixed width whether filled or empty, 3 + 3 + 4 + 4 = 14 characters for
// ordinary cells, which keeps the channels aligned.
std::string formatCell(const SongCell& cell)
{
    char text[32];
    std::string out = formatNote(cell.note);
    if (cell.instrument) {
        std::snprintf(text, sizeof text, " %02X", cell.instrument);
        out += text;
    } else {
        out += " ..";
    }
    if (cell.volume) {
        std::snprintf(text, sizeof text, " v%02X", cell.volume);
        out += text;
    } else {
        out += " ...";
    }
    // Effect 0 is the arpeggio, so a parameter alone must still print: effect 0 with parameter
    // 0x37 gives 037.
    if (cell.effect || cell.parameter) {
        std::snprintf(text, sizeof text, " %c%02X", effectLetter(cell.effect), cell.parameter);
        out += text;
    } else {
        out += " ...";
    }
    return out;
}

// Tests ping-pong first, the same precedence as in decodeSong.
static std::string loopName(uint8_t type)
{
    if (type & SongSamplePingPong) return "pingpong";
    if (type & SongSampleForward) return "forward";
    return "none";
}

// Prints the header, instruments, orders and patterns without checking them; each pattern must
// hold SongRows * channels cells.
std::string formatSong(const SongModule& song)
{
    std::string out;
    char text[160];
    out += "# The module in tracker layout: one line per row, one column per channel.\n";
    out += "# Cells are NOTE INSTRUMENT VOLUME EFFECT: C-4 01 v22 850, --- .. ... ... when empty, === key-off.\n\n";
    std::snprintf(text, sizeof text, "song channels=%d speed=%d bpm=%d\n\n", song.channels, song.speed, song.bpm);
    out += text;

    for (size_t i = 0; i < song.instruments.size(); ++i) {
        const SongInstrument& instrument = song.instruments[i];
        std::snprintf(text, sizeof text, "instrument %02X fadeout=%u", unsigned(i + 1), unsigned(instrument.fadeout));
        out += text;
        // A map of zeros names sample 0 throughout and is left out of the text.
        bool mapped = false;
        for (uint8_t m : instrument.sampleMap) mapped = mapped || m != 0;
        if (mapped) {
            out += " map=";
            // One hex digit per entry is enough, since 16 samples at most means indices 0 to 15.
            for (uint8_t m : instrument.sampleMap) out += "0123456789ABCDEF"[m & 15];
        }
        out += "\n";
        for (const SongSample& s : instrument.samples) {
            std::snprintf(text, sizeof text, "  sample bits=%d length=%u", (s.type & SongSample16Bit) ? 16 : 8,
                          unsigned(s.lengthBytes));
            out += text;
            // decodeSong zeroes the loop fields of samples that do not loop, so leaving them out
            // loses nothing there.
            if (s.type & (SongSampleForward | SongSamplePingPong)) {
                std::snprintf(text, sizeof text, " loop=%s loopstart=%u looplength=%u", loopName(s.type).c_str(),
                              unsigned(s.loopStartBytes), unsigned(s.loopLengthBytes));
                out += text;
            }
            std::snprintf(text, sizeof text, " volume=%u finetune=%d panning=%u relative=%d\n", unsigned(s.volume),
                          int(s.finetune), unsigned(s.panning), int(s.relativeNote));
            out += text;
        }
    }

    out += "\n";
    // Sixteen entries to a line: 40 orders give lines of 16, 16 and 8.
    for (size_t i = 0; i < song.orders.size(); i += 16) {
        out += "order";
        for (size_t j = i; j < song.orders.size() && j < i + 16; ++j) out += " " + std::to_string(song.orders[j]);
        out += "\n";
    }

    for (size_t p = 0; p < song.patterns.size(); ++p) {
        // Patterns count from 0 in decimal, matching the order entries, whereas instruments count
        // from 1 in hex.
        std::snprintf(text, sizeof text, "\npattern %02u\n", unsigned(p));
        out += text;
        for (int row = 0; row < SongRows; ++row) {
            std::snprintf(text, sizeof text, "%02d", row);
            out += text;
            for (int c = 0; c < song.channels; ++c) out += " | " + formatCell(song.patterns[p][size_t(row * song.channels + c)]);
            out += "\n";
        }
    }
    return out;
}
