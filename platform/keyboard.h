// The keyboard: standard input read key by key, without echo, with the PC's two-code form for special keys.
#pragma once

#include <deque>

class CKeyboard {
 public:
  virtual ~CKeyboard() = default;
  virtual bool KeyWaiting() = 0;  // never blocks
  // Waits for a key and returns its code; a function or cursor key gives 0,
  // and the next call its PC scan code. At the end of input: 0.
  virtual int ReadKey() = 0;
  // True once no key can be waiting ever again, which a poll once per line
  // may look at first.
  bool Exhausted() const { return exhausted; }

 protected:
  bool exhausted = false;
};

// Standard input: a terminal in non-canonical mode without echo (restored at
// every exit), or a pipe or file where each byte is a key.
class CStdinKeyboard : public CKeyboard {
 public:
  bool KeyWaiting() override;
  int ReadKey() override;

 private:
  std::deque<int> pending;  // codes of a key already read
};

CKeyboard& Keyboard();
void SetKeyboard(CKeyboard* keyboard);  // nullptr: standard input again
