// The song compiler and decompiler on small modules built in code: the
// stream coding, the file:line reports, and the round trip.
#include "tools/contentc/contentc.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

// A two-channel song with two instruments and two empty patterns; `rows`
// replaces the text of single rows of pattern 0 (keyed by row number).
struct Fixture {
    std::string head = "song channels=2 speed=3 bpm=130\n"
                       "instrument 01 fadeout=0\n"
                       "  sample bits=16 length=22050 volume=64 finetune=-28 panning=128 relative=29\n"
                       "instrument 02 fadeout=12\n"
                       "  sample bits=16 length=100 loop=forward loopstart=20 looplength=40 volume=40 finetune=5 "
                       "panning=7 relative=-3\n"
                       "order 1 0 1\n";
    // Holds the whole line, row number and bars included, so a test can also put a wrong number in
    // place: key 5 with a text starting "06" gives the row-number error on row 5's line.
    std::map<int, std::string> rows;
    // Goes after pattern 1, so it can add more patterns without moving any line number of the head
    // or of patterns 0 and 1.
    std::string tail;

    // Builds the source afresh from the three fields on each call. With the default head that is 6
    // + 2 x 65 = 136 lines before the tail, since each pattern has its own line and 64 rows.
    std::string text() const
    {
        std::string out = head;
        for (int p = 0; p < 2; ++p) {
            out += "pattern " + std::to_string(p) + "\n";
            for (int r = 0; r < 64; ++r) {
                char number[8];
                // Row numbers are decimal, 00 to 63, while instrument numbers in the same text are
                // hexadecimal.
                std::snprintf(number, sizeof number, "%02d", r);
                auto it = rows.find(r);
                // A replacement applies to pattern 0 alone. Pattern 1 stays 64 empty rows, so a
                // changed row alters one line of the text and the cells of one pattern.
                out += p == 0 && it != rows.end() ? it->second
                                                  : std::string(number) + " | --- .. ... ... | --- .. ... ...";
                out += "\n";
            }
        }
        return out + tail;
    }
};

// Line of pattern 0's row r in Fixture::text (the head has 6 lines).
int rowLine(int r) { return 6 + 1 + 1 + r; }

// Runs the compiler on one source named song.txt, the name that the expected messages start with.
// The block is passed through untouched, so a caller can fill it beforehand and see whether a
// failed compile changed it.
bool compile(const std::string& text, std::vector<uint8_t>* block, Diagnostics* diag)
{
    diag->echo = false;
    return compileSongSources({{"song.txt", text}}, block, *diag);
}

// For sources that must compile. It uses EXPECT because gtest's ASSERT macros return without a
// value and so can't stand in a function that returns one; after a failure the test is marked
// failed but goes on with the block as it is.
std::vector<uint8_t> compiled(const std::string& text)
{
    std::vector<uint8_t> block;
    Diagnostics diag;
    EXPECT_TRUE(compile(text, &block, &diag)) << (diag.messages.empty() ? "" : diag.messages[0]);
    return block;
}

// Offset of the first coded cell of pattern 0 in a fixture block.
constexpr size_t FirstCell = 14 + 3;

// Checks the stream in the order it is stored: a 14-byte header of little-endian 16-bit fields,
// the order bytes, the packed patterns, then the instruments. Each instrument is 2 + 234 bytes and
// 17 more per sample header, which makes 253 with one sample. Sample data itself is not in the
// block, only its length.
TEST(SongSource, HeaderOrdersAndInstrumentsAreStoredByteForByte)
{
    const std::vector<uint8_t> block = compiled(Fixture{}.text());
    // Three orders at offset 0, two channels at offset 2, the linear-frequency flag at 8, speed 3
    // at 10 and bpm 130 at 12. The last three bytes are the orders 1 0 1, one byte each.
    const std::vector<uint8_t> header = {3, 0, 2, 0, 2, 0, 2, 0, 1, 0, 3, 0, 130, 0, 1, 0, 1};
    ASSERT_GT(block.size(), header.size());
    EXPECT_EQ(std::vector<uint8_t>(block.begin(), block.begin() + 17), header);
    // Two empty patterns of 2 x 64 one-byte cells, then two 253-byte instruments.
    ASSERT_EQ(block.size(), 17 + 256 + 2 * 253u);
    for (size_t i = FirstCell; i < FirstCell + 256; ++i) ASSERT_EQ(block[i], 0x80) << "byte " << i;

    // Each empty cell takes one byte, so both patterns end 256 bytes after the first cell, and the
    // first instrument starts there with its sample count.
    const uint8_t* first = &block[FirstCell + 256];
    EXPECT_EQ(first[0] | first[1] << 8, 1);      // one sample
    EXPECT_EQ(first[2], 40);                     // the ignored header-size field
    // Sample map, envelopes, their settings, fadeout 0 and the ignored tail: all zero.
    for (int i = 6; i < 2 + 234; ++i) ASSERT_EQ(first[i], 0) << "instrument byte " << i;
    // Length, loop start and loop length take four bytes each, low byte first: 22050 is 0x5622,
    // stored as 0x22, 0x56, 0, 0. Then come volume 64, finetune -28 as 0xE4, the type byte with
    // 0x10 for 16 bits, panning and relative note.
    const std::vector<uint8_t> firstSample = {0x22, 0x56, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 64, 0xE4, 0x10, 128, 29};
    EXPECT_EQ(std::vector<uint8_t>(first + 236, first + 253), firstSample);

    const uint8_t* second = first + 253;
    // The offset adds the fields in front of the fadeout: 2 bytes of sample count, 4 of header
    // size, 96 of sample map, 96 of envelope points and 14 of envelope settings, so 212.
    EXPECT_EQ(second[2 + 4 + 96 + 96 + 14], 12);   // fadeout, low byte
    // The type byte 0x11 joins 0x10 for 16-bit data with 1 for the forward loop. Loop start 20 and
    // loop length 40 are kept as the byte counts given in the text.
    const std::vector<uint8_t> secondSample = {100, 0, 0, 0, 20, 0, 0, 0, 40, 0, 0, 0, 40, 5, 0x11, 7, 0xFD};
    EXPECT_EQ(std::vector<uint8_t>(second + 236, second + 253), secondSample);
}

// A packed cell starts with 0x80 plus one bit per field that follows: 1 note, 2 instrument, 4
// volume, 8 effect, 16 parameter. Fields that are zero are left out, so effect 800 is 0x88, 8
// without a parameter and 037 is 0x90, 0x37 without an effect number. Notes count from C-0 = 1, so
// C-4 is 4 x 12 + 1 = 49.
TEST(SongSource, CellsArePackedWithTheXmBitScheme)
{
    struct Case {
        const char* cell;
        // With all five fields set, the packed form would need six bytes, so the compiler writes
        // the five fields bare. A reader can tell the two apart because a note byte is below 0x80,
        // while a packed cell has the top bit set.
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"--- .. ... ...", {0x80}},
        {"C-4 01 ... ...", {0x83, 49, 1}},
        {"C-0 .. ... ...", {0x81, 1}},
        {"B-7 .. ... ...", {0x81, 96}},
        {"C#4 .. ... ...", {0x81, 50}},
        {"=== .. ... ...", {0x81, 97}},
        {"E-4 02 v22 ...", {0x87, 53, 2, 0x22}},
        {"--- .. v65 ...", {0x84, 0x65}},
        {"--- .. vC8 ...", {0x84, 0xC8}},
        {"--- .. ... 850", {0x98, 8, 0x50}},
        {"--- .. ... 800", {0x88, 8}},
        {"--- .. ... 037", {0x90, 0x37}},
        {"--- .. ... F20", {0x98, 15, 0x20}},
        {"--- .. ... K00", {0x88, 20}},
        {"C-4 01 v22 850", {49, 1, 0x22, 8, 0x50}},   // all five fields: the plain form
    };
    for (const Case& c : cases) {
        Fixture f;
        f.rows[0] = std::string("00 | ") + c.cell + " | --- .. ... ...";
        const std::vector<uint8_t> block = compiled(f.text());
        // Must come before the comparisons below, which index the block up to and including the
        // byte after the cell.
        ASSERT_GE(block.size(), FirstCell + c.bytes.size() + 1);
        EXPECT_EQ(std::vector<uint8_t>(block.begin() + FirstCell, block.begin() + FirstCell + c.bytes.size()), c.bytes)
            << c.cell;
        EXPECT_EQ(block[FirstCell + c.bytes.size()], 0x80) << c.cell;   // row 1 follows directly
        // The other 255 of the 256 cells stay one byte each, so the total shows that the cell
        // under test grew the block by its own size and nothing else.
        EXPECT_EQ(block.size(), 17 + 255 + c.bytes.size() + 2 * 253) << c.cell;
    }
}

// All 64 rows of channel 0 are stored before row 0 of channel 1, although the text has both
// channels on one line. Notes in opposite corners of the pattern therefore end up next to each
// other in the stream.
TEST(SongSource, PatternsAreStoredChannelMajor)
{
    Fixture f;
    f.rows[0] = "00 | --- .. ... ... | C-4 01 ... ...";
    f.rows[63] = "63 | D-4 02 ... ... | --- .. ... ...";
    const std::vector<uint8_t> block = compiled(f.text());
    // Channel 0: rows 0..62 empty, row 63 the D; then channel 1 starts with the C.
    for (size_t i = 0; i < 63; ++i) ASSERT_EQ(block[FirstCell + i], 0x80);
    // Row 63 of channel 0 is 63 one-byte cells in. Its D-4 with instrument 02 takes three bytes,
    // and the C-4 of channel 1's row 0 follows at once.
    EXPECT_EQ(std::vector<uint8_t>(block.begin() + FirstCell + 63, block.begin() + FirstCell + 69),
              (std::vector<uint8_t>{0x83, 51, 2, 0x83, 49, 1}));
}

TEST(SongSource, BadCellsAndHeadersAreReportedWithFileAndLine)
{
    // One edit of the fixture and the report it must cause. Each case breaks a single rule; the
    // rest of the song stays valid or is completed by the loop below.
    struct Case {
        int row;            // row of pattern 0 to replace, or -1 to edit the head
        std::string text;   // the row's text, or the head
        int line;
        // Part of the message, without the file and line, which the loop checks separately.
        const char* message;
    } cases[] = {
        {5, "05 | H-4 01 ... ... | --- .. ... ...", rowLine(5), "channel 0: 'H-4' is not a note"},
        {5, "05 | C-8 01 ... ... | --- .. ... ...", rowLine(5), "'C-8' is not a note"},
        {5, "05 | E#4 01 ... ... | --- .. ... ...", rowLine(5), "'E#4' is not a note"},
        {5, "05 | --- .. ... ... | C-4 03 ... ...", rowLine(5), "channel 1: instrument 03 is not defined"},
        {5, "05 | C-4 00 ... ... | --- .. ... ...", rowLine(5), "'00' is not an instrument"},
        {5, "05 | C-4 81 ... ... | --- .. ... ...", rowLine(5), "'81' is not an instrument"},
        {5, "05 | C-4 01 ... 3F0 | --- .. ... ...", rowLine(5), "effect '3F0' does nothing"},
        {5, "05 | C-4 01 ... A0F | --- .. ... ...", rowLine(5), "effect 'A0F' does nothing"},
        {5, "05 | C-4 01 ... 000 | --- .. ... ...", rowLine(5), "arpeggio 000 does nothing"},
        {5, "05 | --- .. ... F00 | --- .. ... ...", rowLine(5), "F00 sets speed 0"},
        {5, "05 | --- .. ... K01 | --- .. ... ...", rowLine(5), "K takes no parameter"},
        {5, "05 | --- .. ... 8G0 | --- .. ... ...", rowLine(5), "'8G0' is not an effect"},
        {5, "05 | --- .. v51 ... | --- .. ... ...", rowLine(5), "'v51' does nothing"},
        {5, "05 | --- .. vA3 ... | --- .. ... ...", rowLine(5), "'vA3' does nothing"},
        {5, "05 | --- .. v60 ... | --- .. ... ...", rowLine(5), "'v60' slides by 0"},
        {5, "05 | --- .. 22 ... | --- .. ... ...", rowLine(5), "'22' is not a volume column"},
        {5, "05 | --- .. ... | --- .. ... ...", rowLine(5), "a cell is NOTE INSTRUMENT VOLUME EFFECT"},
        {5, "05 | --- .. ... ...", rowLine(5), "row 5 has 1 cells for 2 channels"},
        {5, "06 | --- .. ... ... | --- .. ... ...", rowLine(5), "row 06 where row 5 belongs"},
        {-1, "song channels=33 speed=3 bpm=130\n", 1, "'channels' = 33 is out of range 1..32"},
        {-1, "song channels=2 speed=0 bpm=130\n", 1, "'speed' = 0 is out of range"},
        {-1, "song channels=2 speed=3 bpm=31\n", 1, "'bpm' = 31 is out of range"},
        {-1, "song channels=2 speed=3 bpm=130 tempo=4\n", 1, "has no field 'tempo'"},
        {-1, "song channels=2 speed=3 bpm=130\ninstrument 01\n  sample length=21\n", 3, "even byte lengths"},
        {-1, "song channels=2 speed=3 bpm=130\ninstrument 01\n  sample length=20 loop=forward loopstart=10 "
             "looplength=12\n", 3, "the loop ends beyond the sample"},
        {-1, "song channels=2 speed=3 bpm=130\ninstrument 01\n  sample length=20 loop=forward loopstart=0 "
             "looplength=0\n", 3, "plays as no loop"},
        {-1, "song channels=2 speed=3 bpm=130\ninstrument 02\n", 2, "instrument 02 out of order"},
        {-1, "song channels=2 speed=3 bpm=130\ninstrument 01 map=00\n  sample length=2\n", 2, "'map' wants 96 hex"},
        {-1, "song channels=2 speed=3 bpm=130\ninstrument 01 map=" + std::string(95, '0') + "1\n  sample length=2\n",
         2, "the sample map names sample 1 of 1"},
        {-1, "song channels=2 speed=3 bpm=130\ninstrument 01\norder 0 2\n", 3, "plays pattern 2, which is not written"},
        {-1, "song channels=2 speed=3 bpm=130\ninstrument 01\norder 0 256\n", 3, "'256' is not a pattern number"},
        {-1, "song channels=2 speed=3 bpm=130\ninstrument 01\nsample length=2\ntempo 4\n", 4, "unknown line 'tempo'"},
        {-1, "song channels=2 speed=3 bpm=130\nsong channels=2 speed=3 bpm=130\n", 2, "a second 'song' line"},
    };
    for (const Case& c : cases) {
        Fixture f;
        if (c.row >= 0) {
            f.rows[c.row] = c.text;
        } else {
            f.head = c.text;
            // A case's short head may lack the order or instrument 01, and their absence could add
            // reports of its own. The missing lines go at the end, so the line numbers the case
            // expects don't move.
            if (f.head.find("order") == std::string::npos) f.head += "order 0\n";
            if (f.head.find("instrument 01") == std::string::npos) f.head += "instrument 01\n";
        }
        // A non-empty start value makes a difference between output that was left alone and output
        // that was cleared; an empty vector could not show it.
        std::vector<uint8_t> block = {0xAA};
        Diagnostics diag;
        EXPECT_FALSE(compile(f.text(), &block, &diag)) << c.text;
        EXPECT_EQ(block, std::vector<uint8_t>{0xAA}) << "a failed compile leaves the output alone";
        ASSERT_FALSE(diag.messages.empty()) << c.text;
        const std::string want = "song.txt:" + std::to_string(c.line) + ": ";
        // Searches all the messages, since one bad line can lead to further reports. The prefix
        // must match at position 0 and the text may stand anywhere after it in the same message.
        bool found = false;
        for (const std::string& m : diag.messages)
            found = found || (m.compare(0, want.size(), want) == 0 && m.find(c.message) != std::string::npos);
        EXPECT_TRUE(found) << c.text << "\nwanted " << want << c.message << "\ngot " << diag.messages[0];
    }
}

// Covers counts that run over a limit by one, and faults in the set of patterns as a whole. These
// depend on many lines together, so the sources are generated.
TEST(SongSource, PlayerLimitsOnCountsAreReported)
{
    auto instruments = [](int count) {
        std::string text;
        for (int i = 1; i <= count; ++i) {
            char line[32];
            std::snprintf(line, sizeof line, "instrument %02X\n", i);
            text += line;
        }
        return text;
    };
    auto lines = [](const std::string& line, int count) {
        std::string text;
        for (int i = 0; i < count; ++i) text += line;
        return text;
    };
    // The flags say how strict a case is. Where both are false, as for the broken patterns, the
    // messages may come in any order and among others, as long as each text turns up.
    struct Case {
        std::string head;                   // replaces the fixture's head when not empty
        std::string tail;                   // after the fixture's patterns
        std::vector<std::string> messages;  // each must be reported
        bool only;                          // and nothing else
        bool first;                         // the first message must be messages[0] exactly
    } cases[] = {
        {"song channels=2 speed=3 bpm=130\ninstrument 01\n" + lines("  sample length=2\n", 17) + "order 0\n", "",
         {"song.txt:19: more than 16 samples in one instrument"}, true, true},
        {"song channels=2 speed=3 bpm=130\ninstrument 01\norder" + lines(" 0", 257) + "\n", "",
         {"song.txt:3: more than 256 order entries"}, false, true},
        {"song channels=2 speed=3 bpm=130\n" + instruments(129) + "order 0\n", "",
         {"song.txt:130: more than 128 instruments (cells can name 01 to 80)"}, true, true},
        // A missing pattern in the middle, a short pattern, a repeated one.
        {"", "pattern 3\n00 | --- .. ... ... | --- .. ... ...\npattern 0\n",
         {"pattern 3 has 1 rows; every pattern has 64", "pattern 0 is written twice (first at song.txt:7)",
          "song.txt: pattern 2 is missing"},
         false, false},
    };
    for (const Case& c : cases) {
        Fixture f;
        if (!c.head.empty()) f.head = c.head;
        f.tail = c.tail;
        Diagnostics diag;
        std::vector<uint8_t> block;
        EXPECT_FALSE(compile(f.text(), &block, &diag)) << c.messages[0];
        ASSERT_FALSE(diag.messages.empty()) << c.messages[0];
        if (c.only) {
            EXPECT_EQ(diag.messages.size(), 1u) << c.messages[0];
        }
        if (c.first) {
            EXPECT_EQ(diag.messages[0], c.messages[0]);
        }
        // Joins all messages into one string so that each wanted text can be looked up without
        // regard to order; the same string is the failure output.
        std::string all;
        for (const std::string& m : diag.messages) all += m + "\n";
        for (const std::string& m : c.messages) EXPECT_NE(all.find(m), std::string::npos) << all;
    }
}

// A # starts a comment after a space but belongs to the note in C#4. Cutting the line at the first
// # would lose the rest of the cell and the whole second channel.
TEST(SongSource, SharpsAreNotComments)
{
    Fixture f;
    f.rows[2] = "02 | C#4 01 ... ... | F#2 .. ... ...   # a comment after a space";
    const std::vector<uint8_t> block = compiled(f.text());
    // Channel 1 starts 64 cells in; channel 0's row 2 holds the C#.
    EXPECT_EQ(block[FirstCell + 2], 0x83);
    // Rows 0 and 1 are one byte each, so row 2 starts at offset 2 with its flag byte 0x83 and the
    // note follows: C#4 is 4 x 12 + 2 = 50.
    EXPECT_EQ(block[FirstCell + 3], 50);
}

// Compares blocks first and texts second. The fixture's own text can't be compared with the
// printed one, since it leaves out fields that have defaults, so the printed text is compared with
// a second printing of itself.
TEST(SongSource, DecompiledTextCompilesToTheSameBlock)
{
    Fixture f;
    f.rows[0] = "00 | C-4 01 v22 850 | A#4 02 ... ...";
    f.rows[7] = "07 | === .. v65 ... | --- .. vC8 F20";
    f.rows[40] = "40 | --- .. ... 037 | --- 01 ... K00";
    // Adds what the plain fixture lacks: an instrument whose map splits the 96 notes between
    // samples 0 and 1, 8-bit data of odd length with a pingpong loop, a sample given by length
    // alone, and an instrument with no samples. They stand after the order line, which the
    // compiler accepts.
    f.head += "instrument 03 fadeout=100 map=" + std::string(48, '0') + std::string(48, '1') +
              "\n  sample bits=8 length=9 loop=pingpong loopstart=1 looplength=3\n  sample length=4\n"
              "instrument 04\n";
    const std::vector<uint8_t> block = compiled(f.text());
    std::string text, error;
    ASSERT_TRUE(decompileSong(block.data(), block.size(), &text, &error)) << error;
    EXPECT_NE(text.find("00 | C-4 01 v22 850 | A#4 02 ... ..."), std::string::npos) << text;
    EXPECT_EQ(compiled(text), block);
    // And the printed form is stable: printing the recompiled block gives the same text.
    std::string again;
    const std::vector<uint8_t> second = compiled(text);
    ASSERT_TRUE(decompileSong(second.data(), second.size(), &again, &error));
    EXPECT_EQ(again, text);
}

TEST(SongSource, DecompilerReadsOtherCodingsOfTheSameCells)
{
    // One channel, one pattern: the cells the loader treats alike in another coding.
    std::vector<uint8_t> block = {1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 3, 0, 130, 0, 0};
    // Each entry is a valid coding the compiler itself would not write, one per row from row 0. In
    // the last, 0x9F announces all five fields but four of them are zero, which prints as empty,
    // so just C-0 remains.
    const std::vector<uint8_t> cells[] = {
        {0, 0, 0, 0, 0},     // an empty plain cell
        {0xE3, 49, 1},       // bits 5 and 6 are ignored
        {0x81, 255},         // the loader's own key-off value
        {0x83, 49, 200},     // instruments above 128 are dropped
        {0x9F, 1, 0, 0, 0, 0},
    };
    for (const auto& c : cells) block.insert(block.end(), c.begin(), c.end());
    // The five cells above fill rows 0 to 4; 59 empty ones bring the single channel up to the 64
    // rows a pattern must have.
    block.insert(block.end(), 64 - 5, 0x80);
    block.insert(block.end(), 2 + 234, 0);   // an instrument without samples
    block.push_back(0x7E);                   // a byte after the last instrument, never read
    std::string text, error;
    ASSERT_TRUE(decompileSong(block.data(), block.size(), &text, &error)) << error;
    for (const char* row : {"00 | --- .. ... ...", "01 | C-4 01 ... ...", "02 | === .. ... ...",
                            "03 | C-4 .. ... ...", "04 | C-0 .. ... ..."})
        EXPECT_NE(text.find(row), std::string::npos) << row << "\n" << text;
    EXPECT_NE(text.find("# decompiler: 1 bytes after the last instrument"), std::string::npos);
}

TEST(SongSource, DecompilerRejectsWhatThePlayerCannotPlay)
{
    const std::vector<uint8_t> good = compiled(Fixture{}.text());
    // Everything the compiler would refuse is refused here too, so printed
    // text always compiles.
    struct Case {
        // Bytes are overwritten in place, not inserted. Writing 0x84, 0x05 over two empty cells
        // turns them into one, which shifts the cells behind it, so the fault has to be reported
        // at the cell itself before the stream runs short.
        size_t offset;                // bytes to change, or SIZE_MAX to cut the block to bytes[0]
        std::vector<uint8_t> bytes;
        const char* message;
    } cases[] = {
        {2, {33}, "33 channels"},
        {8, {0}, "no linear-frequency flag"},
        {10, {0}, "speed 0"},
        {14, {5}, "plays pattern 5, which is not stored"},
        {FirstCell, {98}, "note byte 98"},
        {FirstCell, {0x82, 3}, "row 0 channel 0: instrument 03 of 2"},
        {FirstCell, {0x84, 0x05}, "'v05' does nothing"},
        {FirstCell, {0x84, 0x80}, "'v80' slides by 0"},
        {FirstCell, {0x98, 1, 0x20}, "effect '120' does nothing"},
        {FirstCell, {0x98, 15, 0}, "F00 sets speed 0"},
        {FirstCell, {0x98, 20, 1}, "K takes no parameter"},
        {FirstCell, {0x88, 36}, "effect 36 has no letter"},
        {FirstCell + 256, {17}, "17 samples"},
        {FirstCell + 256 + 236 + 3, {0x80}, "lengths of 2 GB or more"},
        {SIZE_MAX, {10}, "shorter than the 14-byte header"},
        {SIZE_MAX, {100}, "ends inside pattern 0"},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bad = good;
        if (c.offset == SIZE_MAX)
            bad.resize(c.bytes[0]);
        else
            std::copy(c.bytes.begin(), c.bytes.end(), bad.begin() + long(c.offset));
        std::string text, error;
        EXPECT_FALSE(decompileSong(bad.data(), bad.size(), &text, &error)) << c.message;
        EXPECT_NE(error.find(c.message), std::string::npos) << "wanted " << c.message << ", got " << error;
    }
    // The last byte belongs to the sample header of the second instrument, so losing a single byte
    // at the end must be noticed there.
    std::vector<uint8_t> cut = good;
    cut.pop_back();
    std::string text, error;
    EXPECT_FALSE(decompileSong(cut.data(), cut.size(), &text, &error));
    EXPECT_NE(error.find("ends inside instrument 02"), std::string::npos) << error;
}

}   // namespace
