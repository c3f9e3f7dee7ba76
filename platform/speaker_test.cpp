// Tests of the tone output: the timer's pitch, a square wave through an ALSA file device, and silence without a device.
#include "platform/speaker.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "testsupport/testsupport.h"

namespace {

TEST(SpeakerTest, PitchOfTheTimerDivisor) {
  struct Pitch {
    int16_t frequency;
    double hertz;
  };
  // Frequency 18 gives the divisor 66111: low byte 63, and 66111 / 256 = 258 keeps 2, so 2 * 256 +
  // 63 = 575 is loaded. For -1000 the divisor -1190 leaves the bytes 90 and 252, which make 64602.
  const Pitch cases[] = {
      {1000, 1000.0},           {400, 400.0},             {19, 1190000.0 / 62631},  {32767, 1190000.0 / 36},
      {0, 0.0},
      // A divisor beyond 16 bits keeps its low byte and the low byte of divisor / 256.
      {18, 1190000.0 / 575},    {1, 1190000.0 / 10352},   {-1000, 1190000.0 / 64602},
  };
  for (const Pitch& pitch : cases) EXPECT_DOUBLE_EQ(SpeakerPitch(pitch.frequency), pitch.hertz) << pitch.frequency;
}

// Plays in a child whose ALSA configuration is the given text; returns
// what SpeakerPlay said and how long it took, in milliseconds.
std::pair<bool, long> PlayWithConfiguration(const TempDir& dir, const std::string& configuration, double hertz,
                                            int32_t milliseconds) {
  WriteFile(dir.File("asound.conf"), configuration);
  // The environment change stays in the child, so each call starts with its own ALSA
  // configuration.
  ChildResult result = RunInChild([&] {
    setenv("ALSA_CONFIG_PATH", dir.File("asound.conf").c_str(), 1);
    auto start = std::chrono::steady_clock::now();
    bool played = SpeakerPlay(hertz, milliseconds);
    auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    // The child's standard output carries both results back to the test.
    printf("%d %ld", played ? 1 : 0, static_cast<long>(elapsed.count()));
  });
  // If the child printed nothing usable, these values make the result false and -1 after the
  // failed expectation.
  int played = -1;
  long elapsed = -1;
  EXPECT_EQ(sscanf(result.output.c_str(), "%d %ld", &played, &elapsed), 2) << result.output;
  return {played == 1, elapsed};
}

TEST(SpeakerTest, SquareWaveThroughAFileDevice) {
  // Without ALSA, SpeakerPlay returns false for every tone and no file would be written.
  if (!SpeakerHasAudio()) GTEST_SKIP() << "built without ALSA";
  struct Tone {
    double hertz;
    int32_t milliseconds;
  };
  const Tone tones[] = {{1000.0, 300}, {400.0, 150}, {SpeakerPitch(18), 200}};
  for (const Tone& tone : tones) {
    TempDir dir;
    std::string raw = dir.File("tone.raw");
    // The file device writes the raw samples to tone.raw and passes them on to a null device,
    // which takes them without playing them in real time.
    auto [played, elapsed] = PlayWithConfiguration(
        dir, "pcm.!default {\n type file\n slave.pcm { type null }\n file \"" + raw + "\"\n format \"raw\"\n}\n",
        tone.hertz, tone.milliseconds);
    EXPECT_TRUE(played) << tone.hertz;
    // As the null device does not hold the writer back, this lower bound rests on SpeakerPlay's
    // own wait until the tone's end.
    EXPECT_GE(elapsed, tone.milliseconds) << tone.hertz;
    EXPECT_LT(elapsed, tone.milliseconds + 500) << tone.hertz;

    std::string bytes = ReadFile(raw);
    size_t count = bytes.size() / sizeof(int16_t);
    // For 300 ms this is 48000 * 300 / 1000 = 14400 samples.
    EXPECT_EQ(count, SpeakerSampleRate * static_cast<unsigned>(tone.milliseconds) / 1000) << tone.hertz;
    int crossings = 0;
    int16_t previous = 0;
    for (size_t i = 0; i < count; ++i) {
      int16_t sample = 0;
      std::memcpy(&sample, bytes.data() + i * sizeof sample, sizeof sample);
      // The first sample has no predecessor, so it cannot count as a change of sign.
      if (i > 0 && (sample < 0) != (previous < 0)) ++crossings;
      previous = sample;
    }
    double seconds = static_cast<double>(count) / SpeakerSampleRate;
    // Each cycle has two sign changes. 1000 Hz over 0.3 s gives about 599, as the start is not
    // counted, hence some 998 Hz; the tolerance of 1% plus one cycle over the duration covers
    // that.
    EXPECT_NEAR(crossings / 2.0 / seconds, tone.hertz, tone.hertz * 0.01 + 1.0 / seconds) << tone.hertz;
  }
}

TEST(SpeakerTest, NoDeviceGivesFalseAtOnce) {
  TempDir dir;
  auto [played, elapsed] = PlayWithConfiguration(dir, "pcm.!default { type hw card 99 }\n", 1000.0, 500);
  EXPECT_FALSE(played);
  // Half of the 500 ms asked for, so a failed call that still waited out the tone would be
  // noticed.
  EXPECT_LT(elapsed, 250);
}

}  // namespace
