// The tone output: a square wave of the PC speaker's pitch through the default audio device, or silence.
#include "platform/speaker.h"

#include <time.h>

#include <algorithm>
#include <cerrno>
#include <cmath>

#ifdef KALVANE_HAVE_ALSA
#include <alsa/asoundlib.h>
#endif

bool speakerMuted = false;

double SpeakerPitch(int16_t frequency) {
  if (frequency == 0) return 0.0;
  int32_t divisor = TimerInputFrequency / frequency;
  int32_t low = static_cast<uint8_t>(divisor % 256);
  int32_t high = static_cast<uint8_t>(divisor / 256);
  int32_t loaded = high * 256 + low;
  if (loaded == 0) loaded = 65536;  // the timer counts 0 as 65536
  return static_cast<double>(TimerInputFrequency) / loaded;
}

#ifdef KALVANE_HAVE_ALSA

// The library's own messages would go to the console; a missing device only
// makes the tone silent.
static void IgnoreAlsaMessage(const char*, int, const char*, int, const char*, ...) {}

static void WaitUntil(const timespec& start, int32_t milliseconds) {
  timespec end = start;
  end.tv_sec += milliseconds / 1000;
  end.tv_nsec += (milliseconds % 1000) * 1000000L;
  if (end.tv_nsec >= 1000000000L) {
    end.tv_sec += 1;
    end.tv_nsec -= 1000000000L;
  }
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &end, nullptr) == EINTR) {
  }
}

bool SpeakerPlay(double hertz, int32_t milliseconds) {
  timespec start{};
  clock_gettime(CLOCK_MONOTONIC, &start);
  snd_lib_error_set_handler(IgnoreAlsaMessage);
  snd_pcm_t* pcm = nullptr;
  // Opened without blocking, so that a busy device is no device.
  if (snd_pcm_open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0) return false;
  if (snd_pcm_nonblock(pcm, 0) < 0 ||
      snd_pcm_set_params(pcm, SND_PCM_FORMAT_S16, SND_PCM_ACCESS_RW_INTERLEAVED, 1, SpeakerSampleRate, 1, 100000) <
          0) {
    snd_pcm_close(pcm);
    return false;
  }
  constexpr int16_t Amplitude = 8000;
  int16_t block[1024];
  uint64_t total = static_cast<uint64_t>(SpeakerSampleRate) * static_cast<uint64_t>(milliseconds) / 1000;
  double cyclesPerSample = hertz / SpeakerSampleRate;
  for (uint64_t done = 0; done < total;) {
    size_t count = static_cast<size_t>(std::min<uint64_t>(total - done, sizeof block / sizeof block[0]));
    for (size_t i = 0; i < count; ++i) {
      double phase = std::fmod(static_cast<double>(done + i) * cyclesPerSample, 1.0);
      block[i] = phase < 0.5 ? Amplitude : static_cast<int16_t>(-Amplitude);
    }
    snd_pcm_sframes_t written = snd_pcm_writei(pcm, block, count);
    if (written < 0) {
      if (snd_pcm_recover(pcm, static_cast<int>(written), 1) < 0) break;
      continue;
    }
    done += static_cast<uint64_t>(written);
  }
  snd_pcm_drain(pcm);
  snd_pcm_close(pcm);
  // Some devices take the samples faster than they play them.
  WaitUntil(start, milliseconds);
  return true;
}

bool SpeakerHasAudio() { return true; }

#else

bool SpeakerPlay(double, int32_t) { return false; }

bool SpeakerHasAudio() { return false; }

#endif
