// The keyboard: the terminal, or standard input without one, read key by key in the PC's codes for special keys.
#include "platform/keyboard.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/terminal.h"

namespace {

constexpr int Escape = 27;

// How long a terminal may take between the bytes of one escape sequence; a
// lone ESC is told from the start of a sequence by this pause.
constexpr int SequenceTimeoutMs = 100;

// The longest sequence taken apart; longer ones are dropped.
constexpr int MaxSequenceLength = 16;

bool endOfInput = false;

// Where keys come from: the terminal, or standard input when there is no
// terminal at all. Only a terminal is polled: bytes of a pipe or file are
// read only when a key is asked for.
int KeySource() {
  int terminal = TerminalDescriptor();
  return terminal >= 0 ? terminal : STDIN_FILENO;
}

// One byte of the key source, waiting at most timeoutMs (-1: for ever);
// -1 when none came in time or the input has ended.
int ReadByte(int timeoutMs) {
  if (endOfInput) return -1;
  pollfd request{KeySource(), POLLIN, 0};
  for (;;) {
    int ready = poll(&request, 1, timeoutMs);
    if (ready < 0 && errno == EINTR) continue;
    if (ready == 0) return -1;
    if (ready < 0 || (request.revents & POLLNVAL) != 0) break;
    unsigned char byte = 0;
    ssize_t count = read(KeySource(), &byte, 1);
    if (count < 0 && errno == EINTR) continue;
    if (count == 1) return byte;
    break;
  }
  endOfInput = true;
  return -1;
}

// Whether a byte of the terminal can be read at once; true too when the
// poll fails, so that the read finds out why.
bool ByteWaiting() {
  pollfd request{TerminalDescriptor(), POLLIN, 0};
  int ready = 0;
  do {
    ready = poll(&request, 1, 0);
  } while (ready < 0 && errno == EINTR);
  return ready != 0;
}

struct SpecialKey {
  const char* sequence;  // what follows the ESC
  int scanCode;
};

// The sequences of the common terminals (xterm, the Linux console, VT220)
// for the function and cursor keys, with the PC scan codes of those keys.
constexpr SpecialKey SpecialKeys[] = {
    {"OP", 59},    {"OQ", 60},    {"OR", 61},    {"OS", 62},    {"[11~", 59},  {"[12~", 60},  {"[13~", 61},
    {"[14~", 62},  {"[15~", 63},  {"[17~", 64},  {"[18~", 65},  {"[19~", 66},  {"[20~", 67},  {"[21~", 68},
    {"[23~", 133}, {"[24~", 134}, {"[[A", 59},   {"[[B", 60},   {"[[C", 61},   {"[[D", 62},   {"[[E", 63},
    {"[A", 72},    {"[B", 80},    {"[C", 77},    {"[D", 75},    {"[H", 71},    {"[F", 79},    {"OA", 72},
    {"OB", 80},    {"OC", 77},    {"OD", 75},    {"OH", 71},    {"OF", 79},    {"[1~", 71},   {"[7~", 71},
    {"[4~", 79},   {"[8~", 79},   {"[5~", 73},   {"[6~", 81},   {"[2~", 82},   {"[3~", 83},   {"[P", 59},
    {"[Q", 60},    {"[R", 61},    {"[S", 62},
};

// The scan code of a complete sequence, modifiers ("[1;5A", "[15;2~") left
// out: the key itself counts. 0 for an unknown sequence.
int ScanCode(const char* sequence, int length) {
  char plain[MaxSequenceLength + 1];
  int kept = 0;
  for (int i = 0; i < length; ++i) {
    if (sequence[i] == ';') {
      while (i + 1 < length && sequence[i + 1] >= '0' && sequence[i + 1] <= '9') ++i;
      continue;
    }
    plain[kept++] = sequence[i];
  }
  plain[kept] = '\0';
  // "[1A" is what "[1;5A" leaves: the 1 stands for no parameter.
  if (kept == 3 && plain[0] == '[' && plain[1] == '1' && plain[2] >= 'A' && plain[2] <= 'Z') {
    plain[1] = plain[2];
    plain[2] = '\0';
  }
  for (const SpecialKey& key : SpecialKeys) {
    if (std::strcmp(key.sequence, plain) == 0) return key.scanCode;
  }
  return 0;
}

// After an ESC from a terminal: reads the rest of a sequence and queues the
// key it stands for. A lone ESC, or ESC before a byte that starts no
// sequence, gives the bytes themselves; a sequence cut short gives its bytes
// as they came; an unknown complete sequence gives nothing.
void ReadEscape(std::deque<int>& pending) {
  char sequence[MaxSequenceLength];
  int length = 0;
  int byte = ReadByte(SequenceTimeoutMs);
  if (byte != '[' && byte != 'O') {
    pending.push_back(Escape);
    if (byte >= 0) pending.push_back(byte);
    return;
  }
  sequence[length++] = static_cast<char>(byte);
  for (;;) {
    byte = ReadByte(SequenceTimeoutMs);
    if (byte < 0) break;
    sequence[length++] = static_cast<char>(byte);
    bool linuxFunctionKey = length == 3 && sequence[1] == '[';  // "[[A" to "[[E"
    bool final = sequence[0] == 'O' ? length == 2 : (byte >= 0x40 && byte <= 0x7e && !(length == 2 && byte == '['));
    if (final || linuxFunctionKey) {
      int scanCode = ScanCode(sequence, length);
      if (scanCode != 0) {
        pending.push_back(0);
        pending.push_back(scanCode);
      }
      return;
    }
    if (length == MaxSequenceLength) return;
  }
  pending.push_back(Escape);
  for (int i = 0; i < length; ++i) pending.push_back(static_cast<unsigned char>(sequence[i]));
}

// Reads the key source until a key is queued or, without waiting, none is
// there. A job in the background reads no keys, and without a terminal
// nothing is read unless a key is waited for.
void Fetch(std::deque<int>& pending, bool wait) {
  if (!pending.empty() || endOfInput) return;
  const bool terminal = TerminalDescriptor() >= 0;
  if (!terminal && !wait) return;
  // Most polls find no key: a terminal already raw is first asked only
  // whether a byte waits, which leaves it alone even for a job in the
  // background, and the rest is done when one does.
  if (terminal && !wait && TerminalIsRaw() && !ByteWaiting()) return;
  if (terminal && TerminalInBackground()) return;
  if (terminal) TerminalEnterRaw();
  while (pending.empty()) {
    int byte = ReadByte(wait ? -1 : 0);
    if (byte < 0) return;
    if (terminal && byte == Escape) {
      ReadEscape(pending);
    } else {
      pending.push_back(byte);
    }
  }
}

CSystemKeyboard systemKeyboard;
CKeyboard* current = &systemKeyboard;

}  // namespace

bool CSystemKeyboard::KeyWaiting() {
  Fetch(pending, false);
  // Without a terminal no key is ever waiting: the poll of each line may stop asking.
  exhausted = (endOfInput || TerminalDescriptor() < 0) && pending.empty();
  return !pending.empty();
}

int CSystemKeyboard::ReadKey() {
  Fetch(pending, true);
  int key = 0;
  if (!pending.empty()) {
    key = pending.front();
    pending.pop_front();
  }
  exhausted = endOfInput && pending.empty();
  return key;
}

CKeyboard& Keyboard() { return *current; }

void SetKeyboard(CKeyboard* keyboard) { current = keyboard != nullptr ? keyboard : &systemKeyboard; }
