// The player over songs the loader read from small streams written here:
// the same song built in code and loaded from its stream plays the same bytes.
#include "module_builder.h"
#include "song_builder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

// Plays one small song from two sources and compares the PCM. loopTone() and cellAt() supply the
// sample points and notes both to stream(), which encodes them as module bytes, and to built(),
// which puts them in a TestSong, so a change to either helper reaches both sides. What the two
// state separately, such as loop points and tuning, has to be kept equal by hand. render() plays
// either song offline for a given number of blocks.
std::vector<int16_t> loopTone()
{
    std::vector<int16_t> frames;
    for (int i = 0; i < 2000; ++i) frames.push_back(int16_t((i * 97) % 24000 - 12000));
    return frames;
}

// Channel 0: note 49 on row 0, key-off on row 16; channel 1: note 56 with volume 0x30 on row 4.
PatternCell cellAt(int channel, int row)
{
    if (channel == 0 && row == 0) return {49, 1, 0, 0, 0};
    if (channel == 0 && row == 16) return {255, 0, 0, 0, 0};
    if (channel == 1 && row == 4) return {56, 1, 0x30, 0x08, 0x40};
    return {};
}

std::vector<uint8_t> stream()
{
    SongHeader h;
    h.channels = 2;
    h.instruments = 1;
    ModuleBytes m = header(h);
    // Channel-major packed cells.
    for (int c = 0; c < 2; ++c) {
        for (int r = 0; r < 64; ++r) {
            const PatternCell cell = cellAt(c, r);
            if (cell.note == 0) {
                m.u8(0x80);
                continue;
            }
            // Unpacked form: the note byte itself, then four bytes.
            m.u8(cell.note == 255 ? 97 : cell.note).u8(cell.instrument).u8(cell.volume).u8(cell.effect).u8(cell.parameter);
        }
    }
    SampleDesc s;
    // The stream counts bytes where built() counts frames: 4000, 1000 and 2000 bytes are its 2000
    // frames, loop start 500 and loop length 1000.
    s.length = 4000;
    s.loopStart = 1000;
    s.loopLength = 2000;
    s.type = 0x11;   // 16-bit, forward loop
    instrument(m, InstrumentDesc{{s}});
    int16_t previous = 0;
    for (int16_t v : loopTone()) {
        // Each word is the difference from the previous point modulo 65536, which the loader sums
        // up again: first -12000, then 97.
        m.u16(uint16_t(v - previous));
        previous = v;
    }
    return m.bytes;
}

TestSong built()
{
    TestSong desc;
    desc.channels = 2;
    desc.speed = 3;
    desc.bpm = 130;
    TestSample s;
    s.frames = loopTone();
    s.loopMode = LoopForward;
    s.loopStart = 500;
    s.loopLength = 1000;
    // Finetune and relative note repeat what the loader yields for a default SampleDesc; other
    // values would change the pitch on this side only.
    s.finetune = -28;
    s.relativeNote = 29;
    desc.instruments.push_back({{s}, {}, 0});
    for (int c = 0; c < 2; ++c)
        for (int r = 0; r < 64; ++r)
            if (cellAt(c, r).note) desc.cells.push_back({0, r, c, cellAt(c, r)});
    return desc;
}

std::vector<int16_t> render(Song* song, int blocks)
{
    std::vector<int16_t> pcm;
    // EXPECT and not ASSERT, since gtest's ASSERT macros need a function that returns void.
    EXPECT_TRUE(startOfflineRender(song, 44100));
    SongBlock block{};
    for (int b = 0; b < blocks; ++b) {
        EXPECT_TRUE(renderNextBlock(&block));
        // A frame is two values, one per output channel.
        pcm.insert(pcm.end(), block.pcm, block.pcm + 2 * block.frames);
    }
    stopSong(song);
    return pcm;
}

}  // namespace

TEST(LoadedSong, PlaysAsTheSameSongBuiltInCode)
{
    Song* loaded = loadBytes(stream(), nullptr);
    ASSERT_NE(loaded, nullptr);
    Song* song = buildSong(built());
    const std::vector<int16_t> a = render(loaded, 150);
    const std::vector<int16_t> b = render(song, 150);
    ASSERT_EQ(a.size(), b.size());
    EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size() * 2), 0);
    // Two silent renders would also compare equal, so the song must reach a real level.
    int peak = 0;
    for (int16_t v : a) peak = std::max(peak, v < 0 ? -v : int(v));
    EXPECT_GT(peak, 2000);
    freeSong(loaded);
    freeSong(song);
}

TEST(LoadedSong, RendersTheSameBytesEveryTime)
{
    Song* song = loadBytes(stream(), nullptr);
    ASSERT_NE(song, nullptr);
    const std::vector<int16_t> first = render(song, 60);
    // The same Song object plays again, so nothing the first render changed in it or in the player
    // may carry over.
    const std::vector<int16_t> second = render(song, 60);
    EXPECT_EQ(first, second) << "playback starts from the same reset state";
    freeSong(song);
}
