// selvatrix-tool sample and patch.
#include "content/content.h"
#include "music/music.h"
#include "support/support.h"
#include "tools/command_run.h"
#include "synth/synth.h"
#include "tools/tool.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>

// Checks that the sound written for one instrument is the one the song loader makes for it. The
// expected points come from loading the song in this process through loadedSample; the commands
// then write files that readRaw or libsndfile turns back into points. The loader uses shared file
// state, so it is set up again before each load. The argument tables separate requests that are
// refused, code 2, from those that cannot be carried out, code 1.
int cmdSample(int argc, char** argv);
int cmdPatch(int argc, char** argv);

namespace {

// Joins two bytes into a point, low byte first. An odd last byte is dropped, and a missing file
// gives no points.
std::vector<int16_t> readRaw(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<int16_t> points(bytes.size() / 2);
    for (size_t i = 0; i < points.size(); ++i) points[i] = int16_t(bytes[2 * i] | bytes[2 * i + 1] << 8);
    return points;
}

// Lets a unique_ptr release the song through freeSong and not through plain delete.
struct SongDeleter {
    void operator()(Song* s) const { freeSong(s); }
};

// Instrument N's sample as the show's loader builds it.
std::vector<int16_t> loadedSample(int instrument)
{
    // The segment cursor, the memory source and the file callbacks are global and must be set
    // before loadSong runs. Setting them on each call lets several instruments be loaded one after
    // another in one test.
    resetSegmentCursor();
    setMemoryFileSource(nullptr, 0);
    setFileCallbacks(memoryFileOpen, memoryFileClose, memoryFileRead, memoryFileSeek);
    std::unique_ptr<Song, SongDeleter> song(loadSong(synthSampleCallback));
    const Sample* s = song->instruments[instrument].samples[0];
    // The points are copied out because the song, with its sample data, is freed on return.
    return std::vector<int16_t>(s->data, s->data + s->length);
}

}  // namespace

TEST(SampleCommand, WritesTheLoadedSampleAsRawAndWav)
{
    const std::string dir = makeScratchDir();
    for (int instrument : {0, 2, 9}) {
        const std::vector<int16_t> expected = loadedSample(instrument);
        const std::string raw = dir + "/s" + std::to_string(instrument) + ".raw";
        // The number comes before -o here and after it in the WAV run, so both orders are covered.
        ASSERT_EQ(runInProcess(cmdSample, {std::to_string(instrument), "-o", raw}), 0);
        EXPECT_EQ(readRaw(raw), expected) << instrument;

        const std::string wav = dir + "/s" + std::to_string(instrument) + ".wav";
        ASSERT_EQ(runInProcess(cmdSample, {"-o", wav, std::to_string(instrument)}), 0);
        SF_INFO info = {};
        SNDFILE* file = sf_open(wav.c_str(), SFM_READ, &info);
        ASSERT_TRUE(file) << wav;
        EXPECT_EQ(info.samplerate, 44100);
        EXPECT_EQ(info.channels, 1);
        // The whole format word is compared, so another sample width would fail even if libsndfile
        // converted it to the same points.
        EXPECT_EQ(info.format, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
        std::vector<int16_t> points(size_t(info.frames));
        sf_read_short(file, points.data(), info.frames);
        sf_close(file);
        EXPECT_EQ(points, expected) << instrument;
    }
}

TEST(SampleCommand, ArgumentsAndInstrumentsWithoutSamples)
{
    const std::string out = makeScratchDir() + "/x.raw";
    struct Case {
        std::vector<std::string> args;
        int code;
    };
    // Code 1 is for a well-formed number without a sample to write; code 2 covers a missing,
    // malformed or second number and a missing or unsuitable output.
    const Case cases[] = {
        {{"5", "-o", out}, 1},         // length 0 in the song
        {{"7", "-o", out}, 1},
        {{"10", "-o", out}, 1},        // beyond the song's instruments
        {{"-o", out}, 2},
        {{"x", "-o", out}, 2},
        {{"-3", "-o", out}, 2},
        {{"1", "2", "-o", out}, 2},
        {{"1"}, 2},
        {{"1", "-o", "x.mp3"}, 2},
        {{"1", "-o"}, 2},
    };
    for (const Case& c : cases) {
        std::string joined;
        for (const std::string& a : c.args) joined += a + " ";
        EXPECT_EQ(runInProcess(cmdSample, c.args), c.code) << joined;
    }
}

TEST(PatchCommand, RendersACompiledPatchFile)
{
    const std::string dir = makeScratchDir();
    const std::string bin = dir + "/p8.bin", raw = dir + "/p8.raw";
    std::ofstream(bin, std::ios::binary).write(reinterpret_cast<const char*>(patchTable[8]), patchSizes[8]);
    ASSERT_EQ(runInProcess(cmdPatch, {"--file", bin, "-o", raw}), 0);
    // The patch rendered from its own file must equal the sample of instrument 8 in the song, so
    // patch numbers and instrument numbers go together here.
    EXPECT_EQ(readRaw(raw), loadedSample(8));
}

TEST(PatchCommand, RefusesFilesThatCannotBeRendered)
{
    const std::string dir = makeScratchDir();
    // Writes the bytes and returns the path, so a case can create its input where it names it.
    auto file = [&](const char* name, std::vector<uint8_t> bytes) {
        const std::string path = dir + "/" + name;
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
        return path;
    };
    // One byte short, the smallest cut that leaves the patch incomplete.
    std::vector<uint8_t> cut(patchTable[0], patchTable[0] + patchSizes[0] - 1);
    std::vector<uint8_t> huge(patchTable[9], patchTable[9] + patchSizes[9]);
    // Sets the top byte of the length. At two bytes a point the result would need more than 2 GiB.
    huge[28] = 0x40;   // sample length 0x40000000 + 44100
    const std::string out = dir + "/o.raw";
    struct Case {
        std::vector<std::string> args;
        int code;
    };
    // ok.bin and ok2.bin hold the same unusable patches as the first two cases, yet give 2: bad
    // arguments are reported before the patch is judged.
    const Case cases[] = {
        {{"--file", file("cut.bin", cut), "-o", out}, 1},
        {{"--file", file("huge.bin", huge), "-o", out}, 1},
        {{"--file", dir + "/missing.bin", "-o", out}, 1},
        {{"--file", file("ok.bin", huge), "-o", dir + "/o.flac"}, 2},
        {{"-o", out}, 2},
        {{"--file", file("ok2.bin", cut), "-o", out, "extra"}, 2},
    };
    for (const Case& c : cases) EXPECT_EQ(runInProcess(cmdPatch, c.args), c.code) << c.args[1];
    // A tag other than 1 is a whole patch: the default sine over 44100 points.
    ASSERT_EQ(runInProcess(cmdPatch, {"--file", file("tag2.bin", {2}), "-o", out}), 0);
    const std::vector<int16_t> points = readRaw(out);
    ASSERT_EQ(points.size(), 44100u);
    // A sine starts at zero and rises, so the second point must be positive.
    EXPECT_EQ(points[0], 0);
    EXPECT_GT(points[1], 0);
}
