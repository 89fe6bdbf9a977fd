// Placeholder until the composed song lands: a one-pattern module in the
// embedded format with the show's ten instruments and their sample lengths,
// so that loading it synthesises every patch. Four channels play a short loop.
#include "content/content.h"

#define U16(v) ((v) & 0xFF), (((v) >> 8) & 0xFF)
#define U32(v) U16((v) & 0xFFFF), U16(((v) >> 16) & 0xFFFF)
#define Z4 0, 0, 0, 0
#define Z16 Z4, Z4, Z4, Z4
#define Z22 Z16, Z4, 0, 0
#define Z96 Z16, Z16, Z16, Z16, Z16, Z16

// Cells: 0x80 is an empty packed cell; 0x83 carries a note and an instrument.
#define E 0x80
#define E3 E, E, E
#define E7 E3, E3, E
#define E15 E7, E7, E
#define NOTE(note, instrument) 0x83, (note), (instrument)

// One instrument with one 16-bit sample: no loop, volume 64, finetune -28,
// panning 128, relative note 29, every note on sample 0, no envelope points.
#define INSTRUMENT(lengthBytes)                        \
    U16(1), U32(40), Z96, Z96, Z16, Z22,               \
    U32(lengthBytes), U32(0), U32(0), 64, 0xE4, 0x10, 128, 29

alignas(4) const uint8_t songBlock[] = {
    // song length 1, 4 channels, 1 stored pattern, 10 instruments,
    // linear frequencies, speed 3, 130 BPM; the order table
    U16(1), U16(4), U16(1), U16(10), U16(1), U16(3), U16(130), 0,

    // pattern 0, channel-major: 64 rows of each channel in turn
    // channel 0: kick on every quarter
    NOTE(49, 1), E15, NOTE(49, 1), E15, NOTE(49, 2), E15, NOTE(49, 1), E15,
    // channel 1: noise on the off-beats
    E7, E, NOTE(49, 3), E7, E7, E, NOTE(49, 3), E7, E7, E, NOTE(49, 3), E7, E7, E, NOTE(49, 3), E7,
    // channel 2: the folded bass, then the pad
    NOTE(37, 5), E15, NOTE(40, 5), E15, NOTE(49, 4), E15, E15, E,
    // channel 3: lead, tom and bell
    NOTE(61, 7), E15, NOTE(64, 7), E7, NOTE(49, 9), E7, E15, E, NOTE(61, 10), E15,

    INSTRUMENT(22050), INSTRUMENT(22050), INSTRUMENT(66150), INSTRUMENT(132300), INSTRUMENT(132300),
    INSTRUMENT(0), INSTRUMENT(176400), INSTRUMENT(0), INSTRUMENT(88200), INSTRUMENT(88200),
};
const int songBlockSize = int(sizeof songBlock);
