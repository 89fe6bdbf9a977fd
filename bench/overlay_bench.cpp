// The credits pages' start-up cost: the whole buildCreditsTextures, and its
// parts (one line rasterised, the page add, the softening pass, each fast
// form beside its reference).
#include "overlay/overlay.h"
#include "overlay/overlay_local.h"
#include "platform/platform.h"

#include "platform/gl_entry.h"
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

using namespace overlay;

namespace {

// Imitates text by lighting five four-byte pixels out of each 37: from every 148th byte, 20 bytes
// are set to 255, 255, 255, 0 repeated, and the rest stay zero. The second loop condition cuts the
// last run off at PageBytes.
std::vector<uint8_t> textLikePage()
{
    std::vector<uint8_t> page(PageBytes, 0);
    for (size_t p = 0; p < PageBytes; p += 4 * 37)
        for (size_t k = 0; k < 5 * 4 && p + k < PageBytes; ++k) page[p + k] = (k & 3) == 3 ? 0 : 255;
    return page;
}

void BM_BuildCreditsTextures(benchmark::State& state)
{
    if (!platformCreateOffscreenContext(64, 64)) {
        state.SkipWithError("no offscreen GL");
        return;
    }
    for (auto _ : state) {
        buildCreditsTextures(nullptr);
        // Deleted inside the timed loop, since otherwise each pass would leave another pair of
        // textures in the context.
        glDeleteTextures(2, creditsTextures);
    }
    platformDestroyOffscreenContext();
}
BENCHMARK(BM_BuildCreditsTextures)->Unit(benchmark::kMillisecond);

void BM_RasterizeTextLine(benchmark::State& state)
{
    std::vector<uint8_t> image(PageBytes);
    const char line[] = "Velvet Lathe, Cobalt Ferns,";
    for (auto _ : state) {
        // sizeof counts the terminator, so 28 - 1 passes the 27 characters. The image is not
        // cleared between passes.
        rasterizeTextLine(256, 500, 38, line, CaptionFace, image.data(), PageWidth, PageRows, int(sizeof line - 1));
        benchmark::DoNotOptimize(image.data());
    }
}
BENCHMARK(BM_RasterizeTextLine)->Unit(benchmark::kMicrosecond);

template <void (*Add)(uint8_t*, const uint8_t*, size_t)>
void BM_AddImage(benchmark::State& state)
{
    std::vector<uint8_t> page = textLikePage(), line = textLikePage();
    for (auto _ : state) {
        // The sum stays in page for the next pass. The bytes are just 0 or 255, so a saturating
        // add settles at once: 255 + 255 is held at 255.
        Add(page.data(), line.data(), PageBytes);
        benchmark::DoNotOptimize(page.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(PageBytes));
}
BENCHMARK(BM_AddImage<addImageSaturated>)->Name("BM_AddImageSaturated")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AddImage<addImageSaturatedReference>)->Name("BM_AddImageSaturatedReference")->Unit(benchmark::kMicrosecond);

template <void (*Soften)(uint8_t*, int, int)>
void BM_Soften(benchmark::State& state)
{
    const std::vector<uint8_t> source = textLikePage();
    std::vector<uint8_t> page(PageBytes);
    for (auto _ : state) {
        // Softening works in place, so each pass must start from the unsoftened bytes. The copy is
        // timed too, at the same cost for both forms.
        std::memcpy(page.data(), source.data(), PageBytes);
        Soften(page.data(), PageWidth, PageRows);
        benchmark::DoNotOptimize(page.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(PageBytes));
}
BENCHMARK(BM_Soften<softenImage>)->Name("BM_SoftenImage")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Soften<softenImageReference>)->Name("BM_SoftenImageReference")->Unit(benchmark::kMicrosecond);

}
