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

void CLanguageStack::CheckEndOfFile() {
  if (current.kind == FrameRepeat) ReportError("End of file : %s not found", "#until");
}

// An #if left open at the end of the scene would have dropped the scene's
// lines after it without a word.
void CLanguageStack::CheckEndOfScene() {
  if (current.kind == FrameIf || current.kind == FrameElse) ReportError("End of file : %s not found", "#endif");
}

void CLanguageStack::Reset() {
  saved.clear();
  current = ControlFrame();
  breakPending = 0;
  skipDepth = 0;
}
