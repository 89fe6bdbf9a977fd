// The texture cache: one image per script, generated on first use and kept
// for the life of the program.
#include "platform/platform.h"
#include "texgen/texgen_local.h"

#include <atomic>
#include <cstdint>
#include <vector>

using namespace texgen;

namespace {
struct TextureCache {
    uint32_t count;                                 // entries in use
    const uint8_t* keys[TextureCacheEntries];       // the script's blob address
    uint32_t* images[TextureCacheEntries];          // its image, never freed
};
TextureCache textureCache;
}

static uint32_t* cachedImage(const uint8_t* key)
{
    for (uint32_t i = 0; i < textureCache.count; ++i)
        if (textureCache.keys[i] == key) return textureCache.images[i];
    return nullptr;
}

static void store(const uint8_t* key, uint32_t* image)
{
    textureCache.keys[textureCache.count] = key;
    textureCache.images[textureCache.count] = image;
    ++textureCache.count;
}

namespace {
// One preload: the scripts to make, in directory row order, and their images.
// Workers take scripts through `next` and write only their own images[i] and
// seconds[worker]; the thread that started the preload reads them after the join.
struct Preload {
    const AssetEntry* pending[AssetDirectoryRows];
    uint32_t* images[AssetDirectoryRows];
    int count;
    std::atomic<int> next;
    std::vector<PlatformThread*> workers;
    std::vector<double> seconds;   // CPU time per worker, the last one for the finishing thread
    bool running;                  // touched by the starting thread only
    // A process that ends without finishing still waits for its workers
    // rather than ending with them running.
    ~Preload()
    {
        for (PlatformThread* worker : workers) platformJoinThread(worker);
    }
};
Preload preload;
double lastPreloadSeconds;
int lastPreloadThreads;

void generatePending(int worker)
{
    const double start = platformThreadCpuSeconds();
    for (int i = preload.next.fetch_add(1); i < preload.count; i = preload.next.fetch_add(1))
        preload.images[i] = generateTexture(*preload.pending[i]);
    preload.seconds[size_t(worker)] = platformThreadCpuSeconds() - start;
}

void workerMain(void* worker)
{
    generatePending(int(reinterpret_cast<intptr_t>(worker)));
}
}

void startPreloadingTextures(const AssetDirectory& directory, int threads)
{
    finishPreloadingTextures();
    preload.count = 0;
    const int room = TextureCacheEntries - int(textureCache.count);
    for (const AssetEntry& row : directory.rows) {
        if (!row.blob || cachedImage(row.blob) || preload.count == room) continue;
        bool twice = false;   // two rows may name one blob
        for (int i = 0; i < preload.count; ++i) twice = twice || preload.pending[i]->blob == row.blob;
        if (!twice) preload.pending[preload.count++] = &row;
    }
    for (uint32_t*& image : preload.images) image = nullptr;
    preload.next.store(0);
    const int workers = threads < preload.count ? threads : preload.count;
    preload.seconds.assign(size_t(workers > 0 ? workers : 0) + 1, 0.0);
    preload.workers.clear();
    for (int w = 0; w < workers; ++w) {
        PlatformThread* worker = platformStartThread(workerMain, reinterpret_cast<void*>(intptr_t(w)));
        if (!worker) break;   // no more threads: the finishing thread makes what the others leave
        preload.workers.push_back(worker);
    }
    preload.running = true;
}

void finishPreloadingTextures()
{
    if (!preload.running) return;
    preload.running = false;
    generatePending(int(preload.seconds.size()) - 1);   // the scripts nobody has begun yet
    for (PlatformThread* worker : preload.workers) platformJoinThread(worker);
    lastPreloadThreads = int(preload.workers.size()) + 1;
    preload.workers.clear();
    lastPreloadSeconds = 0;
    for (double seconds : preload.seconds) lastPreloadSeconds += seconds;
    for (int i = 0; i < preload.count; ++i)   // row order, whichever thread finished first
        if (preload.images[i]) store(preload.pending[i]->blob, preload.images[i]);
    preload.count = 0;
}

double preloadGenerationSeconds()
{
    return lastPreloadSeconds;
}

int preloadThreadCount()
{
    return lastPreloadThreads;
}

uint32_t* getTexture(const AssetEntry& script)
{
    finishPreloadingTextures();
    if (uint32_t* image = cachedImage(script.blob)) return image;
    if (textureCache.count == TextureCacheEntries) return nullptr;
    uint32_t* image = generateTexture(script);
    if (image) store(script.blob, image);
    return image;
}

void preloadTextures(const AssetDirectory& directory, int threads)
{
    // The calling thread is one of the threads.
    startPreloadingTextures(directory, threads - 1);
    finishPreloadingTextures();
}

void texgen::releaseTextureCache()
{
    finishPreloadingTextures();
    for (uint32_t i = 0; i < textureCache.count; ++i) delete[] textureCache.images[i];
    textureCache = TextureCache{};
}
