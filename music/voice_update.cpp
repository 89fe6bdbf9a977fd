// updateVoice: a channel's requests carried out on its voice slot, with the
// partner slot taking over a retriggered note so the old one can fade out.
#include "music/music_local.h"

#include <cmath>

using namespace music;

int64_t music::linearFrequency(int period, int pitchOffset)
{
    // Double precision.
    return int64_t(FrequencyC4 * std::pow(2.0, double(PeriodC4 - period + pitchOffset) / double(PeriodsPerOctave)));
}

namespace {

// The last pitch each channel asked for and the step it gave: every row asks
// again for the pitch that is already playing, and pow is slow.
struct StepMemo {
    int pitch;        // pitchOffset - period
    int sampleRate;   // 0: nothing asked yet
    uint64_t step;
};
StepMemo stepMemos[MaxChannels];

uint64_t pitchStep(int channelIndex, int period, int pitchOffset)
{
    const int rate = output.sampleRate > 0 ? output.sampleRate : 44100;
    StepMemo& memo = stepMemos[channelIndex];
    if (memo.sampleRate == rate && memo.pitch == pitchOffset - period) return memo.step;
    int64_t f = linearFrequency(period, pitchOffset);
    if (f < 100) f = 100;
    const uint64_t whole = uint64_t(f / rate);
    const uint64_t fraction = (uint64_t(f % rate) << 32) / uint64_t(rate);
    memo = StepMemo{pitchOffset - period, rate, (whole << 32) | fraction};
    return memo.step;
}

}  // namespace

static void retrigger(Channel& channel, const Sample* sample)
{
    Voice* voice = channel.voice;
    if (voice->sample) {
        // The sounding note moves to the partner slot and fades out there over the ramp.
        const int partner = voice->index < 32 ? voice->index + 32 : voice->index - 32;
        Voice* next = &voices[partner];
        *next = *voice;
        next->index = partner;
        voice->volume = 0;
        voice->leftVolume = 0;
        voice->rightVolume = 0;
        channel.voice = next;
        voice = next;
    }
    voice->sample = sample;
    voice->position = 0;
    voice->direction = Forward;
    voice->leftLevel = 0;
    voice->rightLevel = 0;
    voice->rampFramesLeft = 0;   // the next mix starts a fade-in from level 0
}

void music::updateVoice(const Song* song, int channelIndex, const Sample* sample)
{
    Channel& channel = channels[channelIndex];
    ChannelUpdates& updates = channel.updates;
    if (channel.period + channel.pitchOffset == 0) updates.frequency = false;

    if (updates.trigger) retrigger(channel, sample);
    Voice* voice = channel.voice;

    if (updates.volume) {
        // Each partial product rounded to single precision, left to right.
        float product = float(channel.volume);
        product *= float(channel.keyOffGain);
        product *= float(channel.fade);
        product *= float(song->globalVolume);
        product *= 255.0f;
        product /= 34359738368.0f;   // 2^35
        const int vol = int(product);
        voice->volume = vol;
        voice->leftVolume = vol * voice->pan / 255;
        voice->rightVolume = vol * (255 - voice->pan) / 255;
    }

    if (updates.pan) {
        // 255 is all left, 0 all right: the reverse of the tracker convention; the song's pans are set for it.
        const int p = channel.pan < 0 ? 0 : channel.pan > 255 ? 255 : channel.pan;
        voice->pan = p;
        voice->leftVolume = voice->volume * p / 255;
        voice->rightVolume = (255 - p) * voice->volume / 255;
    }

    if (updates.frequency) voice->step = pitchStep(channelIndex, channel.period, channel.pitchOffset);
}
