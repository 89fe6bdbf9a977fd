// A dense module stream for the music benchmark: 16 channels that never
// fall silent (looped one-second samples, a new note on each channel every
// 16 rows, so retriggered notes fade out beside the new ones), 32 orders at
// speed 3 and 130 BPM: a little under two minutes. Sample data in the stream.
#include "music/song_format.h"
#include "tools/tool.h"

#include <cmath>

namespace {

struct Bytes {
    std::vector<uint8_t>& out;
    void u8(int v) { out.push_back(uint8_t(v)); }
    void u16(int v) { u8(v & 255); u8((v >> 8) & 255); }
    void u32(uint32_t v) { u16(int(v & 0xFFFF)); u16(int(v >> 16)); }
};

constexpr int Channels = 16;
constexpr int Patterns = 16;
constexpr int Orders = 32;
constexpr int Instruments = 10;
constexpr int SampleFrames = 44100;

}  // namespace

std::vector<uint8_t> denseSongStream()
{
    std::vector<uint8_t> stream;
    Bytes b{stream};
    b.u16(Orders);
    b.u16(Channels);
    b.u16(Patterns);
    b.u16(Instruments);
    b.u16(SongFlagLinear);
    b.u16(3);     // speed
    b.u16(130);   // BPM
    for (int o = 0; o < Orders; ++o) b.u8(o % Patterns);
    for (int p = 0; p < Patterns; ++p) {
        for (int c = 0; c < Channels; ++c) {   // channel-major
            for (int r = 0; r < SongRows; ++r) {
                if ((r + c * 3) % 16 != 0) {
                    b.u8(SongCellPacked);   // an empty cell
                    continue;
                }
                b.u8(25 + (c * 5 + p * 7 + r / 16 * 3) % 48);   // note
                b.u8(1 + (c + p) % Instruments);
                b.u8(0x10 + 28 + (c % 8) * 4);                 // volume 28..56
                b.u8(c % 4 == 0 ? 0x08 : 0);                   // some pan on every fourth channel
                b.u8(c % 4 == 0 ? (r * 4 + p * 16) & 255 : 0);
            }
        }
    }
    for (int i = 0; i < Instruments; ++i) {
        b.u16(1);    // one sample
        b.u32(40);   // the ignored header size
        for (int n = 0; n < SongMapNotes; ++n) b.u8(0);
        // Envelopes, their settings, fadeout and reserved bytes.
        for (int n = 0; n < SongInstrumentHeaderBytes - SongHeaderSizeBytes - SongMapNotes; ++n) b.u8(0);
        b.u32(SampleFrames * 2);
        b.u32(0);
        b.u32(SampleFrames * 2);   // loop over the whole sample
        b.u8(64);
        b.u8(uint8_t(int8_t(-28)));
        b.u8(SongSample16Bit | SongSampleForward);
        b.u8(128);
        b.u8(29);
        int16_t previous = 0;
        for (int f = 0; f < SampleFrames; ++f) {
            // A few partials per instrument, a whole number of cycles per loop.
            const double t = double(f) / SampleFrames;
            const double v = std::sin(2 * M_PI * (110 + 20 * i) * t) + 0.4 * std::sin(2 * M_PI * (331 + 7 * i) * t) +
                             0.2 * std::sin(2 * M_PI * (997 + 13 * i) * t);
            const int16_t value = int16_t(v * 9000.0);
            b.u16(uint16_t(value - previous));
            previous = value;
        }
    }
    return stream;
}
