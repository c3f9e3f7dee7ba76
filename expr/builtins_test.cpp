// Tests of the built-in functions: values, degree conversion, factorial, eval, random draws, getch, time and tones.
#include "expr/builtins.h"

#include <gtest/gtest.h>
#include <time.h>

#include <cfloat>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <deque>
#include <string>

#include "expr/evaluator.h"
#include "platform/keyboard.h"
#include "platform/speaker.h"
#include "testsupport/testsupport.h"

namespace {

// Works on its own copy because EvaluateExpression takes a mutable string and rewrites comparisons
// in it. A wrong status is recorded without stopping, so the caller still gets the value to
// compare.
double Value(const std::string& expression, ExprStatus expected = StatusOk) {
  std::string text = expression;
  double value = 0.0;
  EXPECT_EQ(EvaluateExpression(text, value), expected) << expression;
  return value;
}

TEST(BuiltinsTest, ValuesOfTheFunctions) {
  struct Known {
    const char* text;
    double value;
  };
  // The ldexp rows fix how the exponent is read: 2.9 is cut to 2, giving 4, and 65538 counts by
  // its low 16 bits, 65538 - 65536 = 2, giving 4 as well. A result too large for a double is
  // expected as DBL_MAX with its sign, not as infinity.
  const Known cases[] = {
      {"sin(30)", 0.5},        {"cos(60)", 0.5},         {"tan(45)", 1},           {"asin(1)", 90},
      {"acos(0)", 90},         {"atan(1)", 45},          {"atan2(1,1)", 45},       {"atan2(1,-1)", 135},
      {"atan2(-1,-1)", -135},  {"atan2(1,0)", 90},       {"cosh(0)", 1},           {"sinh(0)", 0},
      {"tanh(0)", 0},          {"exp(1)", M_E},          {"abs(-2.5)", 2.5},       {"abs(2)", 2},
      {"ceil(1.2)", 2},        {"ceil(-1.2)", -1},       {"floor(-1.2)", -2},      {"floor(1.8)", 1},
      {"fmod(7,3)", 1},        {"fmod(-7,3)", -1},       {"fmod(7,-3)", 1},        {"fmod(7,0)", 0},
      {"hypot(3,4)", 5},       {"ldexp(3,2)", 12},       {"ldexp(1,2.9)", 4},      {"ldexp(1,-1)", 0.5},
      {"ldexp(1,65538)", 4},   {"ldexp(1,5000)", DBL_MAX}, {"ldexp(-1,5000)", -DBL_MAX}, {"log(1)", 0},
      {"log(exp(2))", 2},      {"log10(1000)", 3},       {"max(2,2)", 2},          {"max(-1,-2)", -1},
      {"min(2,2)", 2},         {"min(-1,-2)", -2},       {"pow(2,10)", 1024},      {"pow(0,0)", 1},
      {"sign(0)", 1},          {"sign(-0.5)", -1},       {"sign(3)", 1},           {"sqrt(16)", 4},
      {"vect(3,4,0)", 5},      {"vect(1,2,2)", 3},       {"fact(5)", 120},         {"fact(0)", 1},
      {"fact(1)", 1},          {"fact(69)", 1.711224524281413e+98}, {"fact(3.0)", 6}, {"eval(1+1)", 1},
  };
  for (const Known& known : cases) {
    double value = Value(known.text);
    // The tolerance is relative above 1 and absolute below it. An expected 0 allows 1e-12, while
    // fact(69), near 1.7e98, allows about 1.7e86.
    EXPECT_NEAR(value, known.value, 1e-12 * std::max(1.0, std::fabs(known.value))) << known.text;
  }
}

// The conversions use their own decimal constants, not pi/180 and 180/pi.
TEST(BuiltinsTest, DegreeConversionUsesTheDecimalConstants) {
  struct Exact {
    const char* text;
    double value;
  };
  // Compared for exact equality, so each expected value must multiply in the same order as the
  // function does; a constant differing in its last digits would show.
  const Exact cases[] = {
      {"asin(1)", std::asin(1.0) * 57.2957795130823},  {"atan2(1,-1)", std::atan2(1.0, -1.0) * 57.2957795130823},
      {"sin(10)", std::sin(10 * 0.0174532925199433)},  {"cos(1)", std::cos(0.0174532925199433)},
      {"tan(10)", std::tan(10 * 0.0174532925199433)},  {"sinh(10)", std::sinh(10 * 0.0174532925199433)},
      {"cosh(10)", std::cosh(10 * 0.0174532925199433)}, {"tanh(10)", std::tanh(10 * 0.0174532925199433)},
  };
  for (const Exact& exact : cases) EXPECT_EQ(Value(exact.text), exact.value) << exact.text;
}

TEST(BuiltinsTest, EvalTellsWhetherItsArgumentIsAnExpression) {
  // Each 0 has its own cause: foo is a name without "(", foo(1) is an unknown function, *2 lacks a
  // left operand, and 1e5 lacks the sign the tokenizer demands after the e. The last row shows
  // that a failed eval leaves no status behind, since Value still expects StatusOk for the whole
  // sum.
  const struct {
    const char* text;
    double value;
  } cases[] = {
      {"eval(1+1)", 1}, {"eval(foo)", 0}, {"eval(foo(1))", 0}, {"eval(*2)", 0}, {"eval(1e5)", 0},
      {"eval(x)+eval(2)", 1},
  };
  for (const auto& known : cases) EXPECT_EQ(Value(known.text), known.value) << known.text;
}

TEST(BuiltinsTest, RandomSequenceAndSeeding) {
  // Must run before the seeding below, as it draws without a seed. Its first three numbers equal
  // those of seed 1.
  ChildResult unseeded = RunInChild([] {
    for (int i = 0; i < 5; ++i) printf("%d ", NextRandom());
  });
  EXPECT_EQ(unseeded.output, "41 18467 6334 26500 19169 ");

  struct Seeded {
    uint16_t seed;
    int draws[3];
  };
  const Seeded cases[] = {{1, {41, 18467, 6334}}, {12345, {7584, 19164, 25795}}, {0, {38, 7719, 21238}}};
  for (const Seeded& seeded : cases) {
    SeedRandom(seeded.seed);
    for (int draw : seeded.draws) EXPECT_EQ(NextRandom(), draw) << "seed " << seeded.seed;
  }

  SeedRandom(1);
  // Dividing by 32767 rather than 32768 makes the upper end reachable: a draw of 32767 gives
  // exactly 10, hence the inclusive bound below.
  EXPECT_EQ(Value("rand(10)"), 41 / 32767.0 * 10);
  for (int i = 0; i < 1000; ++i) {
    double value = Value("rand(10)");
    ASSERT_GE(value, 0.0);
    ASSERT_LE(value, 10.0);
  }
}

// Keys already waiting when getch() starts, then those pressed later.
class CLaterKeyboard : public CKeyboard {
 public:
  // Reports only the first queue. If it counted the later keys too, a loop discarding keys while
  // one is waiting would also swallow the key the test wants returned.
  bool KeyWaiting() override { return !waiting.empty(); }
  int ReadKey() override {
    std::deque<int>& from = waiting.empty() ? later : waiting;
    // The end of input reads as 0, the same number that begins a two-code key.
    if (from.empty()) return 0;
    int key = from.front();
    from.pop_front();
    return key;
  }
  std::deque<int> waiting;
  std::deque<int> later;
};

TEST(BuiltinsTest, GetchDiscardsWaitingKeysAndJoinsTwoCodes) {
  struct Keys {
    std::deque<int> waiting;
    std::deque<int> later;
    double value;
  };
  // A leading 0 adds 256 to the code after it: 0, 59 gives 256 + 59 = 315. In the row with 0, 59,
  // 'a' waiting, all three codes must go before 27 is read.
  const Keys cases[] = {
      {{'x'}, {'y'}, 'y'},         {{}, {0, 59}, 315},  {{}, {0, 72}, 328},
      {{0, 59, 'a'}, {27}, 27},    {{}, {}, 0},         {{'x'}, {}, 0},
      {{}, {0}, 0},  // a 0 at the end of input has no second code
  };
  for (const Keys& keys : cases) {
    CLaterKeyboard keyboard;
    keyboard.waiting = keys.waiting;
    keyboard.later = keys.later;
    SetKeyboard(&keyboard);
    EXPECT_EQ(Value("getch()"), keys.value);
    // The keyboard lives only for this round of the loop, so its pointer is withdrawn before it is
    // destroyed.
    SetKeyboard(nullptr);
  }
}

// The clock may tick during the evaluation, so the value is bracketed between two readings instead
// of compared with one.
TEST(BuiltinsTest, TimeIsTheCalendarSeconds) {
  double before = static_cast<double>(time(nullptr));
  double value = Value("time()");
  EXPECT_GE(value, before);
  EXPECT_LE(value, static_cast<double>(time(nullptr)));
}

// Without an audio device a tone is silence of its length; the arguments
// count by their low 16 bits.
TEST(BuiltinsTest, TonesLastTheirDuration) {
  TempDir dir;
  WriteFile(dir.File("asound.conf"), "pcm.!default { type hw card 99 }\n");
  struct Tone {
    const char* text;
    int milliseconds;
  };
  // 65556 hundredths wrap to 65556 - 65536 = 20, or 200 ms. Frequency 0 still takes its full time,
  // and a negative duration takes none.
  const Tone cases[] = {
      {"beep()", 150},          {"tone(1000,30)", 300},     {"tone(0,20)", 200},
      {"tone(1000,65556)", 200}, {"tone(1000,0)", 0},       {"tone(1000,-5)", 0},
  };
  for (const Tone& tone : cases) {
    ChildResult result = RunInChild([&] {
      // Set before the evaluation, so that the sound library finds this configuration when a tone
      // first opens the device.
      setenv("ALSA_CONFIG_PATH", dir.File("asound.conf").c_str(), 1);
      auto start = std::chrono::steady_clock::now();
      std::string text = tone.text;
      double value = 0.0;
      ExprStatus status = EvaluateExpression(text, value);
      auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
      printf("%d %g %ld", status, value, static_cast<long>(elapsed.count()));
    });
    int status = -9;
    double value = 0.0;
    long elapsed = -1;
    ASSERT_EQ(sscanf(result.output.c_str(), "%d %lf %ld", &status, &value, &elapsed), 3) << result.output;
    EXPECT_EQ(status, 0) << tone.text;
    EXPECT_EQ(value, 1.0) << tone.text;
    EXPECT_GE(elapsed, tone.milliseconds) << tone.text;
    // For the rows of 0 ms this is the bound that matters: -5 taken as unsigned would be 65531
    // hundredths, some 655 seconds.
    EXPECT_LT(elapsed, tone.milliseconds + 400) << tone.text;
  }
}

// A muted speaker (the fuzz targets) neither sounds nor waits, but the tone still marks its start.
TEST(BuiltinsTest, MutedTonesReturnAtOnce) {
  speakerMuted = true;
  auto start = std::chrono::steady_clock::now();
  // Unmuted, these would last 1000 ms and 150 ms, far over the limit of 100 ms. Each tone returns
  // 1, so the sum is 2.
  EXPECT_EQ(Value("tone(1000,100)+beep()"), 2.0);
  speakerMuted = false;
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100));
  EXPECT_LT(ElapsedTicks(1000), 2000);
}

TEST(BuiltinsTest, ElapsedTicksCountFromTheToneStart) {
  PlayTone(1000, 0);  // sets the start mark and returns at once
  int32_t first = ElapsedTicks(1000);
  EXPECT_GE(first, 0);
  EXPECT_LT(first, 2000);
  timespec pause{0, 200 * 1000000L};
  nanosleep(&pause, nullptr);
  // Subtracting the first reading removes the time between the mark and that reading. The lower
  // bound lies 5 ticks under the 200 ms pause, which leaves room for rounding in both readings.
  int32_t milliseconds = ElapsedTicks(1000) - first;
  EXPECT_GE(milliseconds, 195);
  EXPECT_LT(milliseconds, 400);
}

}  // namespace
