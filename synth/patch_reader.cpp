// The patch reader: the stored layout of synth/patch_format.h decoded into a
// SynthPatch, each row's values kept at the row's offset in its record.
#include "content/content.h"
#include "synth/synth_local.h"

#include <cstring>

using namespace synth;

namespace {

constexpr size_t recordSize(PatchRecord record)
{
    switch (record) {
    case PatchRecord::Oscillator: return sizeof(Oscillator);
    case PatchRecord::Envelope: return sizeof(Envelope);
    case PatchRecord::Patch: break;
    }
    return sizeof(SynthPatch);
}

// Every kept row of the show's format lies inside its record.
constexpr bool rowsFitTheirRecords()
{
    for (const PatchField& field : patchFields) {
        if (field.offset == PatchNotKept) continue;
        if (field.offset + size_t(field.width) * field.count > recordSize(field.record)) return false;
    }
    return true;
}
static_assert(rowsFitTheirRecords(), "a patch row's offset and width run past its record");

uint8_t* recordBase(SynthPatch* patch, PatchRecord record, int index)
{
    switch (record) {
    case PatchRecord::Oscillator: return reinterpret_cast<uint8_t*>(&patch->oscillators[index]);
    case PatchRecord::Envelope: return reinterpret_cast<uint8_t*>(&patch->envelopes[index]);
    case PatchRecord::Patch: break;
    }
    return reinterpret_cast<uint8_t*>(patch);
}

// Stores one value of `field` where the decoded patch keeps it, at the row's own width.
void keep(const PatchField& field, SynthPatch* patch, int record, int item, uint32_t value)
{
    if (field.offset == PatchNotKept) return;
    // A changed format's row with no room in the record is read and dropped.
    if (field.offset + size_t(field.width) * field.count > recordSize(field.record)) return;
    uint8_t* at = recordBase(patch, field.record, record) + field.offset + size_t(item) * field.width;
    if (field.width == 1) {
        const uint8_t v = uint8_t(value);
        std::memcpy(at, &v, 1);
    } else if (field.width == 2) {
        const uint16_t v = uint16_t(value);
        std::memcpy(at, &v, 2);
    } else if (field.width == 4) {
        std::memcpy(at, &value, 4);
    }
}

}  // namespace

void synth::resetPatch(SynthState* state, const PatchFormat& format)
{
    state->patch = SynthPatch{};
    for (int f = 0; f < format.fieldCount; ++f) {
        const PatchField& field = format.fields[f];
        for (int r = 0; r < patchRecordKinds[int(field.record)].count; ++r)
            for (int item = 0; item < field.count; ++item) {
                // The default patch sounds: oscillator 0 is on and envelope 0 present.
                const bool firstOn = field.role == PatchRole::Gate && r == 0;
                keep(field, &state->patch, r, item, firstOn ? 1 : field.fallback);
            }
    }
}

uint32_t synth::decodePatch(SynthState* state, const uint8_t* bytes, uint32_t size, const PatchFormat& format)
{
    resetPatch(state, format);
    uint32_t used = 0;
    readPatchLayout(
        format, bytes, size,
        [&](int f, int record, int item, uint32_t value) { keep(format.fields[f], &state->patch, record, item, value); },
        &used);
    return used;
}

bool synth::readPatch(SynthState* state, int instrument)
{
    if (instrument < 0 || instrument >= PatchTableSize || !patchTable[instrument]) return false;
    decodePatch(state, patchTable[instrument], patchSizes[instrument]);
    return true;
}

PatchInfo inspectPatch(const uint8_t* bytes, const PatchFormat& format)
{
    SynthState state;
    const uint32_t used = decodePatch(&state, bytes, patchBytesAtMost(format), format);
    return PatchInfo{used, state.patch.sampleLength};
}
