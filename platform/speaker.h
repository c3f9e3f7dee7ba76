// The tone output: a square wave of the PC speaker's pitch through the default audio device, or silence.
#pragma once

#include <cstdint>

// The dividend of the speaker's timer divisor, in Hz.
inline constexpr int32_t TimerInputFrequency = 1190000;
// The samples sent to the audio device: 16-bit signed, one channel.
inline constexpr unsigned SpeakerSampleRate = 48000;

// The pitch in Hz of the timer loaded with the divisor 1190000 / frequency:
// the low byte of divisor % 256, then the low byte of divisor / 256, so that
// a divisor beyond 16 bits (below 19 Hz) gives another pitch. 0 for a
// frequency of 0, which has no divisor.
double SpeakerPitch(int16_t frequency);

// Sounds a square wave of hertz for milliseconds through the default audio
// device and returns after that time; false, at once, when no device opens.
bool SpeakerPlay(double hertz, int32_t milliseconds);

// When set, tones neither sound nor wait (the fuzz targets set it).
extern bool speakerMuted;

// Whether the program was built with audio output.
bool SpeakerHasAudio();
