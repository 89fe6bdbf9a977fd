// The shipped texture directory: its rows, its blobs, two scripts byte for byte,
// and the facts about the scripts that the show's content keeps.
#include "content/content.h"
#include "tools/contentc/contentc.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// What a stored row must show: its name, and the record count found in the second byte of its
// blob.
struct Row {
    const char* name;
    int records;
};
// The order matters: the tests pair entry i with directory row i, and the blobs are expected to
// lie in memory in this order too.
const Row kRows[25] = {
    {"armario.ptx", 8}, {"ascens.ptx", 10},  {"vel.ptx", 1},     {"column.ptx", 34},  {"pelun.ptx", 22},
    {"gris.ptx", 8},    {"live.ptx", 22},    {"pared.ptx", 8},   {"pared2.ptx", 8},   {"park.ptx", 21},
    {"plasma.ptx", 1},  {"puertas.ptx", 8},  {"tolmek.ptx", 22}, {"sielo.ptx", 5},    {"sielo2.ptx", 5},
    {"suelo.ptx", 12},  {"suelo2.ptx", 13},  {"suelo3.ptx", 13}, {"tanque.ptx", 8},   {"techo.ptx", 9},
    {"terreno.ptx", 1}, {"tierra.ptx", 15},  {"tierra2.ptx", 15}, {"tubos.ptx", 17},  {"orv.ptx", 22},
};

// Opcode and target of every record, walked with the decompiler one record at a time.
std::vector<std::pair<int, int>> opcodesAndTargets(const AssetEntry& row)
{
    std::vector<std::pair<int, int>> out;
    size_t at = 2;
    for (int i = 0; i < row.blob[1]; ++i) {
        // A one-record script from this record tells where the next one starts.
        std::vector<uint8_t> one = {0x81, 0x01};
        one.insert(one.end(), row.blob + at, row.blob + row.size);
        std::string text, error;
        size_t used = 0;
        EXPECT_TRUE(decompileTextureScript(one.data(), one.size(), &text, &error, &used)) << row.name << ": " << error;
        // Nothing beyond the two-byte header was read, so there is no record to step over.
        // Stopping here also keeps used - 2 from wrapping around; the size check below and the
        // caller's record count then fail.
        if (used <= 2) break;
        out.push_back({row.blob[at], row.blob[at + 1]});
        // Only the record's own bytes count, not the two put in front. For plasma.ptx used is 34,
        // so at goes from 2 to 34, the blob's size.
        at += used - 2;
    }
    EXPECT_EQ(at, row.size) << row.name << ": bytes after the last record";
    return out;
}

TEST(TextureDirectory, HoldsTheTwentyFiveRowsInStoredOrder)
{
    for (int i = 0; i < 25; ++i) {
        const AssetEntry& row = textureDirectory.rows[i];
        EXPECT_STREQ(row.name, kRows[i].name) << "row " << i;
        ASSERT_NE(row.blob, nullptr) << kRows[i].name;
        // The next two checks read the mark and the record count, so the pointer and the size are
        // asserted first.
        ASSERT_GE(row.size, 4u) << kRows[i].name;
        EXPECT_EQ(row.blob[0], 0x81) << kRows[i].name;
        EXPECT_EQ(row.blob[1], kRows[i].records) << kRows[i].name;
        // The name field is NUL-filled to its end.
        for (size_t c = std::strlen(row.name); c < sizeof row.name; ++c) EXPECT_EQ(row.name[c], 0) << kRows[i].name;
        // Compares addresses, not contents: the lookup must return this very row of the directory,
        // which also means that no earlier row answers to the same name.
        EXPECT_EQ(findAsset(textureDirectory, kRows[i].name), &row);
    }
    // The rows after the shipped ones must be wholly empty. Other code can then tell them by their
    // null blob, as the parameter test below does.
    for (int i = 25; i < AssetDirectoryRows; ++i) {
        const AssetEntry& row = textureDirectory.rows[i];
        EXPECT_EQ(row.blob, nullptr) << "row " << i;
        EXPECT_EQ(row.size, 0u) << "row " << i;
        for (char c : row.name) EXPECT_EQ(c, 0) << "row " << i;
    }
}

TEST(TextureDirectory, StoresBlobsBackToBackOnFourByteBoundariesInRowOrder)
{
    for (int i = 0; i < 25; ++i) {
        const AssetEntry& row = textureDirectory.rows[i];
        EXPECT_EQ(reinterpret_cast<uintptr_t>(row.blob) % 4, 0u) << row.name;
        if (i == 0) continue;
        const AssetEntry& before = textureDirectory.rows[i - 1];
        // Each size is rounded up to a multiple of four: plasma.ptx holds 34 bytes, so the next
        // blob starts 36 bytes after it. A size that is already a multiple gets no padding.
        EXPECT_EQ(row.blob, before.blob + (before.size + 3) / 4 * 4) << row.name;
    }
}

TEST(TextureDirectory, EveryScriptIsWholeAndRoundTripsThroughItsTextForm)
{
    for (int i = 0; i < 25; ++i) {
        const AssetEntry& row = textureDirectory.rows[i];
        std::string text, error;
        size_t used = 0;
        ASSERT_TRUE(decompileTextureScript(row.blob, row.size, &text, &error, &used)) << row.name << ": " << error;
        EXPECT_EQ(used, row.size) << row.name;
        Diagnostics diag;
        std::vector<uint8_t> again;
        ASSERT_TRUE(compileTextureSource(row.name, text, &again, diag)) << row.name;
        // Compiling the text must give back the exact blob, so the text form may not lose or
        // normalise anything a record stores.
        EXPECT_EQ(again, std::vector<uint8_t>(row.blob, row.blob + row.size)) << row.name;
    }
}

TEST(TextureDirectory, PlasmaIsStoredByteForByte)
{
    // After the mark and the count come opcode 0, target 0 and four ramp stops. A stop is six
    // bytes: three of colour, a zero, and a little-endian position, so DD 0F reads as 0x0FDD =
    // 4061.
    const std::vector<uint8_t> expected = {
        0x81, 0x01, 0x00, 0x00, 0x04,                                //
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00,                          // black at 0
        0x00, 0x00, 0x00, 0x00, 0xDD, 0x0F,                          // black at 4061
        0xFF, 0xFF, 0xFF, 0x00, 0xBB, 0x37,                          // white at 14267
        0x00, 0x00, 0x00, 0x00, 0x00, 0x60,                          // black at 24576
        0x0A, 0x00, 0x00, 0x00, 0x03,                                // 10 points, seed 3
    };
    const AssetEntry* plasma = findAsset(textureDirectory, "plasma.ptx");
    ASSERT_NE(plasma, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(plasma->blob, plasma->blob + plasma->size), expected);
    // Those bytes also survive the text form.
    std::string text, error;
    ASSERT_TRUE(decompileTextureScript(expected.data(), expected.size(), &text, &error)) << error;
    EXPECT_EQ(text, "cells target=0 ramp=000000@0,000000@4061,ffffff@14267,000000@24576 points=10 seed=3\n");
}

TEST(TextureDirectory, ParkStartsWithItsStoredBytesAndDecompilesRecordByRecord)
{
    const AssetEntry* park = findAsset(textureDirectory, "park.ptx");
    ASSERT_NE(park, nullptr);
    // 0x15 is the count of 21 records. The first is opcode 4 on target 0 with two stops, the
    // second at 00 20 = 8192, then step 1 and seed 3. The last three bytes already open the second
    // record: opcode 7, target 1, four stops.
    const std::vector<uint8_t> firstBytes = {0x81, 0x15, 0x04, 0x00, 0x02, 0x80, 0x80, 0x80, 0x00, 0x00, 0x00, 0xFF,
                                             0xFF, 0xFF, 0x00, 0x00, 0x20, 0x01, 0x00, 0x00, 0x00, 0x03, 0x07, 0x01,
                                             0x04};
    ASSERT_GE(park->size, firstBytes.size());
    EXPECT_EQ(std::vector<uint8_t>(park->blob, park->blob + firstBytes.size()), firstBytes);

    std::string text, error;
    ASSERT_TRUE(decompileTextureScript(park->blob, park->size, &text, &error)) << error;
    const std::vector<std::string> expected = {
        "valueNoise target=0 ramp=808080@0,ffffff@8192 step=1 seed=3",
        "whiteNoise target=1 ramp=000000@0,808080@10726,ffffff@16384,ffffff@24576 range=128 seed=3",
        "whiteNoise target=5 ramp=000000@0,ffffff@8192 range=128 seed=3",
        "text target=4 colour=ffffff height=50 x=245 y=186 text=\"FLOOR -0-\"",
        "text target=4 colour=ffffff height=50 x=30 y=130 text=\"PARKING\"",
        "combine target=4 source=5 mode=3",
        "emboss target=5 source=4 direction=0",
        "blur target=5 horizontal=4 vertical=4",
        "invert target=4 source=5",
        "combine target=0 source=1 mode=1",
        "emboss target=0 source=1 direction=0",
        "blur target=0 horizontal=35 vertical=5",
        "rectangle target=1 colour=ffffff x=3 y=3 width=251 height=251 spare=1",
        "nop22 ",   // its fields are ours to choose
        "emboss target=2 source=1 direction=0",
        "emboss target=3 source=1 direction=1",
        "modulate target=2 source=3 shift=16",
        "blur target=2 horizontal=4 vertical=4",
        "modulate target=0 source=2 shift=16",
        "modulate target=0 source=4 shift=16",
        "modulate target=0 source=0 shift=16",
    };
    // Walks the text one line per record; start is always the first character of the next unread
    // line.
    size_t start = 0;
    for (size_t i = 0; i < expected.size(); ++i) {
        const size_t end = text.find('\n', start);
        ASSERT_NE(end, std::string::npos) << "record " << i + 1;
        const std::string line = text.substr(start, end - start);
        // An expected line that ends in a space is compared as a prefix only. That lets the nop22
        // record keep whatever fields it has, while every other line must match in full.
        if (expected[i].back() == ' ')
            EXPECT_EQ(line.rfind(expected[i], 0), 0u) << "record " << i + 1 << ": " << line;
        else
            EXPECT_EQ(line, expected[i]) << "record " << i + 1;
        start = end + 1;
    }
    // Nothing may follow the last expected line, so an additional record fails here.
    EXPECT_EQ(start, text.size());
}

TEST(TextureDirectory, KeepsTheFactsTheShowsContentIsKnownFor)
{
    // Added up over all the scripts, unlike texts, which starts again for each one.
    int nop22 = 0;
    for (int i = 0; i < 25; ++i) {
        const AssetEntry& row = textureDirectory.rows[i];
        const std::vector<std::pair<int, int>> ops = opcodesAndTargets(row);
        // An assertion, because a walk that stopped early would make the counts below meaningless
        // and could leave ops empty for the call to back().
        ASSERT_EQ(int(ops.size()), kRows[i].records) << row.name;
        int texts = 0;
        for (const auto& [opcode, target] : ops) {
            EXPECT_NE(opcode, 3) << row.name << " uses sinePlasma";
            EXPECT_NE(opcode, 26) << row.name << " uses pixelate";
            if (opcode == 22) ++nop22;
            // Opcode 6 is the text record.
            if (opcode == 6) ++texts;
        }
        const std::string name = row.name;
        if (name == "pelun.ptx" || name == "tolmek.ptx" || name == "orv.ptx" || name == "live.ptx") {
            EXPECT_EQ(texts, 3) << name << " carries three lines of text";
        }
        if (name == "suelo2.ptx") {
            EXPECT_EQ(ops.back().second, 4) << "suelo2.ptx ends on layer 4";
        }
    }
    EXPECT_EQ(nop22, 9) << "opcode 22 appears nine times in the content";
}

std::string lowered(std::string text)
{
    // The cast is needed because tolower is defined only for unsigned char values and EOF, and a
    // plain char may be negative.
    for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The lines a script writes with `text`, in record order.
std::vector<std::string> textLines(const AssetEntry& row)
{
    std::string text, error;
    EXPECT_TRUE(decompileTextureScript(row.blob, row.size, &text, &error)) << row.name << ": " << error;
    std::vector<std::string> out;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        const size_t at = line.find(" text=\"");
        // The first test picks text records, the second finds their string. The 7 skips the space,
        // text= and the opening quote, and the 8 also drops the closing quote. This relies on the
        // string being the last field: for text="PARKING" the line is at + 15 long, which leaves 7
        // characters.
        if (line.rfind("text ", 0) == 0 && at != std::string::npos)
            out.push_back(line.substr(at + 7, line.size() - at - 8));
    }
    return out;
}

TEST(TextureDirectory, CreditPlatesCarryTheRolesOfTheCreditsPage)
{
    // "Code & 3D: tolmek": the plate's handle is the credited handle, and its
    // role is a word of that credit line.
    const std::string page = lowered(creditsPages[0]);
    for (const char* name : {"pelun.ptx", "tolmek.ptx", "orv.ptx"}) {
        const AssetEntry* row = findAsset(textureDirectory, name);
        ASSERT_NE(row, nullptr) << name;
        const std::vector<std::string> lines = textLines(*row);
        // A plate has three lines: the handle is the first and the role the second. The count is
        // asserted before either is indexed.
        ASSERT_EQ(lines.size(), 3u) << name;
        const std::string handle = lowered(lines[0]);
        std::string credit;
        std::istringstream pageLines(page);
        for (std::string line; std::getline(pageLines, line);) {
            const size_t colon = line.find(": ");
            // getline removes only the line feed. A carriage return left at the end would make the
            // comparison with the handle fail. It comes after the colon, so the position found
            // above still holds.
            if (!line.empty() && line.back() == '\r') line.pop_back();
            // The handle must be everything after the colon and space, not just a part of it. If
            // several lines credit the same handle, the last one is used.
            if (colon != std::string::npos && line.substr(colon + 2) == handle) credit = line;
        }
        ASSERT_FALSE(credit.empty()) << name << ": no credit line for " << lines[0];
        const std::string role = lowered(lines[1]);
        // The role is looked for only before the colon, so a match within the handle does not
        // count.
        EXPECT_NE(credit.substr(0, credit.find(": ")).find(role), std::string::npos)
            << name << ": role " << lines[1] << " against the credit line " << credit;
    }
}

TEST(TextureDirectory, LivePlateNamesTheGroupAndThePartyAsTheCreditsDo)
{
    // The group on its first line, the party and its year on its last, in
    // the credits pages' own words.
    const std::string pages = lowered(std::string(creditsPages[0]) + " " + creditsPages[1]);
    const AssetEntry* live = findAsset(textureDirectory, "live.ptx");
    ASSERT_NE(live, nullptr);
    const std::vector<std::string> lines = textLines(*live);
    ASSERT_EQ(lines.size(), 3u);
    // The middle line is left out. The other two are checked word by word, so their words may
    // stand anywhere on the pages and in another order.
    for (const std::string& line : {lines[0], lines[2]}) {
        std::istringstream words(lowered(line));
        for (std::string word; words >> word;)
            EXPECT_NE(pages.find(word), std::string::npos) << "\"" << word << "\" of \"" << line << "\" is not on the credits pages";
    }
}

// The value of `key` in a text-form record line, "" when it has none.
std::string fieldOf(const std::string& line, const std::string& key)
{
    // The space in front and the equals sign behind make the match exact: "source" does not find
    // sourceWeight=, and "text" does not find the opcode at the start of the line.
    const size_t at = line.find(" " + key + "=");
    if (at == std::string::npos) return "";
    const size_t start = at + key.size() + 2;
    // In "modulate target=2 source=3 shift=16" the key shift is found at 26, so its value starts
    // at 26 + 5 + 2 = 33. For the last field find returns npos, and substr cuts the huge length
    // down to the end of the line. A quoted string with blanks would be cut at its first blank.
    return line.substr(start, line.find(' ', start) - start);
}

TEST(TextureDirectory, KeepsTheKnownParameterChoices)
{
    // Written as source weight, then target weight, in the order the mix check below joins them.
    const std::set<std::string> mixWeights = {"90/10", "100/0", "98/2", "50/50", "25/75"};
    const std::set<std::string> combineModes = {"0", "1", "3", "4"};
    // These four flags each need just one match in any script, so they are tested after the loop.
    // The other checks apply to every record of their kind.
    bool sixStopRamp = false;
    bool whiteSquare = false;   // 0xFAFA0303: 251 x 251 from (3, 3)
    bool blackColumn = false;   // 0x02FF8080: 3 pixels wide from x = 128, full height
    bool subtractsUnwritten = false;
    for (const AssetEntry& row : textureDirectory.rows) {
        // The loop covers the whole directory, including the empty rows at its end.
        if (!row.blob) continue;
        std::string text, error;
        ASSERT_TRUE(decompileTextureScript(row.blob, row.size, &text, &error)) << row.name;
        std::istringstream lines(text);
        // Starts empty for each script, so a layer written by one texture does not count as
        // written in the next.
        std::set<std::string> written;   // layers some earlier record wrote
        for (std::string line; std::getline(lines, line);) {
            const std::string op = line.substr(0, line.find(' '));
            const std::string where = std::string(row.name) + ": " + line;
            // Must run before the target is added below. Otherwise a combine that reads its own
            // target would find that layer already written by itself.
            if (op == "combine" && fieldOf(line, "mode") == "4" && !written.count(fieldOf(line, "source")))
                subtractsUnwritten = true;
            written.insert(fieldOf(line, "target"));
            if (op == "rectangle") {
                // Joined into one string so that position and size are compared together, for
                // example "3,3 251x251".
                const std::string at = fieldOf(line, "x") + "," + fieldOf(line, "y") + " " + fieldOf(line, "width") +
                                       "x" + fieldOf(line, "height");
                whiteSquare = whiteSquare || (fieldOf(line, "colour") == "ffffff" && at == "3,3 251x251");
                blackColumn = blackColumn || (fieldOf(line, "colour") == "000000" && at == "128,128 3x256");
            }
            // Every stored ramp starts at 0 and ends at (stops - 1) x 8192.
            if (const std::string ramp = fieldOf(line, "ramp"); !ramp.empty()) {
                std::vector<long> positions;
                // stol stops at the comma after the number, so the rest of the ramp does not
                // disturb it.
                for (size_t at = ramp.find('@'); at != std::string::npos; at = ramp.find('@', at + 1))
                    positions.push_back(std::stol(ramp.substr(at + 1)));
                ASSERT_GE(positions.size(), 2u) << where;
                EXPECT_EQ(positions.front(), 0) << where;
                // Two stops must end at 8192 and four at 24576. The stops between are not checked
                // here, neither for even spacing nor for rising order.
                EXPECT_EQ(positions.back(), long(positions.size() - 1) * 8192) << where;
            }
            if (op == "colourise") {
                EXPECT_EQ(fieldOf(line, "colourA"), "000000") << where;
                EXPECT_EQ(fieldOf(line, "amount"), "1") << where;
                EXPECT_EQ(fieldOf(line, "mode"), "0") << where;
            } else if (op == "mix") {
                EXPECT_EQ(mixWeights.count(fieldOf(line, "sourceWeight") + "/" + fieldOf(line, "targetWeight")), 1u)
                    << where;
            } else if (op == "combine") {
                EXPECT_EQ(combineModes.count(fieldOf(line, "mode")), 1u) << where;
            } else if (op == "modulate") {
                EXPECT_EQ(fieldOf(line, "shift"), "16") << where;
            } else if (op == "valueNoise") {
                const std::string step = fieldOf(line, "step");
                EXPECT_TRUE(step == "1" || step == "4") << where;
            } else if (op == "cells") {
                EXPECT_LE(std::stoi(fieldOf(line, "points")), 100) << where;
            } else if (op == "twirl") {
                EXPECT_EQ(fieldOf(line, "strength"), "5") << where;
            } else if (op == "blur") {
                EXPECT_LE(std::stoi(fieldOf(line, "horizontal")), 100) << where;
                EXPECT_LE(std::stoi(fieldOf(line, "vertical")), 100) << where;
            }
            const std::string ramp = fieldOf(line, "ramp");
            std::string positions;
            // Lists the positions in stored order, each followed by a slash:
            // "000000@0,ffffff@8192" gives "0/8192/". After the last stop there is no comma, and
            // the oversized length is cut at the end of the string.
            for (size_t at = ramp.find('@'); at != std::string::npos; at = ramp.find('@', at + 1))
                positions += ramp.substr(at + 1, ramp.find(',', at) - at - 1) + "/";
            // The whole list must match, including 23128 before 19244, so sorting the stops
            // anywhere on the way to the text would lose this ramp. A record without a ramp gives
            // an empty list and cannot match.
            sixStopRamp = sixStopRamp || positions == "0/5473/23128/19244/32768/40960/";
        }
    }
    EXPECT_TRUE(sixStopRamp) << "the ramp whose third position lies above its fourth";
    EXPECT_TRUE(whiteSquare) << "the white 251 x 251 square from (3, 3)";
    EXPECT_TRUE(blackColumn) << "the black 3-pixel column from (128, 128)";
    EXPECT_TRUE(subtractsUnwritten) << "combine mode 4 of a layer nothing wrote";
}

}   // namespace
