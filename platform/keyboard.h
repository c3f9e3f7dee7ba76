// The keyboard: the terminal, or standard input without one, read key by key in the PC's codes for special keys.
#pragma once

#include <deque>

class CKeyboard {
 public:
  virtual ~CKeyboard() = default;
  virtual bool KeyWaiting() = 0;  // never blocks
  // Waits for a key and returns its code; a function or cursor key gives 0,
  // and the next call its PC scan code. At the end of input: 0.
  virtual int ReadKey() = 0;
  // True once no key can be waiting ever again (the input has ended, or
  // there is no terminal to type on), which a poll once per line may look at
  // first; ReadKey may still find keys where no terminal is.
  bool Exhausted() const { return exhausted; }

 protected:
  bool exhausted = false;
};

// The terminal (standard input when it is one, else the controlling
// terminal) in non-canonical mode without echo, restored at every exit.
// Without any terminal, standard input is read only when a key is waited
// for, each byte a key, and no key is ever waiting: a pipe of scene names
// read by a loop around Kalvane stays whole.
class CSystemKeyboard : public CKeyboard {
 public:
  bool KeyWaiting() override;
  int ReadKey() override;

 private:
  std::deque<int> pending;  // codes of a key already read
};

CKeyboard& Keyboard();
void SetKeyboard(CKeyboard* keyboard);  // nullptr: the system keyboard again
