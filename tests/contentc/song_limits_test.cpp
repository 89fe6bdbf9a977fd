// The song's sample frames, all instruments together, are held to one limit
// (MaxSongFrames): the compiler refuses what the loader would refuse, the
// decompiler likewise, and both take everything up to it.
#include "music/music.h"
#include "tools/contentc/contentc.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

// One channel, one empty pattern, two instruments of one sample each.
std::string songText(uint32_t wideBytes, uint32_t narrowBytes)
{
    std::string text = "song channels=1 speed=3 bpm=130\n"
                       "instrument 01\n  sample bits=16 length=" + std::to_string(wideBytes) + "\n"
                       "instrument 02\n  sample bits=8 length=" + std::to_string(narrowBytes) + "\n"
                       "order 0\npattern 0\n";
    for (int row = 0; row < 64; ++row) {
        char line[32];
        std::snprintf(line, sizeof line, "%02d | --- .. ... ...\n", row);
        text += line;
    }
    return text;
}

int callbacks = 0;
void countingCallback(void*, int, int, int, int) { ++callbacks; }

bool loads(const std::vector<uint8_t>& block)
{
    setFileCallbacks(memoryFileOpen, memoryFileClose, memoryFileRead, memoryFileSeek);
    setMemoryFileSource(block.data(), int(block.size()));
    callbacks = 0;
    Song* song = loadSong(countingCallback);
    setMemoryFileSource(nullptr, 0);
    if (!song) return false;
    freeSong(song);
    return callbacks == 2;
}

}  // namespace

TEST(SongFrameLimit, CompilerDecompilerAndLoaderAgreeAtTheLimit)
{
    const uint32_t wideFrames = MaxSongFrames - 100;
    Diagnostics diag;
    diag.echo = false;

    // Exactly the limit: 16-bit frames are two bytes, 8-bit frames one.
    std::vector<uint8_t> block;
    ASSERT_TRUE(compileSongSources({{"song.txt", songText(wideFrames * 2, 100)}}, &block, diag))
        << diag.messages[0];
    std::string text, error;
    EXPECT_TRUE(decompileSong(block.data(), block.size(), &text, &error)) << error;
    EXPECT_TRUE(loads(block));

    // One frame more, written in the text: refused at the sample line that passes the limit.
    std::vector<uint8_t> refused;
    EXPECT_FALSE(compileSongSources({{"song.txt", songText(wideFrames * 2, 101)}}, &refused, diag));
    ASSERT_EQ(diag.messages.size(), 1u);
    EXPECT_EQ(diag.messages[0], "song.txt:5: the samples come to 16777217 frames with this one; the player loads "
                                "16777216 in all");
    EXPECT_TRUE(refused.empty());

    // The same one frame more in a stream: the last sample header's length.
    std::vector<uint8_t> over = block;
    over[over.size() - 17] = 101;
    EXPECT_FALSE(decompileSong(over.data(), over.size(), &text, &error));
    EXPECT_NE(error.find("the samples come to 16777217 frames"), std::string::npos) << error;
    EXPECT_FALSE(loads(over));
}
