// A keyboard for tests: the keys queued in it, then the end of input.
#pragma once

#include <deque>

#include "platform/keyboard.h"

class CQueuedKeyboard : public CKeyboard {
 public:
  bool KeyWaiting() override { return !keys.empty(); }
  int ReadKey() override {
    if (keys.empty()) return 0;
    int key = keys.front();
    keys.pop_front();
    return key;
  }
  std::deque<int> keys;
};
