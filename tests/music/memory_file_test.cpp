// The in-memory file's four callbacks.
#include "content/content.h"
#include "music/module_builder.h"

#include <cstring>

// Exercises the callbacks directly on a MemoryFile, which holds the data pointer, size and
// position that reading and seeking work on. setMemoryFileSource chooses what the next
// memoryFileOpen serves, and a null source brings back the embedded song. Each test closes the
// files it opens.
TEST(MemoryFile, ServesTheEmbeddedSongBlockByDefault)
{
    setMemoryFileSource(nullptr, 0);
    MemoryFile* file = static_cast<MemoryFile*>(memoryFileOpen());
    ASSERT_TRUE(file);
    EXPECT_EQ(file->size, songBlockSize);
    EXPECT_EQ(file->position, 0);
    EXPECT_EQ(file->data, songBlock);
    uint8_t head[14];
    EXPECT_EQ(memoryFileRead(head, 14, file), 14);
    EXPECT_EQ(std::memcmp(head, songBlock, 14), 0);
    memoryFileClose(file);
}

TEST(MemoryFile, ReadsStopAtTheEnd)
{
    const uint8_t bytes[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    setMemoryFileSource(bytes, 10);
    void* file = memoryFileOpen();
    uint8_t buffer[16] = {};
    EXPECT_EQ(memoryFileRead(buffer, 4, file), 4);
    EXPECT_EQ(buffer[3], 3);
    EXPECT_EQ(memoryFileRead(buffer, 6, file), 6);   // exactly to the end
    EXPECT_EQ(buffer[5], 9);
    EXPECT_EQ(memoryFileRead(buffer, 1, file), 0);
    // Three of the ten bytes remain, so the larger read returns 3, and the 0xEE fill shows that
    // the buffer past them is untouched.
    memoryFileSeek(file, 7, 0);
    std::memset(buffer, 0xEE, sizeof buffer);
    EXPECT_EQ(memoryFileRead(buffer, 16, file), 3);
    EXPECT_EQ(buffer[2], 9);
    EXPECT_EQ(buffer[3], 0xEE);
    EXPECT_EQ(memoryFileRead(buffer, 0, file), 0);
    memoryFileClose(file);
    // bytes is a local array, so the source must not refer to it after the test.
    setMemoryFileSource(nullptr, 0);
}

TEST(MemoryFile, SeekOriginsAndClamping)
{
    const uint8_t bytes[10] = {};
    setMemoryFileSource(bytes, 10);
    struct Case {
        int start, offset;
        uint8_t origin;
        int position, result;
    };
    // Origins 0, 1 and 2 count from the start, the position and the end. A target outside 0 to 10
    // is clamped and returns -1; other origins leave position 5 and return 0. 5 + 2147483647
    // exceeds an int and must still clamp to 10.
    const Case cases[] = {
        {5, 3, 0, 3, 0},  {5, 2, 1, 7, 0},  {5, -5, 1, 0, 0},  {5, -2, 2, 8, 0},  {5, 0, 2, 10, 0},
        {5, 11, 0, 10, -1}, {5, -6, 1, 0, -1}, {5, 1, 2, 10, -1}, {5, 3, 3, 5, 0}, {5, 99, 255, 5, 0},
        {5, 2147483647, 1, 10, -1}, {5, -2147483647 - 1, 2, 0, -1},
    };
    for (const Case& c : cases) {
        MemoryFile* file = static_cast<MemoryFile*>(memoryFileOpen());
        file->position = c.start;
        EXPECT_EQ(memoryFileSeek(file, c.offset, c.origin), c.result) << c.offset << " from " << int(c.origin);
        EXPECT_EQ(file->position, c.position) << c.offset << " from " << int(c.origin);
        memoryFileClose(file);
    }
    setMemoryFileSource(nullptr, 0);
}
