// The in-memory file: the loader's four callbacks over a byte block, by
// default the embedded song.
#include "content/content.h"
#include "music/music_local.h"

#include <cstdlib>
#include <cstring>

using namespace music;

// Each open pairs the source set at that moment with its own read position in a heap handle, so
// later source changes leave open handles alone; the bytes are shared, not copied, and must
// outlive them.
static const uint8_t* sourceData;
static int sourceSize;

void setMemoryFileSource(const uint8_t* data, int size)
{
    sourceData = data;
    // Non-null data with a size of zero or less opens as an empty file, not as the embedded song.
    sourceSize = data && size > 0 ? size : 0;
}

void* memoryFileOpen()
{
    MemoryFile* file = static_cast<MemoryFile*>(std::calloc(1, sizeof(MemoryFile)));
    if (!file) return nullptr;
    file->data = sourceData ? sourceData : songBlock;
    file->size = sourceData ? sourceSize : songBlockSize;
    file->position = 0;
    return file;
}

void memoryFileClose(void* handle)
{
    std::free(handle);
}

int memoryFileRead(void* buffer, int length, void* handle)
{
    MemoryFile* file = static_cast<MemoryFile*>(handle);
    if (!file || length <= 0) return 0;
    int count = length;
    // Summed in 64 bits so a huge length cannot overflow; with size 10, position 8 and length 4,
    // count becomes 2.
    if (file->position + int64_t(length) >= file->size) count = file->size - file->position;
    if (count > 0) std::memcpy(buffer, file->data + file->position, size_t(count));
    file->position += count;
    return count;
}

int memoryFileSeek(void* handle, int offset, uint8_t origin)
{
    MemoryFile* file = static_cast<MemoryFile*>(handle);
    if (!file) return -1;
    int64_t position = file->position;
    if (origin == 0)
        position = offset;
    else if (origin == 1)
        position = int64_t(file->position) + offset;
    else if (origin == 2)
        position = int64_t(file->size) + offset;
    const bool inside = position >= 0 && position <= file->size;
    // The position moves even when the seek fails: offset -12 from the end of 10 bytes gives -2,
    // stored as 0, and returns -1.
    file->position = int(position < 0 ? 0 : position > file->size ? file->size : position);
    return inside ? 0 : -1;
}
