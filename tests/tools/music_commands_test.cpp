// selvatrix-tool song, module and xm.
#include "music/module_builder.h"
#include "music/music.h"
#include "support/support.h"
#include "tools/command_run.h"
#include "tools/tool.h"

#include <gtest/gtest.h>
#include <sndfile.h>
#include <xmp.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

// Renders music through the command functions and checks the sound files, the clock lines and the
// exported XM. Most tests call the commands inside this process with runInProcess; the refused XM
// files go through the real binary because their printed message is checked too. Renders are
// compared with each other, sample by sample or byte by byte, so the embedded song serves as the
// reference for its source text and for its XM export. A small hand-built stream gives a case
// whose timing can be worked out on paper. The clock files hold one line per block: block,
// milliseconds, order position and row.
int cmdSong(int argc, char** argv);
int cmdModule(int argc, char** argv);
int cmdXm(int argc, char** argv);

namespace {

// A file that cannot be opened gives an empty vector, so the callers' size checks also catch
// missing output.
std::vector<uint8_t> readBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The newline that ends the file adds no empty line, so the number of lines is the number of
// blocks.
std::vector<std::string> readLines(const std::string& path)
{
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// One channel, a forward-looped sample in the stream, a note on row 0 and an F20 on row 1.
std::vector<uint8_t> smallStream()
{
    SongHeader h;
    h.instruments = 1;
    ModuleBytes m = header(h);
    // Packed cells: bit 7 marks a packed cell and the low bits say which fields follow. 0x83
    // brings note 49 and instrument 1; 0x98 brings effect 0x0F with parameter 0x20.
    m.u8(0x83).u8(49).u8(1).u8(0x98).u8(0x0F).u8(0x20);
    // A lone 0x80 is an empty cell. These 62 with the two cells above make the 64 rows of the
    // pattern.
    m.fill(62, 0x80);
    SampleDesc s;
    s.length = 200;
    s.loopStart = 0;
    // The loop spans the whole sample, so the note keeps sounding for as long as a test renders.
    s.loopLength = 200;
    s.type = 0x11;
    instrument(m, InstrumentDesc{{s}});
    // 100 words of two bytes match the length of 200 given above, which counts bytes.
    for (int i = 0; i < 100; ++i) m.u16(i < 50 ? 300 : uint16_t(-300));
    return m.bytes;
}

}  // namespace

TEST(SongCommand, RendersWavAndRawWithTheClockPerBlock)
{
    const std::string dir = makeScratchDir();
    // The ending of the output name picks WAV or raw, and the options may come in either order.
    ASSERT_EQ(runInProcess(cmdSong, {"-o", dir + "/song.wav", "--seconds", "1", "--clock", dir + "/clock.csv"}), 0);
    ASSERT_EQ(runInProcess(cmdSong, {"--seconds", "1", "-o", dir + "/song.raw"}), 0);

    // One second is 50 blocks of 884 frames.
    SF_INFO info{};
    SNDFILE* wav = sf_open((dir + "/song.wav").c_str(), SFM_READ, &info);
    ASSERT_NE(wav, nullptr);
    EXPECT_EQ(info.samplerate, 44100);
    EXPECT_EQ(info.channels, 2);
    // 44100 / 884 is about 49.9, so the render goes on to a whole block and gives 44200 frames,
    // slightly more than a second.
    ASSERT_EQ(info.frames, 50 * 884);
    // Two channels are interleaved, so each frame needs two values.
    std::vector<int16_t> fromWav(size_t(info.frames) * 2);
    ASSERT_EQ(sf_readf_short(wav, fromWav.data(), info.frames), info.frames);
    sf_close(wav);
    const std::vector<uint8_t> raw = readBytes(dir + "/song.raw");
    // Raw output has no header: its size is exactly two bytes for each sample value.
    ASSERT_EQ(raw.size(), fromWav.size() * 2);
    EXPECT_EQ(std::memcmp(raw.data(), fromWav.data(), raw.size()), 0) << "the same render in both forms";

    const std::vector<std::string> lines = readLines(dir + "/clock.csv");
    ASSERT_EQ(lines.size(), 50u);
    int lastMs = 0;
    for (size_t b = 0; b < lines.size(); ++b) {
        int block = -1, ms = -1, order = -1, row = -1;
        char extra = 0;
        // The trailing %c would match anything after the fourth number and make the count 5, so
        // exactly four fields are required.
        ASSERT_EQ(std::sscanf(lines[b].c_str(), "%d,%d,%d,%d%c", &block, &ms, &order, &row, &extra), 4) << lines[b];
        EXPECT_EQ(block, int(b));
        // lastMs starts at 0, so the first block must already report a time above 0, and each
        // later one must be greater than the one before.
        EXPECT_GT(ms, lastMs);
        EXPECT_GE(order, 0);
        EXPECT_LT(row, 64);
        lastMs = ms;
    }
}

TEST(SongCommand, RendersASourceAndItsStems)
{
    const std::string dir = makeScratchDir();
    const std::string source = sourcePath("content/song/song.txt");
    ASSERT_EQ(runInProcess(cmdSong, {"-o", dir + "/embedded.raw", "--seconds", "1"}), 0);
    ASSERT_EQ(runInProcess(cmdSong, {"--source", source, "-o", dir + "/source.raw", "--seconds", "1"}), 0);
    EXPECT_EQ(readBytes(dir + "/source.raw"), readBytes(dir + "/embedded.raw")) << "the source is the embedded song";

    // Channel 5 and its complement add up to the mix, within the rounding of each.
    ASSERT_EQ(runInProcess(cmdSong, {"-o", dir + "/five.raw", "--seconds", "1", "--channels", "5"}), 0);
    std::string others;
    // Builds "0,1,2,3,4,6,...,15". The comma is added only once the list has something in it, so
    // there is none in front.
    for (int c = 0; c < 16; ++c) others += c == 5 ? "" : (others.empty() ? "" : ",") + std::to_string(c);
    ASSERT_EQ(runInProcess(cmdSong, {"-o", dir + "/others.raw", "--seconds", "1", "--channels", others}), 0);
    const std::vector<uint8_t> all = readBytes(dir + "/embedded.raw"), five = readBytes(dir + "/five.raw"),
                               rest = readBytes(dir + "/others.raw");
    ASSERT_EQ(five.size(), all.size());
    ASSERT_EQ(rest.size(), all.size());
    bool fiveSounds = false;
    for (size_t i = 0; i + 1 < all.size(); i += 2) {
        // The files are read low byte first; the cast restores the sign, so the bytes FF FF become
        // 65535 and then -1.
        const int a = int16_t(all[i] | all[i + 1] << 8), f = int16_t(five[i] | five[i + 1] << 8),
                  r = int16_t(rest[i] | rest[i + 1] << 8);
        // The sum is formed in int, so two loud stems cannot wrap around before the comparison.
        ASSERT_NEAR(f + r, a, 2) << i;
        // If channel 5 were silent, the sum would still match the mix, so the test also asks for a
        // value above 100 in that stem.
        fiveSounds = fiveSounds || std::abs(f) > 100;
    }
    EXPECT_TRUE(fiveSounds) << "channel 5 opens the song with the pad";
    // A source that cannot be read is code 1; the arguments themselves are fine.
    EXPECT_EQ(runInProcess(cmdSong, {"--source", dir + "/none.txt", "-o", dir + "/a.raw"}), 1);
}

TEST(ModuleCommand, RendersAStreamWithItsOwnSampleData)
{
    const std::string dir = makeScratchDir();
    const std::vector<uint8_t> stream = smallStream();
    {
        // The inner scope closes the stream, which flushes the bytes to disk before the command
        // opens the file.
        std::ofstream out(dir + "/small.bin", std::ios::binary);
        out.write(reinterpret_cast<const char*>(stream.data()), std::streamsize(stream.size()));
    }
    ASSERT_EQ(runInProcess(cmdModule, {"--file", dir + "/small.bin", "-o", dir + "/small.raw", "--blocks", "12", "--clock",
                              dir + "/clock.csv"}),
              0);
    const std::vector<uint8_t> raw = readBytes(dir + "/small.raw");
    // 12 blocks of 884 frames with two 16-bit channels are 42432 bytes.
    ASSERT_EQ(raw.size(), 12u * 884 * 4);
    int peak = 0;
    for (size_t i = 0; i + 1 < raw.size(); i += 2) peak = std::max(peak, std::abs(int(int16_t(raw[i] | raw[i + 1] << 8))));
    EXPECT_GT(peak, 1000) << "the stream's square wave is heard";
    // F20 on row 1 (frame 2544) makes ticks of 3445 frames: from then on a
    // block without a tick boundary adds 20 ms, one cut by a tick 19:
    // 3 x 19 + 3 x 20 + 19 (tick at 5989) + 3 x 20 + 19 (9434) + 20.
    const std::vector<std::string> lines = readLines(dir + "/clock.csv");
    ASSERT_EQ(lines.size(), 12u);
    // Block 11 is the last of the twelve, still on order 0 and row 1. The tick length comes from
    // tempo 0x20, which is 32: 44100 x 2.5 / 32 is about 3445 frames.
    EXPECT_EQ(lines[11], "11,235,0,1");
}

TEST(SongCommand, StopsAtTheSongsEndByDefault)
{
    const std::string dir = makeScratchDir();
    // Without --seconds the command has to find the end of the song by itself.
    ASSERT_EQ(runInProcess(cmdSong, {"-o", dir + "/song.raw", "--clock", dir + "/clock.csv"}), 0);
    // Loaded only for its length, and freed before the checks that could leave the test early.
    Song* song = loadEmbeddedSong();
    ASSERT_NE(song, nullptr);
    const int last = song->songLength - 1;
    freeSong(song);
    // The last block is the one in which the order position goes back from the last entry.
    const std::vector<std::string> lines = readLines(dir + "/clock.csv");
    // The last two lines are indexed below, so there must be at least two.
    ASSERT_GE(lines.size(), 2u);
    int block = -1, ms = -1, order = -1, row = -1, previousOrder = -1;
    ASSERT_EQ(std::sscanf(lines[lines.size() - 2].c_str(), "%d,%d,%d,%d", &block, &ms, &previousOrder, &row), 4);
    ASSERT_EQ(std::sscanf(lines.back().c_str(), "%d,%d,%d,%d", &block, &ms, &order, &row), 4);
    EXPECT_EQ(previousOrder, last);
    EXPECT_EQ(order, 0);
    // Before it the order position only moves on: the song is heard once.
    int highest = 0;
    // The final line is left out because its order has already gone back to 0, which would fail
    // the rising check.
    for (size_t b = 0; b + 1 < lines.size(); ++b) {
        ASSERT_EQ(std::sscanf(lines[b].c_str(), "%d,%d,%d,%d", &block, &ms, &order, &row), 4);
        EXPECT_GE(order, highest) << lines[b];
        highest = std::max(highest, order);
    }
    // The block that goes back to the start is written as sound too, so the number of clock lines
    // gives the size of the file.
    EXPECT_EQ(readBytes(dir + "/song.raw").size(), lines.size() * 884 * 4);
}

TEST(ModuleCommand, PlaysTheXmThatXmWritesAsTheSongItself)
{
    const std::string dir = makeScratchDir();
    ASSERT_EQ(runInProcess(cmdXm, {"-o", dir + "/song.xm"}), 0);
    // 300 blocks either way: six seconds cover 299.3 of them.
    ASSERT_EQ(runInProcess(cmdModule, {"--file", dir + "/song.xm", "--blocks", "300", "-o", dir + "/module.raw", "--clock",
                              dir + "/module.csv"}),
              0);
    ASSERT_EQ(runInProcess(cmdSong, {"--seconds", "6", "-o", dir + "/song.raw", "--clock", dir + "/song.csv"}), 0);
    const std::vector<uint8_t> fromXm = readBytes(dir + "/module.raw");
    EXPECT_EQ(fromXm.size(), 300u * 884 * 4);
    EXPECT_TRUE(fromXm == readBytes(dir + "/song.raw")) << "the XM plays byte for byte as the embedded song";
    EXPECT_EQ(readLines(dir + "/module.csv"), readLines(dir + "/song.csv"));

    // A one-entry song ends where its row goes back to the start.
    const std::vector<uint8_t> stream = smallStream();
    // The temporary stream is destroyed at the end of this statement, so the file is complete when
    // the next command reads it.
    std::ofstream(dir + "/small.bin", std::ios::binary)
        .write(reinterpret_cast<const char*>(stream.data()), std::streamsize(stream.size()));
    ASSERT_EQ(runInProcess(cmdModule, {"--file", dir + "/small.bin", "-o", dir + "/small.raw", "--clock", dir + "/small.csv"}), 0);
    const std::vector<std::string> lines = readLines(dir + "/small.csv");
    ASSERT_GE(lines.size(), 2u);
    // Row 63 is the last of the 64, so the block before the end is still in the closing row; the
    // final one is at order 0, row 0.
    EXPECT_NE(lines[lines.size() - 2].find(",0,63"), std::string::npos) << lines[lines.size() - 2];
    EXPECT_NE(lines.back().find(",0,0"), std::string::npos) << lines.back();
}

TEST(ModuleCommand, RefusesXmFilesThePlayerCannotHoldAndWritesNothing)
{
    const std::string dir = makeScratchDir();
    ASSERT_EQ(runInProcess(cmdXm, {"-o", dir + "/song.xm"}), 0);
    const std::vector<uint8_t> good = readBytes(dir + "/song.xm");
    // The cases patch bytes up to offset 341, which must exist in the export.
    ASSERT_GT(good.size(), 400u);
    // An XM file has 60 fixed bytes, then a header of 276, so the first pattern starts at 336. Its
    // row count sits 5 bytes further on, after a four-byte length and a packing byte.
    const size_t firstPattern = 60 + 276;
    struct Case {
        const char* name;
        void (*change)(std::vector<uint8_t>&);
        std::string message;
    };
    // Each change damages one thing: offset 58 is the low byte of the version, 68 the channel
    // count and 74 the flags, where bit 0 selects the linear frequency table. Setting 58 to 3
    // turns version 1.04 into 1.03.
    const Case cases[] = {
        {"cut", [](std::vector<uint8_t>& x) { x.resize(x.size() / 2); }, "the file ends in"},
        {"rows", [](std::vector<uint8_t>& x) { x[60 + 276 + 5] = 32; }, "pattern 0 has 32 rows; the player's patterns have 64"},
        {"amiga", [](std::vector<uint8_t>& x) { x[74] = 0; }, "uses the Amiga frequency table"},
        {"channels", [](std::vector<uint8_t>& x) { x[68] = 40; }, "40 channels; the player has 1 to 32"},
        {"old", [](std::vector<uint8_t>& x) { x[58] = 3; }, "an Extended Module older than version 1.04"},
    };
    EXPECT_EQ(good[firstPattern + 5], 64) << "the first pattern's row count is where the cases expect it";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new copy for each case, so that one damage does not carry over into the next.
        std::vector<uint8_t> bad = good;
        c.change(bad);
        const std::string path = dir + "/" + c.name + ".xm";
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bad.data()), std::streamsize(bad.size()));
        const CommandResult result = runCommand(tool() + " module --file " + path + " -o " + dir + "/out.wav");
        EXPECT_EQ(exitCode(result), 1) << result.output;
        EXPECT_NE(result.output.find("selvatrix-tool module: " + path + ": " + c.message), std::string::npos)
            << result.output;
        // The cases share one output name, so a file left by an earlier one would also be noticed
        // here.
        EXPECT_FALSE(std::ifstream(dir + "/out.wav").good());
    }
}

TEST(MusicCommands, Arguments)
{
    const std::string dir = makeScratchDir();
    // Code 2 is for arguments the command refuses, 1 for files it cannot read or write. The
    // missing none.bin gives 1 by itself but 2 with --blocks 0, so the arguments are judged first.
    // Channels count from 0, which puts 32 just outside 32 channels.
    const struct {
        int (*command)(int, char**);
        std::vector<std::string> args;
        int code;
    } cases[] = {
        {cmdSong, {}, 2},
        {cmdSong, {"-o", dir + "/a.mp3"}, 2},
        {cmdSong, {"-o", dir + "/a.wav", "--seconds", "0"}, 2},
        {cmdSong, {"-o", dir + "/a.wav", "--seconds", "two"}, 2},
        {cmdSong, {"-o", dir + "/a.wav", "extra"}, 2},
        {cmdSong, {"-o", dir + "/missing/a.wav", "--seconds", "0.1"}, 1},
        {cmdSong, {"-o", dir + "/a.wav", "--channels", "32"}, 2},
        {cmdSong, {"-o", dir + "/a.wav", "--instruments", "x"}, 2},
        {cmdModule, {"-o", dir + "/a.raw"}, 2},
        {cmdModule, {"--file", dir + "/none.bin", "-o", dir + "/a.raw"}, 1},
        {cmdModule, {"--file", dir + "/none.bin", "-o", dir + "/a.raw", "--blocks", "0"}, 2},
        {cmdXm, {"-o", dir + "/a.mod"}, 2},
        {cmdXm, {"-o", dir + "/missing/a.xm"}, 1},
    };
    for (const auto& c : cases) {
        std::string joined;
        for (const std::string& a : c.args) joined += a + " ";
        EXPECT_EQ(runInProcess(c.command, c.args), c.code) << joined;
    }
}

TEST(XmCommand, ExportsTheEmbeddedSong)
{
    const std::string dir = makeScratchDir();
    ASSERT_EQ(runInProcess(cmdXm, {"-o", dir + "/song.xm"}), 0);
    Song* song = loadEmbeddedSong();
    ASSERT_NE(song, nullptr);
    // libxmp reads the export back, so the file is judged by a reader other than the tool's own.
    xmp_context context = xmp_create_context();
    ASSERT_EQ(xmp_load_module(context, (dir + "/song.xm").c_str()), 0);
    xmp_module_info info{};
    xmp_get_module_info(context, &info);
    EXPECT_EQ(info.mod->len, song->songLength);
    EXPECT_EQ(info.mod->chn, song->channelCount);
    EXPECT_EQ(info.mod->ins, song->instrumentCount);
    // Only a lower bound: the reader may count more patterns than the song has slots.
    EXPECT_GE(info.mod->pat, song->patternSlots);
    for (int i = 0; i < song->instrumentCount; ++i) {
        const Instrument& in = song->instruments[i];
        // Fatal on a mismatch because the loop below indexes sub[] by this count.
        ASSERT_EQ(info.mod->xxi[i].nsm, in.sampleCount);
        // Samples are in one table for the whole module in libxmp; sid leads from the instrument's
        // own sample j to its entry there.
        for (int j = 0; j < in.sampleCount; ++j)
            EXPECT_EQ(uint32_t(info.mod->xxs[info.mod->xxi[i].sub[j].sid].len), in.samples[j]->length);
    }
    // The module is released before the context that holds it is freed.
    xmp_release_module(context);
    xmp_free_context(context);
    freeSong(song);
}
