// The table of the 32 built-in functions, the factorial, the random generator and the tone.
#include "expr/builtins.h"

#include <cfloat>
#include <cmath>
#include <ctime>

#include "expr/checkedmath.h"
#include "expr/evaluator.h"
#include "expr/integers.h"
#include "expr/matherror.h"
#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/speaker.h"

// Supplies the expression evaluator's built-in functions as a table of names, argument counts and
// small wrappers that read their arguments from an array. Angles are degrees on the outside: the
// wrappers convert them to or from radians around the library or checked call. Two values outlive
// a call: randomState, which SeedRandom restarts and NextRandom advances, and toneStartMark, which
// PlayTone sets and ElapsedTicks counts from.
static uint32_t randomState = 1;
static int32_t toneStartMark = 0;

// Standard input may be an endless stream; a keyboard buffer never holds
// more than a few keys, so getch() stops discarding after this many.
static constexpr int MaxDiscardedKeys = 4096;

double Factorial(double x) {
  double f = std::floor(x);
  // Fractions fail the last test, and so does NaN, which passes the first two because its
  // comparisons are false.
  if (f > FactorialLimit || f < 0.0 || x - f != 0.0) {
    double result = RaiseMathError(MathDomain, "'!' fact", x);
    // Set after RaiseMathError, so this status is the one that stands.
    exprStatus = StatusFactorialDomain;
    return result;
  }
  double result = 1.0;
  // Starting at 2 leaves 0 and 1 with the result 1; 4 gives 2 * 3 * 4 = 24.
  for (double k = 2.0; k <= f; k += 1.0) result *= k;
  return result;
}

void SeedRandom(uint16_t seed) { randomState = seed; }

int NextRandom() {
  // Unsigned arithmetic wraps modulo 2^32, which the generator relies on. Seed 1 leads to state
  // 2745024, whose bits 16 to 30 give 41; results range from 0 to 32767.
  randomState = randomState * 214013u + 2531011u;
  return static_cast<int>((randomState >> 16) & 32767u);
}

int32_t ElapsedTicks(int16_t unitsPerSecond) {
  int32_t seconds = 0;
  int32_t milliseconds = 0;
  ClockNow(seconds, milliseconds);
  // 32-bit arithmetic that wraps instead of overflowing.
  uint32_t whole = (static_cast<uint32_t>(seconds) - static_cast<uint32_t>(toneStartMark)) *
                   static_cast<uint32_t>(static_cast<int32_t>(unitsPerSecond));
  // At 100 units a second, a clock 2 seconds and 345 milliseconds past the mark gives 200 + 34 =
  // 234.
  return static_cast<int32_t>(whole + static_cast<uint32_t>(milliseconds * unitsPerSecond / 1000));
}

static int32_t TicksSince(int32_t start) {
  return static_cast<int32_t>(static_cast<uint32_t>(ElapsedTicks(100)) - static_cast<uint32_t>(start));
}

// Without a pitch (frequency 0) or an audio device the tone is silence of
// the same length. A duration of 0 or less sounds nothing.
void PlayTone(int16_t frequency, int16_t duration) {
  int32_t seconds = 0;
  int32_t milliseconds = 0;
  ClockNow(seconds, milliseconds);
  // The mark moves even when the tone is muted or has no length, so ElapsedTicks counts from the
  // latest call in every case.
  toneStartMark = seconds;
  if (duration <= 0 || speakerMuted) return;
  double pitch = SpeakerPitch(frequency);
  // Durations are hundredths of a second, so 15 becomes 150 milliseconds. If the device does not
  // play, control falls through to the silent wait.
  if (pitch > 0.0 && SpeakerPlay(pitch, duration * 10)) return;
  int32_t start = ElapsedTicks(100);
  // A clock set back while waiting ends the wait instead of prolonging it.
  for (int32_t elapsed = 0; elapsed >= 0 && elapsed < duration; elapsed = TicksSince(start)) {
    // The remainder is worked out anew each round, so a sleep cut short by a signal is resumed:
    // 150 units left make 1500 milliseconds, split into 1 second and 500000000 nanoseconds.
    int32_t remaining = (duration - elapsed) * 10;
    timespec pause{remaining / 1000, (remaining % 1000) * 1000000L};
    nanosleep(&pause, nullptr);
  }
}

static double Acos(const double* a) { return CheckedAcos(a[0]) * RadToDeg; }
static double Asin(const double* a) { return CheckedAsin(a[0]) * RadToDeg; }
static double Atan(const double* a) { return std::atan(a[0]) * RadToDeg; }
static double Atan2(const double* a) { return CheckedAtan2(a[0], a[1]) * RadToDeg; }
static double Beep(const double*) {
  PlayTone(400, 15);
  return 1.0;
}
static double Ceil(const double* a) { return std::ceil(a[0]); }
static double Cos(const double* a) { return CheckedCos(a[0] * DegToRad); }
static double Cosh(const double* a) { return CheckedCosh(a[0] * DegToRad); }
static double Eval(const double*) {
  // The argument's value is ignored; only the status counts. Clearing it afterwards keeps an error
  // reported here from affecting what is evaluated later.
  double valid = exprStatus == StatusOk ? 1.0 : 0.0;
  exprStatus = StatusOk;
  return valid;
}
static double Exp(const double* a) { return CheckedExp(a[0]); }
static double Abs(const double* a) { return std::fabs(a[0]); }
static double Fact(const double* a) { return Factorial(a[0]); }
// A zero divisor gives 0 instead of the NaN that std::fmod would return.
static double Fmod(const double* a) { return a[1] == 0.0 ? 0.0 : std::fmod(a[0], a[1]); }
static double Floor(const double* a) { return std::floor(a[0]); }
static double Getch(const double*) {
  CKeyboard& keyboard = Keyboard();
  // Keys typed ahead are dropped, so the key returned is one read after this point.
  for (int discarded = 0; discarded < MaxDiscardedKeys && keyboard.KeyWaiting(); ++discarded) keyboard.ReadKey();
  int key = keyboard.ReadKey();
  if (key != 0) return key;
  // A two-code key; at the end of input there is no second code.
  int second = keyboard.ReadKey();
  // Adding 256 keeps two-code keys apart from plain ones: 0 followed by 59 gives 315.
  return second != 0 ? second + 256 : 0;
}
static double Hypot(const double* a) { return CheckedHypot(a[0], a[1]); }
static double Ldexp(const double* a) {
  double result = std::ldexp(a[0], TruncateToInt16(a[1]));
  // A finite argument that overflows is held at the largest double with its sign kept, while an
  // infinite argument passes through unchanged.
  if (std::isinf(result) && std::isfinite(a[0])) return std::copysign(DBL_MAX, a[0]);
  return result;
}
static double Log(const double* a) { return CheckedLog(a[0]); }
static double Log10(const double* a) { return CheckedLog10(a[0]); }
static double Max(const double* a) { return a[0] > a[1] ? a[0] : a[1]; }
static double Min(const double* a) { return a[0] < a[1] ? a[0] : a[1]; }
static double Pow(const double* a) { return CheckedPow(a[0], a[1]); }
// Both ends are reachable: a draw of 0 gives 0 and a draw of 32767 gives the argument itself.
static double Rand(const double* a) { return NextRandom() / 32767.0 * a[0]; }
// Zero counts as positive and gives 1.
static double Sign(const double* a) { return a[0] < 0.0 ? -1.0 : 1.0; }
static double Sin(const double* a) { return CheckedSin(a[0] * DegToRad); }
static double Sinh(const double* a) { return CheckedSinh(a[0] * DegToRad); }
static double Sqrt(const double* a) { return CheckedSqrt(a[0]); }
static double Tan(const double* a) { return CheckedTan(a[0] * DegToRad); }
static double Tanh(const double* a) { return std::tanh(a[0] * DegToRad); }
static double Time(const double*) { return CalendarSeconds(); }
static double Tone(const double* a) {
  // Fractions are cut off, so a pitch of 440.9 is played as 440.
  PlayTone(TruncateToInt16(a[0]), TruncateToInt16(a[1]));
  return 1.0;
}
static double Vect(const double* a) { return CheckedSqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]); }

// The count must cover every index the wrapper reads, as 2 does for Atan2 with a[0] and a[1]. The
// entry with a null name marks the end and has to stay last.
const BuiltinFunction BuiltinFunctions[] = {
    {"acos", 1, Acos},   {"asin", 1, Asin},   {"atan", 1, Atan},   {"atan2", 2, Atan2}, {"beep", 0, Beep},
    {"ceil", 1, Ceil},   {"cos", 1, Cos},     {"cosh", 1, Cosh},   {"eval", 1, Eval},   {"exp", 1, Exp},
    {"abs", 1, Abs},     {"fact", 1, Fact},   {"fmod", 2, Fmod},   {"floor", 1, Floor}, {"getch", 0, Getch},
    {"hypot", 2, Hypot}, {"ldexp", 2, Ldexp}, {"log", 1, Log},     {"log10", 1, Log10}, {"max", 2, Max},
    {"min", 2, Min},     {"pow", 2, Pow},     {"rand", 1, Rand},   {"sign", 1, Sign},   {"sin", 1, Sin},
    {"sinh", 1, Sinh},   {"sqrt", 1, Sqrt},   {"tan", 1, Tan},     {"tanh", 1, Tanh},   {"time", 0, Time},
    {"tone", 2, Tone},   {"vect", 3, Vect},   {nullptr, 0, nullptr},
};
