// The line tokenizer: runs of one character class, every parenthesis a token of its own.
#include "tokenizer/tokenizer.h"

#include <cstdlib>

#include "diagnostics/diagnostics.h"

void ReportNestingError() { ReportError("Syntax Error in nested parenthesis"); }

// The end of a text with parentheses still open, or more closed than opened.
static void CheckBalanced(int16_t parenDepth) {
  if (parenDepth != 0) {
    ReportError("Missing %d %c parenthesis in math expression", std::abs(parenDepth), parenDepth > 0 ? ')' : '(');
  }
}

void TokenizeViews(std::string_view text, std::vector<std::string_view>& tokens, Quotes quotes) {
  // The scan state in locals: the class table of the situation changes only
  // at '(', ')' and '"'.
  int16_t parenDepth = 0;
  uint8_t inQuote = 0;
  const int16_t* classes = CharacterClasses[ScanOutside].data();
  int16_t tokenClass = 0;
  const char* data = text.data();
  const size_t size = text.size();
  size_t start = 0;
  for (size_t i = 0; i < size; ++i) {
    auto ch = static_cast<unsigned char>(data[i]);
    if (ch == '"' && quotes == Quotes::WholeStrings) {
      // The string is a token of its own, whatever comes before and after it.
      if (i != start) tokens.emplace_back(data + start, i - start);
      start = i;
      i = StringEnd(text, i) - 1;
      tokens.emplace_back(data + start, i + 1 - start);
      start = i + 1;
      tokenClass = 0;
      continue;
    }
    if (ChangesSituation[ch]) {
      TrackSituation(ch, parenDepth, inQuote);
      classes = SituationClasses(parenDepth, inQuote);
    }
    int16_t b = classes[ch];
    // After a string the next token starts afresh: no empty token before it.
    if (tokenClass == 0 && i == start && start != 0) {
      tokenClass = b;
      continue;
    }
    if (tokenClass == 0) tokenClass = b;
    if (b != tokenClass || b == ClassParenthesis) {
      tokens.emplace_back(data + start, i - start);
      start = i;
      tokenClass = b;
    }
  }
  CheckBalanced(parenDepth);
  // A string that ends the text is its last token.
  if (start != size || tokenClass != 0 || size == 0) tokens.emplace_back(data + start, size - start);
}
