// The control state of conditionals and loops, shared by every source file of a run.
#include "reader/languagestack.h"

#include "diagnostics/diagnostics.h"

CLanguageStack languageStack;

void CLanguageStack::Push() { saved.push_front(current); }

void CLanguageStack::Pop() {
  if (saved.empty()) ReportError("System Error, Stack language is empty !");
  current = saved.front();
  saved.pop_front();
}

// The file and line of the directive left open, when known.
[[noreturn]] static void ReportOpenAtEnd(const ControlFrame& frame, const char* closing, const char* opening) {
  if (frame.openedIn == nullptr) ReportError("End of file : %s not found", closing);
  ReportError("End of file : %s not found (the %s of %s:%d)", closing, opening, frame.openedIn,
              static_cast<int>(frame.openedLine));
}

void CLanguageStack::CheckEndOfFile() {
  if (current.kind == FrameRepeat) ReportOpenAtEnd(current, "#until", "#repeat");
}

// An #if left open at the end of the scene would have dropped the scene's
// lines after it without a word.
void CLanguageStack::CheckEndOfScene() {
  if (current.kind == FrameIf || current.kind == FrameElse) ReportOpenAtEnd(current, "#endif", "#if");
}

void CLanguageStack::Reset() {
  saved.clear();
  current = ControlFrame();
  breakPending = 0;
  skipDepth = 0;
}
