// The control state of conditionals and loops, shared by every source file of a run.
#pragma once

#include <cstdint>
#include <list>

inline constexpr int16_t FrameNone = 0;
inline constexpr int16_t FrameIf = 1;
inline constexpr int16_t FrameElse = 2;
inline constexpr int16_t FrameRepeat = 3;

class ControlFrame {
 public:
  virtual ~ControlFrame() = default;
  bool IsSkipping() const {
    return (kind == FrameIf && conditionFalse) || (kind == FrameElse && !conditionFalse);
  }

  int16_t kind = FrameNone;
  uint8_t conditionFalse = 0;
  int32_t repeatPosition = -1;
  int32_t repeatLine = -1;
  // Where the #if or #repeat of this frame stands, for the message of a file
  // that ends before its #endif or #until.
  const char* openedIn = nullptr;
  int32_t openedLine = 0;
};

class CLanguageStack {
 public:
  virtual ~CLanguageStack() = default;
  void Push();
  void Pop();             // "System Error, Stack language is empty !" when nothing is saved
  // "End of file : #until not found" inside a #repeat, and "End of file :
  // #endif not found" inside an #if or #else, each naming where it opened.
  void CheckEndOfFile();
  void CheckEndOfScene();
  bool Skipping() const { return current.IsSkipping() || skipDepth != 0; }
  bool Empty() const { return saved.empty(); }
  void Reset();           // back to the initial state

  std::list<ControlFrame> saved;  // most recent first
  ControlFrame current;
  uint8_t breakPending = 0;
  uint16_t skipDepth = 0;
};

extern CLanguageStack languageStack;
