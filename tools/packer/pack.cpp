// Raw x86 + LZMA1 streams through liblzma, as the loader stub unpacks them.
#include "tools/packer/pack.h"

#include "tools/packer/packed_format.h"

#include <lzma.h>

#include <cstdio>

namespace {

// The second filter points at the lzma member beside it, so a Chain is filled in place; a copy
// would still point into the original.
struct Chain {
    lzma_options_lzma lzma;
    lzma_filter filters[3];
};

bool makeChain(Chain* chain, int lc, int lp, int pb, bool forEncoding)
{
    // The encoder needs the preset's match-search settings as well; decoding raw LZMA1 needs only
    // the dictionary size and the three properties set below.
    if (forEncoding) {
        if (lzma_lzma_preset(&chain->lzma, 9 | LZMA_PRESET_EXTREME)) return false;
        chain->lzma.nice_len = 273;   // the longest match LZMA codes; the show is small enough to search it all
    } else {
        chain->lzma = lzma_options_lzma{};
    }
    chain->lzma.dict_size = PACKED_SHOW_DICTIONARY;
    chain->lzma.lc = uint32_t(lc);
    chain->lzma.lp = uint32_t(lp);
    chain->lzma.pb = uint32_t(pb);
    chain->filters[0] = lzma_filter{LZMA_FILTER_X86, nullptr};
    chain->filters[1] = lzma_filter{LZMA_FILTER_LZMA1, &chain->lzma};
    // liblzma has no filter count to go by: this entry ends the list.
    chain->filters[2] = lzma_filter{LZMA_VLI_UNKNOWN, nullptr};
    return true;
}

}  // namespace

std::vector<uint8_t> packShowWith(const std::vector<uint8_t>& show, int lc, int lp, int pb)
{
    if (show.empty() || show.size() > PACKED_SHOW_MAX_BYTES) return {};
    Chain chain;
    if (!makeChain(&chain, lc, lp, pb, true)) return {};
    std::vector<uint8_t> payload(1 + show.size() + show.size() / 2 + 4096);
    // For lc 3, lp 0, pb 2 this is (2 * 5 + 0) * 9 + 3 = 93; unpackShow gets them back as 93 % 9,
    // 93 / 9 % 5 and 93 / 45.
    payload[0] = uint8_t((pb * 5 + lp) * 9 + lc);
    // Encoding starts after the properties byte, and liblzma moves this on to the payload's full
    // length.
    size_t used = 1;
    if (lzma_raw_buffer_encode(chain.filters, nullptr, show.data(), show.size(), payload.data(), &used,
                               payload.size()) != LZMA_OK)
        return {};
    payload.resize(used);
    return payload;
}

std::vector<uint8_t> packShow(const std::vector<uint8_t>& show)
{
    // Literal context bits and position bits; lp stays 0, as code bytes keep no alignment worth modelling.
    std::vector<uint8_t> best;
    for (int pb = 0; pb <= 2; ++pb) {
        for (int lc = 0; lc <= 4; ++lc) {
            std::vector<uint8_t> payload = packShowWith(show, lc, 0, pb);
            if (payload.empty()) return {};
            // On a tie the earlier choice stays, as only a strictly smaller payload replaces it.
            if (best.empty() || payload.size() < best.size()) best.swap(payload);
        }
    }
    return best;
}

bool unpackShow(const std::vector<uint8_t>& payload, std::vector<uint8_t>* show)
{
    // The largest valid byte is 224, from lc 8, lp 4, pb 4.
    if (payload.empty() || payload[0] >= 9 * 5 * 5) return false;
    const int props = payload[0];
    Chain chain;
    makeChain(&chain, props % 9, props / 9 % 5, props / 45, false);
    // The payload doesn't record the unpacked length, so the buffer takes the maximum and is cut
    // to what came out.
    show->assign(PACKED_SHOW_MAX_BYTES, 0);
    size_t in = 1, out = 0;
    // Bytes left over after the end marker also count as failure.
    if (lzma_raw_buffer_decode(chain.filters, nullptr, payload.data(), &in, payload.size(), show->data(), &out,
                               show->size()) != LZMA_OK || in != payload.size())
        return false;
    show->resize(out);
    return true;
}

bool readWholeFile(const std::string& path, std::vector<uint8_t>* bytes)
{
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    bytes->clear();
    uint8_t chunk[65536];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0) bytes->insert(bytes->end(), chunk, chunk + n);
    // fread returns 0 at the end and on an error alike; ferror tells them apart.
    const bool ok = !std::ferror(file);
    std::fclose(file);
    return ok;
}

bool writeWholeFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose comes first so that it runs even after a short write, and its own flush can still
    // fail.
    return std::fclose(file) == 0 && written;
}
