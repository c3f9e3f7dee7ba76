// The fast path of line evaluation: one scan of a line's bytes that gives what the definition gives, or declines.
#include "fastpath/linescan.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>
#include <vector>

#include "diagnostics/diagnostics.h"
#include "expr/evaluator.h"
#include "expr/matherror.h"
#include "fastpath/groupcache.h"
#include "fastpath/lineplan.h"
#include "lineeval/lineeval.h"
#include "povray3/povray3mode.h"
#include "tokenizer/tokenizer.h"
#include "vars/variablelist.h"

namespace {

// Longer texts (only declarations and conditions can be) are the definition's.
constexpr size_t MaxScanned = 1024;

// Small pieces are copied 16 bytes at a time: the line lies in a buffer with
// that much to spare behind it, and the rebuilt line keeps that much room.
constexpr size_t CopySpare = 16;
// Every byte of the line is written into the rebuilt line at most three
// times (a one-digit literal between blanks): this much room, which the
// rebuilt line starts with and every write of other text keeps, holds
// whatever a line writes of its own text without a check.
constexpr size_t LineHeadroom = 3 * MaxScanned + 2 * CopySpare;

// The tokenizer's classes outside and inside parentheses, but for the
// double quote, 0 here: a line with quotes is the definition's.
constexpr std::array<std::array<uint8_t, 256>, 2> ScanClasses = [] {
  std::array<std::array<uint8_t, 256>, 2> classes{};
  for (int situation : {ScanOutside, ScanInParentheses}) {
    for (size_t ch = 0; ch < 256; ++ch) classes[situation][ch] = static_cast<uint8_t>(CharacterClasses[situation][ch]);
    classes[situation]['"'] = 0;
  }
  return classes;
}();

// The first characters of words that the evaluator turns down at once, so
// that a lone word that names no variable stands for itself.
constexpr std::array<bool, 256> StartsRefusedWord = [] {
  std::array<bool, 256> table{};
  for (int c = 'a'; c <= 'z'; ++c) table[c] = table[c - 'a' + 'A'] = true;
  table['_'] = table[':'] = table['\\'] = true;
  return table;
}();

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Copies count bytes of the line, where CopySpare bytes may always be read,
// to where as many may be written. The two copies stay apart: a copy of
// CopySpare bytes is two moves, where one copy of either size is a string
// move whose start costs more (the 10-variable scene took 8% longer).
void CopyFromLine(char* to, const char* from, size_t count) {
  if (count <= CopySpare) {
    memcpy(to, from, CopySpare);
  } else {
    memcpy(to, from, count);
  }
}

// A token of a group (blank tokens are dropped from groups).
struct Token {
  uint16_t start;
  uint16_t length;
  uint8_t tokenClass;
};

// A group as the cut found it: [start, end) of the line, count tokens, the
// first of firstClass; its tokens from firstToken on when they were recorded.
struct GroupSpan {
  uint16_t start;
  uint16_t end;
  uint16_t count;
  uint8_t firstClass;
  bool assigns;
  uint16_t firstToken;
};

// What the cut found, in line order, when it records: a copy
// (firstToken == tokenEnd) or a group of tokens.
struct Item {
  GroupSpan group;
  uint16_t tokenEnd;
};

// How a group was answered.
enum class Answer : uint8_t {
  Evaluated,     // its value between blanks is its piece
  NotEvaluated,  // it stands for its tokens
  NeedsMore,     // answering as it goes, the group needs the evaluator or the definition
};

// What a plan's memo of a group's answer must know, beside the piece written
// to the rebuilt line: filled in by the answer, which gives how it answered.
struct GroupResult {
  bool wordAsItStands = false;  // a lone word that names no variable
  uint8_t readCount = 0;        // the variables the answer read
  const CVariable* reads[GroupAnswerReads];

  void Read(const CVariable* variable) { reads[readCount++] = variable; }
};

// The state of the line being scanned. Nothing in it outlives the line but
// the capacity of its buffers.
struct LineState {
  char line[MaxScanned + CopySpare];  // the line, a '"' behind it, and bytes to read behind that
  size_t size = 0;
  double* place = nullptr;
  double valueBefore = 0.0;  // what the place held: put back when an answer as it goes gives up
  // The rebuilt line: out[0, used) of a buffer that only grows.
  std::string out;
  size_t used = 0;
  std::string expression;
  std::vector<std::string_view> views;
  bool neededMore = false;  // a group needed the evaluator or the definition
  Token tokens[MaxScanned + 1];
  Item items[MaxScanned + 1];
  uint16_t tokenCount = 0;
  uint16_t itemCount = 0;
  // The line masked for its plan, and the pieces the cut finds for a new plan.
  MaskedLine masked;
  PlanItem planItems[PlanItemLimit];
  int pieceCount = 0;  // PlanItemLimit + 1: too many for a plan
  ChangedBytes changed;  // the bytes in which the line differs from its plan's line

  std::string_view Text(uint16_t start, uint16_t end) const { return {line + start, static_cast<size_t>(end - start)}; }
  std::string_view Text(const Token& token) const { return {line + token.start, token.length}; }

  // Room for count bytes and LineHeadroom more.
  char* Room(size_t count) {
    if (used + count + LineHeadroom > out.size()) out.resize(2 * (used + count + LineHeadroom));
    return out.data() + used;
  }
  // Where text of the line itself is written: within LineHeadroom.
  char* LineRoom() { return out.data() + used; }
  void Append(const char* text, size_t count) {
    memcpy(Room(count), text, count);
    used += count;
  }
  void AppendFromLine(const char* text, size_t count) {
    CopyFromLine(LineRoom(), text, count);
    used += count;
  }
  void AppendTokenWithBlank(std::string_view text) {
    char* to = LineRoom();
    CopyFromLine(to, text.data(), text.size());
    to[text.size()] = ' ';
    used += text.size() + 1;
  }
  // A kept piece, which has 16 bytes to read from its start.
  void AppendPiece(std::string_view piece) {
    CopyFromLine(Room(piece.size()), piece.data(), piece.size());
    used += piece.size();
  }
  // A literal of the line between blanks, its own value's text.
  void AppendLiteral(std::string_view text) {
    char* to = LineRoom();
    to[0] = ' ';
    CopyFromLine(to + 1, text.data(), text.size());
    to[text.size() + 1] = ' ';
    used += text.size() + 2;
  }
  // The value between blanks, the piece of a group that evaluated.
  void AppendValue(std::string_view text) {
    char* to = Room(text.size() + 2);
    to[0] = ' ';
    memcpy(to + 1, text.data(), text.size());
    to[text.size() + 1] = ' ';
    used += text.size() + 2;
  }
  // A value's text between blanks, formatted in place where it is short.
  void AppendNumber(double value) {
    char* to = Room(ShortNumberSize + 2);
    const size_t size = FormatShortNumber(value, to + 1);
    if (size == 0) return AppendValue(FormatNumber(value));
    to[0] = ' ';
    to[size + 1] = ' ';
    used += size + 2;
  }
  void Evaluated(double value) {
    if (place != nullptr) *place = value;
  }
  // An answer as it goes that gave up takes back the only effect its answers had.
  void GiveUp() {
    if (place != nullptr) *place = valueBefore;
  }
};

// The state kept across lines besides the plans and the kept answers: the
// plan the last line followed or made, and the masks (hashes of masked
// lines, 0 for a line too long to mask) of the last lines without plan that
// needed more. A line that masks as one of them is cut and answered group by
// group at once, as lines alike in a scene are likely to need the same (a
// plan keeps this for its own lines); a loop body's few such lines take
// turns in it.
struct KeptAcrossLines {
  LinePlan* lastPlan = nullptr;
  static constexpr uint32_t NoMask = 2;  // no hash of a masked line is even
  std::array<uint32_t, 8> neededMoreMasks = [] {
    std::array<uint32_t, 8> masks{};
    masks.fill(NoMask);
    return masks;
  }();
  size_t nextNeededMore = 0;

  bool NeededMore(uint32_t mask) const {
    for (uint32_t kept : neededMoreMasks) {
      if (kept == mask) return true;
    }
    return false;
  }
  void NoteNeededMore(uint32_t mask, bool needed) {
    for (uint32_t& kept : neededMoreMasks) {
      if (kept != mask) continue;
      if (!needed) kept = NoMask;
      return;
    }
    if (!needed) return;
    neededMoreMasks[nextNeededMore] = mask;
    nextNeededMore = (nextNeededMore + 1) % neededMoreMasks.size();
  }
};

// The literal an operand stands for: its text (a lone digit read at once),
// or the text of the value of the variable it names, which is read once for
// each value it takes.
NumberLiteral ReadOperand(const CVariable* variable, std::string_view text) {
  if (variable == nullptr) {
    if (text.size() == 1 && IsDigit(text[0])) {
      NumberLiteral digit;
      digit.plain = digit.asItStands = true;
      digit.value = text[0] - '0';
      return digit;
    }
    return ScanNumberLiteral(text);
  }
  CVariable::TextReading& kept = variable->KeptReading();
  if (!kept.known) [[unlikely]] {
    const NumberLiteral read = ScanNumberLiteral(variable->ValueText());
    kept = {true, read.plain, read.asItStands, read.value};
  }
  NumberLiteral literal;
  literal.plain = kept.plain;
  literal.asItStands = kept.asItStands;
  literal.value = kept.value;
  return literal;
}

// Whether the expression calls a function: a name right before '(' (a digit
// before '(' is taken as one too, which only costs the keeping).
bool CallsFunction(const std::string& expression) {
  for (size_t i = 1; i < expression.size(); ++i) {
    if (expression[i] != '(') continue;
    const char before = expression[i - 1];
    if ((before >= 'a' && before <= 'z') || IsDigit(before)) return true;
  }
  return false;
}

// Keeps the piece written to the rebuilt line from pieceStart on as the
// answer of the group key, good while the variables it read keep their stamps.
void KeepAnswer(const LineState& s, uint32_t hash, std::string_view key, size_t pieceStart, double value,
                bool evaluated, std::span<const CVariable* const> reads) {
  const size_t pieceSize = s.used - pieceStart;
  if (hash == 0 || key.size() + pieceSize > GroupAnswerText) return;
  GroupAnswer* slot = SlotToKeep(hash);
  if (slot == nullptr) return;
  // The key and the piece each have 16 bytes to read (the line's and the
  // rebuilt line's spare), and the slot 16 to write behind either.
  CopyFromLine(slot->text, key.data(), key.size());
  CopyFromLine(slot->text + key.size(), s.out.data() + pieceStart, pieceSize);
  slot->keySize = static_cast<uint8_t>(key.size());
  slot->pieceSize = static_cast<uint8_t>(pieceSize);
  slot->value = value;
  slot->evaluated = evaluated;
  slot->shape = theVariables.Shape();
  uint8_t readCount = 0;
  for (const CVariable* variable : reads) {
    if (variable == nullptr) continue;
    slot->reads[readCount++] = {variable, variable->Stamp()};
  }
  slot->readCount = readCount;
}

// A lone word or literal answered from its text: a variable whose value's
// text is a plain literal, a word the evaluator turns down, a plain literal.
// NeedsMore for anything else (a variable's value that is no plain literal
// then goes down the ladder).
// A lone variable whose value's text is a plain literal: that value.
Answer AnswerLoneVariable(LineState& s, const CVariable* variable, GroupResult& result) {
  result.Read(variable);
  const NumberLiteral lone = ReadOperand(variable, {});
  if (!lone.plain) return Answer::NeedsMore;
  s.Evaluated(lone.value);
  if (lone.asItStands) {
    s.AppendValue(variable->ValueText());
  } else {
    s.AppendNumber(lone.value);
  }
  return Answer::Evaluated;
}

// Inlined into the ladder: without it, instructions on the flat scene
// 309.9 M -> 312.1 M (-O2, callgrind).
[[gnu::always_inline]] inline Answer AnswerLoneWord(LineState& s, std::string_view word, GroupResult& result) {
  if (const CVariable* variable = theVariables.FindVariable(word)) [[unlikely]] {
    return AnswerLoneVariable(s, variable, result);
  }
  const auto c = static_cast<unsigned char>(word.front());
  if (StartsRefusedWord[c]) {
    s.AppendTokenWithBlank(word);
    result.wordAsItStands = true;
    return Answer::NotEvaluated;
  }
  if (!IsDigit(word.front())) return Answer::NeedsMore;
  const NumberLiteral literal = word.size() == 1 ? ReadOperand(nullptr, word) : ScanNumberLiteral(word);
  if (!literal.plain) return Answer::NeedsMore;
  s.Evaluated(literal.value);
  if (literal.asItStands) {
    s.AppendLiteral(word);
  } else {
    s.AppendNumber(literal.value);
  }
  return Answer::Evaluated;
}

// The tag under which a variable keeps the answer of an operation of it
// with a literal of up to six bytes (the line has 16 to spare behind it): the
// operator, the variable's side (0 or 2) and the literal's text.
uint64_t DerivedTag(char op, int side, const char* literal, size_t size) {
  uint64_t text = 0;
  memcpy(&text, literal, sizeof text);
  text &= (uint64_t{1} << (8 * size)) - 1;
  return static_cast<unsigned char>(op) | (static_cast<uint64_t>(side << 3 | size) << 8) | text << 16;
}

// The tokens of an operation of one group, cut again from its text.
struct OperationTokens {
  const char* texts[3];
  size_t sizes[3];
};

// The one token of a group of one: a run of one class, not a parenthesis,
// that ends at the group's end.
bool CutLoneToken(const LineState& s, const GroupSpan& g, OperationTokens& tokens) {
  const char* const stop = s.line + g.end;
  const uint8_t* classes = ScanClasses[ScanOutside].data();
  const char* at = s.line + g.start;
  while (at < stop && classes[static_cast<unsigned char>(*at)] == ClassBlank) ++at;
  if (at == stop) return false;
  const uint8_t tokenClass = classes[static_cast<unsigned char>(*at)];
  if (tokenClass == ClassParenthesis) return false;
  tokens.texts[0] = at;
  while (classes[static_cast<unsigned char>(*++at)] == tokenClass) {
  }
  tokens.sizes[0] = static_cast<size_t>(at - tokens.texts[0]);
  return at == stop;
}

// The tokens of a group of three: a word, an operator of one byte and a
// word, blanks between them or none, found by a scan made for this shape
// alone. False for any other group, which AnswerOperation then leaves to the
// ladder below it (every group of three that it answers has this shape).
// A scan of its own rather than the general cut of a group's tokens:
// instructions on the 10,000-variable scene 635.2 M -> 626.7 M (callgrind).
bool CutBinaryOperation(const LineState& s, const GroupSpan& g, OperationTokens& tokens) {
  const uint8_t* classes = ScanClasses[ScanOutside].data();
  auto classOf = [classes](const char* at) { return classes[static_cast<unsigned char>(*at)]; };
  const char* const stop = s.line + g.end;
  const char* at = s.line + g.start;
  tokens.texts[0] = at;
  if (classOf(at) != ClassWord) return false;
  while (classOf(++at) == ClassWord) {
  }
  tokens.sizes[0] = static_cast<size_t>(at - tokens.texts[0]);
  while (at < stop && classOf(at) == ClassBlank) ++at;
  if (at >= stop || classOf(at) != ClassOperator || classOf(at + 1) == ClassOperator) return false;
  tokens.texts[1] = at++;
  tokens.sizes[1] = 1;
  while (at < stop && classOf(at) == ClassBlank) ++at;
  if (at >= stop || classOf(at) != ClassWord) return false;
  tokens.texts[2] = at;
  while (classOf(++at) == ClassWord) {
  }
  tokens.sizes[2] = static_cast<size_t>(at - tokens.texts[2]);
  return at == stop;
}

// The answer a variable kept, between blanks, with its value.
Answer AppendDerived(LineState& s, const CVariable::Derived& derived) {
  s.Evaluated(derived.value);
  char* to = s.Room(sizeof derived.text + 2);
  to[0] = ' ';
  memcpy(to + 1, derived.text, 16);
  to[derived.size + 1] = ' ';
  s.used += derived.size + 2;
  return Answer::Evaluated;
}

// A lone variable or two operands joined by one of + - * / (variables or
// plain literals) answered with the one operation the evaluator would do: the
// variable's kept answer of the operation with that literal, else the
// operation computed and its answer kept, by the variable and by the key.
// NeedsMore for any other group, and for a division by zero.
Answer AnswerOperation(LineState& s, const GroupSpan& g, uint32_t hash, GroupResult& result) {
  OperationTokens tokens;
  const bool cut = g.count == 3 ? CutBinaryOperation(s, g, tokens) : g.count == 1 && CutLoneToken(s, g, tokens);
  if (!cut) return Answer::NeedsMore;
  const CVariable* operands[3] = {nullptr, nullptr, nullptr};
  result.readCount = 0;
  for (int t = 0; t < g.count; ++t) {
    operands[t] = theVariables.FindVariable({tokens.texts[t], tokens.sizes[t]});
    if (operands[t] != nullptr) result.Read(operands[t]);
  }
  if (result.readCount == 0 && g.count == 1) return Answer::NeedsMore;
  // A variable and a literal of up to six bytes: the variable keeps the
  // answers it gave with such literals.
  uint64_t tag = 0;
  const CVariable* single = nullptr;
  if (g.count == 3 && result.readCount == 1 && operands[1] == nullptr) {
    const int side = operands[0] != nullptr ? 0 : 2;
    if (tokens.sizes[2 - side] <= 6) {
      single = operands[side];
      tag = DerivedTag(*tokens.texts[1], side, tokens.texts[2 - side], tokens.sizes[2 - side]);
      if (const CVariable::Derived* derived = single->FindDerived(tag)) return AppendDerived(s, *derived);
    }
  }
  auto operand = [&](int t) { return ReadOperand(operands[t], {tokens.texts[t], tokens.sizes[t]}); };
  double value = 0.0;
  bool asItStands = false;  // the value's text is the lone variable's
  if (g.count == 1) {
    const NumberLiteral lone = operand(0);
    if (!lone.plain) return Answer::NeedsMore;
    asItStands = lone.asItStands;
    value = lone.value;
  } else {
    const char op = *tokens.texts[1];
    const NumberLiteral left = operand(0);
    const NumberLiteral right = operand(2);
    const bool divisionByZero = op == '/' && right.value == 0.0;
    if (!left.plain || !right.plain || op == '^' || op == '!' || divisionByZero) return Answer::NeedsMore;
    value = op == '+' ? left.value + right.value
            : op == '-' ? left.value - right.value
            : op == '*' ? left.value * right.value
                        : left.value / right.value;
  }
  s.Evaluated(value);
  const size_t pieceStart = s.used;
  if (asItStands) {
    s.AppendValue(operands[0]->ValueText());
  } else {
    s.AppendNumber(value);
  }
  if (MathErrorFlag != 0) return Answer::Evaluated;  // a math error is reported on its line
  const size_t textSize = s.used - pieceStart - 2;  // the piece is the value's text between blanks
  if (single != nullptr && textSize <= sizeof(CVariable::Derived::text)) {
    CVariable::Derived& derived = single->KeepDerived();
    derived.tag = tag;
    derived.value = value;
    derived.size = static_cast<uint8_t>(textSize);
    memcpy(derived.text, s.out.data() + pieceStart + 1, textSize);
  }
  KeepAnswer(s, hash, s.Text(g.start, g.end), pieceStart, value, true, operands);
  return Answer::Evaluated;
}

// The definition's own evaluation of the group, whose tokens were recorded.
Answer ByDefinition(LineState& s, const GroupSpan& g) {
  s.neededMore = true;
  s.views.clear();
  for (uint16_t t = g.firstToken; t < g.firstToken + g.count; ++t) s.views.push_back(s.Text(s.tokens[t]));
  std::string& piece = s.expression;
  piece.clear();
  const bool evaluated = EvaluateGroupViews(s.views, piece, s.place);
  s.Append(piece.data(), piece.size());
  return evaluated ? Answer::Evaluated : Answer::NotEvaluated;
}

// The group's expression built, its variables replaced, and evaluated; its
// answer kept when the key has a hash and the evaluation had no effect.
Answer ByEvaluator(LineState& s, const GroupSpan& g, uint32_t hash) {
  const Token* first = s.tokens + g.firstToken;
  const CVariable* reads[GroupAnswerReads];
  int readCount = 0;
  bool keepable = hash != 0 && MathErrorFlag == 0;  // a math error is reported on its line
  s.expression.clear();
  for (uint16_t t = 0; t < g.count; ++t) {
    const CVariable* variable = theVariables.FindVariable(s.Text(first[t]));
    if (variable == nullptr) {
      s.expression.append(s.Text(first[t]));
      continue;
    }
    if (readCount < GroupAnswerReads) {
      reads[readCount] = variable;
    } else {
      keepable = false;
    }
    ++readCount;
    s.expression += '(';
    s.expression += variable->ValueText();
    s.expression += ')';
  }
  // A lone token that names no variable: the definition decides whether it
  // stands as its own text.
  if (g.count == 1 && readCount == 0) return ByDefinition(s, g);
  s.neededMore = true;
  keepable = keepable && !CallsFunction(s.expression);  // a function may have effects
  double value = 0.0;
  const bool evaluated = EvaluateExpression(s.expression, value) == StatusOk;
  const size_t pieceStart = s.used;
  if (evaluated) {
    s.Evaluated(value);
    s.AppendNumber(value);
  } else {
    for (uint16_t t = 0; t < g.count; ++t) s.AppendTokenWithBlank(s.Text(first[t]));
  }
  if (keepable && MathErrorFlag == 0) {
    KeepAnswer(s, hash, s.Text(g.start, g.end), pieceStart, value, evaluated,
               {reads, static_cast<size_t>(readCount)});
  }
  return evaluated ? Answer::Evaluated : Answer::NotEvaluated;
}

// The ladder below the lone word: the group's kept answer; the variable's
// kept operation, or the one operation computed; the evaluator.
Answer AnswerKeptOrComputed(LineState& s, const GroupSpan& g, bool mayEvaluate, GroupResult& result) {
  const std::string_view key = s.Text(g.start, g.end);
  uint32_t hash = 0;  // 0: the key is not kept
  if (key.size() <= GroupAnswerKeyLimit) {
    hash = GroupKeyHash(key);
    if (const GroupAnswer* kept = KeptAnswer(hash, key, theVariables)) {
      s.AppendPiece(kept->Piece());
      if (kept->evaluated) s.Evaluated(kept->value);
      result.readCount = 0;
      for (int i = 0; i < kept->readCount; ++i) result.Read(kept->reads[i].variable);
      return kept->evaluated ? Answer::Evaluated : Answer::NotEvaluated;
    }
  }
  const Answer answer = AnswerOperation(s, g, hash, result);
  if (answer != Answer::NeedsMore || !mayEvaluate) return answer;
  return ByEvaluator(s, g, hash);
}

// The one ladder of a group's answers, each tried in turn: a lone word or
// literal from its text; the group's kept answer; the variable's kept
// operation, or the one operation computed; the evaluator. Answering as it
// goes (mayEvaluate false) the ladder stops before the evaluator, and before
// a group the definition must evaluate (an assignment, a POV-Ray 3
// continuation), with NeedsMore; else the group's tokens were recorded.
// Inlined where it is asked: without it and AnswerLoneWord's, instructions
// on the flat scene 309.9 M -> 310.7 M, the 10,000-variable scene 634.3 M ->
// 636.6 M (-O2, callgrind).
[[gnu::always_inline]] inline Answer AnswerGroup(LineState& s, const GroupSpan& g, bool mayEvaluate,
                                                GroupResult& result) {
  // POV-Ray 3 mode, where only scene lines come here: a group of POV-Ray's keeps its text.
  if (povray3Mode && IsPovrayGroupText(s.Text(g.start, g.end))) [[unlikely]] {
    s.Append(s.line + g.start, g.end - g.start);
    s.Append(" ", 1);
    return Answer::NotEvaluated;
  }
  if (g.assigns) return mayEvaluate ? ByDefinition(s, g) : Answer::NeedsMore;
  if (g.count == 1 && g.firstClass == ClassWord) {
    const Answer answer = AnswerLoneWord(s, s.Text(g.start, g.end), result);
    if (answer != Answer::NeedsMore) return answer;
    // A lone word that names no variable and is no plain literal: the
    // definition decides whether it stands as its own text.
    if (result.readCount == 0) return mayEvaluate ? ByDefinition(s, g) : Answer::NeedsMore;
  }
  return AnswerKeptOrComputed(s, g, mayEvaluate, result);
}

// How a cut of the line ended.
enum class Cut : uint8_t {
  Whole,      // the line is cut (and, answering, answered and rebuilt)
  Declined,   // the line is the definition's: nothing was changed that stays
  NeedsMore,  // answering as it goes, a group needed more
};

// The one cut of a line: runs of one class of the tokenizer's table, every
// parenthesis a token of its own, the table of the situation changed at '('
// and ')', grouped by the grouping rule; the '"' behind the line ends every
// run. Answering, each group is answered as it closes and the rebuilt line
// written as it goes, and the pieces are kept for a plan when planning; else
// the tokens and items are recorded.
Cut CutLine(LineState& s, bool answering, bool planning, int& goodCount) {
  const char* data = s.line;
  int depth = 0;
  const uint8_t* classes = ScanClasses[ScanOutside].data();
  GroupingRule grouping;
  bool open = false;
  GroupSpan group{};
  auto close = [&] {
    open = false;
    if (!answering) {
      s.items[s.itemCount++] = {group, s.tokenCount};
      return true;
    }
    GroupResult result;
    const Answer answer = AnswerGroup(s, group, false, result);
    if (answer == Answer::NeedsMore) return false;
    goodCount += answer == Answer::Evaluated;
    if (planning && s.pieceCount++ < PlanItemLimit) {
      s.planItems[s.pieceCount - 1] = {group.start, group.end,        group.count, group.firstClass,
                                       group.assigns, 0, 0, result.wordAsItStands};
    }
    return true;
  };
  for (size_t i = 0; i < s.size;) {
    const size_t start = i;
    const auto ch = static_cast<unsigned char>(data[i++]);
    const uint8_t tokenClass = classes[ch];
    const int depthBefore = depth;
    if (tokenClass == 0) return Cut::Declined;
    if (tokenClass == ClassParenthesis) {
      depth += ch == '(' ? 1 : -1;
      if (depth < 0) return Cut::Declined;
      classes = ScanClasses[depth > 0 ? ScanInParentheses : ScanOutside].data();
    } else {
      while (classes[static_cast<unsigned char>(data[i])] == tokenClass) ++i;
    }
    const GroupStep step = grouping.Next(tokenClass, open);
    if (step == GroupStep::Drop) continue;
    if (open && step != GroupStep::Join && !close()) return Cut::NeedsMore;
    const auto from = static_cast<uint16_t>(start);
    const auto to = static_cast<uint16_t>(i);
    if (step == GroupStep::Copy) {
      if (answering) {
        s.AppendFromLine(data + start, i - start);
      } else {
        s.items[s.itemCount++] = {{from, to, 0, 0, false, 0}, 0};
      }
      if (planning && s.pieceCount++ < PlanItemLimit) s.planItems[s.pieceCount - 1] = {from, to, 0, 0, false, 0, 0, false};
      continue;
    }
    if (!open) {
      // A group that begins inside parentheses: each group's own count of
      // them would go below zero at a later closing one.
      if (depthBefore != 0) return Cut::Declined;
      open = true;
      group = {from, 0, 0, static_cast<uint8_t>(tokenClass), false, s.tokenCount};
    }
    group.end = to;
    ++group.count;
    group.assigns = group.assigns || tokenClass == ClassAssign;
    if (!answering) s.tokens[s.tokenCount++] = {from, static_cast<uint16_t>(to - from), tokenClass};
  }
  if (depth != 0) return Cut::Declined;
  if (open && !close()) return Cut::NeedsMore;
  return Cut::Whole;
}

// Whether size bytes (1 to 24) at a and b are the same; 24 bytes may be
// read at both.
bool SameShortText(const char* a, const char* b, size_t size) {
  if constexpr (std::endian::native != std::endian::little) return memcmp(a, b, size) == 0;
  uint64_t x[3];
  uint64_t y[3];
  memcpy(x, a, sizeof x);
  memcpy(y, b, sizeof y);
  // The bytes of a word from its first on are its low bits from the lowest on.
  const uint64_t d0 = x[0] ^ y[0];
  if (size <= 8) return (d0 << (64 - 8 * size)) == 0;
  const uint64_t d1 = x[1] ^ y[1];
  if (size <= 16) return d0 == 0 && (d1 << (128 - 8 * size)) == 0;
  return d0 == 0 && d1 == 0 && ((x[2] ^ y[2]) << (192 - 8 * size)) == 0;
}

// Whether the variables the memo's answer read keep their stamps.
bool ReadsHold(const GroupMemo& memo) {
  for (int i = 0; i < memo.readCount; ++i) {
    if (memo.reads[i]->Stamp() != memo.stamps[i]) return false;
  }
  return true;
}

// Whether the memo holds for the group text of size bytes in the line. The
// plan it belongs to holds only while the variable list keeps its shape.
bool MemoHolds(const GroupMemo& memo, const char* text, size_t size) {
  if (memo.textSize != size || !SameShortText(memo.text, text, size)) return false;
  return memo.povray3 == povray3Mode && ReadsHold(memo);
}

// Answers group step k of the plan, at [start, end) in the line, as it goes,
// and keeps the answer in the step's memo; kept tells whether the memo now
// holds it.
Answer AnswerPlanStep(LineState& s, LinePlan& plan, int k, uint16_t start, uint16_t end, bool& kept) {
  const PlanStep& step = plan.steps[k];
  const size_t pieceStart = s.used;
  GroupResult result;
  const Answer answer = AnswerGroup(s, {start, end, step.count, step.firstClass, step.assigns, 0}, false, result);
  if (answer == Answer::NeedsMore) return answer;
  const size_t size = end - start;
  const size_t pieceSize = s.used - pieceStart;
  // Whether the group evaluated is kept in any case, for the rendering's
  // count of evaluated groups; the answer itself only when it fits.
  GroupMemo& memo = plan.memos[k];
  memo.evaluated = answer == Answer::Evaluated;
  memo.textSize = 0;
  kept = size <= MemoTextLimit && pieceSize <= MemoPieceLimit && MathErrorFlag == 0;
  if (!kept) return answer;
  memo.textSize = static_cast<uint8_t>(size);
  memo.povray3 = povray3Mode;
  memo.pieceSize = static_cast<uint8_t>(pieceSize);
  memo.valueKnown = s.place != nullptr;
  memo.value = s.place != nullptr ? *s.place : 0.0;
  // Whole arrays, which the line and the rebuilt line have bytes enough behind them for.
  memcpy(memo.text, s.line + start, MemoTextLimit);
  memcpy(memo.piece, s.out.data() + pieceStart, MemoPieceLimit);
  memo.readCount = result.readCount;
  for (int i = 0; i < result.readCount; ++i) {
    memo.reads[i] = result.reads[i];
    memo.stamps[i] = result.reads[i]->Stamp();
  }
  return answer;
}

// Keeps the rebuilt line as the plan's rendering when every group's answer
// is in its memo: the next line that differs from this one only in digits
// copies what did not change from it.
void KeepRendering(const LineState& s, LinePlan& plan, const RenderedGroup* groups, int groupCount, bool allKept) {
  plan.rendered = allKept && s.used <= PlanRenderLimit;
  if (!plan.rendered) return;
  plan.renderedPovray3 = povray3Mode;
  plan.renderSize = static_cast<uint16_t>(s.used);
  memcpy(plan.rendering, s.out.data(), s.used);
  plan.groupCount = static_cast<uint8_t>(groupCount);
  int good = 0;
  uint64_t reading = 0;
  for (int g = 0; g < groupCount; ++g) {
    plan.groups[g] = groups[g];
    const GroupMemo& memo = plan.memos[groups[g].step];
    good += memo.evaluated;
    if (memo.readCount != 0) reading |= uint64_t{1} << g;
  }
  plan.renderGood = static_cast<int8_t>(good);
  plan.groupsReading = reading;
}

// The answer as it goes of a line that masks as one scanned before: the
// steps of the plan, each in the line's own places; a group whose text and
// variables are as when the plan last answered it gets that answer again,
// any other is answered anew and its answer kept in the plan.
Cut FollowPlan(LineState& s, LinePlan& plan, int& goodCount) {
  bool allKept = true;
  RenderedGroup groups[PlanItemLimit];
  int groupCount = 0;
  const int16_t* shiftAfter = plan.planned.shiftAfter;
  for (int k = 0; k < plan.stepCount; ++k) {
    const PlanStep& step = plan.steps[k];
    if (step.count == 0) {
      s.AppendFromLine(plan.fixed + step.start, step.end - step.start);
      continue;
    }
    const auto start = static_cast<uint16_t>(step.start + shiftAfter[step.runsBeforeStart]);
    const auto end = static_cast<uint16_t>(step.end + shiftAfter[step.runsBeforeEnd]);
    RenderedGroup& group = groups[groupCount++];
    group = {static_cast<uint8_t>(k), start, end, static_cast<uint16_t>(s.used), 0};
    const GroupMemo& memo = plan.memos[k];
    if (MemoHolds(memo, s.line + start, end - start) && (s.place == nullptr || memo.valueKnown || !memo.evaluated)) {
      memcpy(s.LineRoom(), memo.piece, MemoPieceLimit);
      s.used += memo.pieceSize;
      if (memo.evaluated) {
        s.Evaluated(memo.value);
        ++goodCount;
      }
    } else {
      bool kept = false;
      const Answer answer = AnswerPlanStep(s, plan, k, start, end, kept);
      if (answer == Answer::NeedsMore) {
        plan.rendered = false;
        return Cut::NeedsMore;
      }
      allKept = allKept && kept;
      goodCount += answer == Answer::Evaluated;
    }
    group.pieceEnd = static_cast<uint16_t>(s.used);
  }
  KeepRendering(s, plan, groups, groupCount, allKept);
  return Cut::Whole;
}

// The groups of the rendering to answer anew for a line that differs from
// the planned one in the digits changed marks: those a changed digit lies in
// (every digit lies in a group), and those whose variables changed. False
// when a changed digit lies in no group.
bool GroupsToRenew(const LinePlan& plan, const ChangedBytes& changed, uint64_t& renew) {
  renew = 0;
  int g = 0;
  for (size_t word = 0; word < std::size(changed.bits); ++word) {
    for (uint64_t bits = changed.bits[word]; bits != 0; bits &= bits - 1) {
      const size_t at = word * 64 + static_cast<size_t>(std::countr_zero(bits));
      while (g < plan.groupCount && plan.groups[g].end <= at) ++g;
      if (g == plan.groupCount) return false;
      renew |= uint64_t{1} << g;
    }
  }
  for (uint64_t reading = plan.groupsReading; reading != 0; reading &= reading - 1) {
    const int r = std::countr_zero(reading);
    if (!ReadsHold(plan.memos[plan.groups[r].step])) renew |= uint64_t{1} << r;
  }
  return true;
}

// The rebuilt line becomes the rendering: the pieces behind one answered
// anew move by what it grew, and the groups that read variables are those
// of the memos now.
void KeepRenewedRendering(const LineState& s, LinePlan& plan, uint64_t renew, const uint16_t* newStart,
                          const uint16_t* newEnd, int goodCount) {
  int moved = 0;
  const int lastRenewed = 63 - std::countl_zero(renew);
  for (int n = std::countr_zero(renew); n < plan.groupCount; ++n) {
    RenderedGroup& group = plan.groups[n];
    if ((renew >> n & 1) != 0) {
      moved = newEnd[n] - group.pieceEnd;
      group.pieceStart = newStart[n];
      group.pieceEnd = newEnd[n];
    } else if (moved == 0 && n > lastRenewed) {
      break;
    } else {
      group.pieceStart = static_cast<uint16_t>(group.pieceStart + moved);
      group.pieceEnd = static_cast<uint16_t>(group.pieceEnd + moved);
    }
  }
  uint64_t reading = plan.groupsReading & ~renew;
  for (uint64_t left = renew; left != 0; left &= left - 1) {
    const int n = std::countr_zero(left);
    if (plan.memos[plan.groups[n].step].readCount != 0) reading |= uint64_t{1} << n;
  }
  plan.groupsReading = reading;
  plan.renderSize = static_cast<uint16_t>(s.used);
  plan.renderGood = static_cast<int8_t>(goodCount);
  memcpy(plan.rendering, s.out.data(), s.used);
}

// A line that differs from the rendered one only in the digits changed
// marks, asking for no value: the rendering copied but for the groups whose
// text changed or whose variables did, which are answered anew.
Cut FollowRendering(LineState& s, LinePlan& plan, int& goodCount) {
  uint64_t renew = 0;
  if (!GroupsToRenew(plan, s.changed, renew)) return FollowPlan(s, plan, goodCount);
  goodCount = plan.renderGood;
  size_t from = 0;  // the rendering is copied up to here
  bool allKept = true;
  uint16_t newStart[PlanItemLimit];  // where the pieces answered anew lie in the rebuilt line
  uint16_t newEnd[PlanItemLimit];
  for (uint64_t left = renew; left != 0; left &= left - 1) {
    const int n = std::countr_zero(left);
    const RenderedGroup& group = plan.groups[n];
    s.Append(plan.rendering + from, group.pieceStart - from);
    from = group.pieceEnd;
    goodCount -= plan.memos[group.step].evaluated;
    newStart[n] = static_cast<uint16_t>(s.used);
    bool kept = false;
    const Answer answer = AnswerPlanStep(s, plan, group.step, group.start, group.end, kept);
    if (answer == Answer::NeedsMore) {
      plan.rendered = false;
      return Cut::NeedsMore;
    }
    newEnd[n] = static_cast<uint16_t>(s.used);
    allKept = allKept && kept;
    goodCount += answer == Answer::Evaluated;
  }
  s.Append(plan.rendering + from, plan.renderSize - from);
  if (renew != 0) {
    plan.rendered = allKept && s.used <= PlanRenderLimit;
    if (plan.rendered) KeepRenewedRendering(s, plan, renew, newStart, newEnd, goodCount);
  }
  return Cut::Whole;
}

LineState lineState;
KeptAcrossLines kept;
bool scanning = false;  // the line state is in use

// Marks the line state in use until the line is answered, or a fatal error
// leaves it (a run that goes on after one, as the fuzzing build does, finds
// it free again).
struct ScanningMark {
  ScanningMark() { scanning = true; }
  ~ScanningMark() { scanning = false; }
  ScanningMark(const ScanningMark&) = delete;
  ScanningMark& operator=(const ScanningMark&) = delete;
};

// The plan for the line, or nullptr. Lines alike in a scene mostly come one
// after another, or in turns: the plan of the line before and the plan that
// followed it last time are asked first whether the line is the one they
// were last found for with other digits in the same places (rendered tells
// then whether its rendering serves); then whether the line masks as the
// line before; else its plan is looked up by its mask (masked tells whether
// s.masked is the line's).
LinePlan* FindLinePlan(LineState& s, bool& rendered, bool& masked) {
  const uint64_t shape = theVariables.Shape();
  LinePlan* last = kept.lastPlan;
  for (LinePlan* candidate : {last, last != nullptr ? last->next : nullptr}) {
    if (candidate != nullptr && candidate->hash != 0 && candidate->shape == shape &&
        DiffersOnlyInDigits(candidate->planned, s.line, s.size, s.changed)) {
      RememberDigits(candidate->planned, s.line, s.size);
      rendered = candidate->rendered && candidate->renderedPovray3 == povray3Mode && s.place == nullptr;
      return candidate;
    }
  }
  LinePlan* plan = last;
  if (plan == nullptr || plan->shape != shape || !MatchPlan(*plan, s.line, s.size, s.masked)) {
    masked = MaskDigits(s.line, s.size, s.masked);
    plan = masked ? FindPlan(s.masked, shape) : nullptr;
  }
  if (plan != nullptr && !RememberLine(plan->planned, s.line, s.size, s.masked)) return nullptr;
  return plan;
}

// The answer as it goes of a line without plan, which it keeps as the plan
// of the lines that mask as this one when it answers.
Cut AnswerAndPlan(LineState& s, bool masked, int& goodCount) {
  s.pieceCount = 0;
  const Cut cut = CutLine(s, true, masked, goodCount);
  if (cut != Cut::Whole || !masked || s.pieceCount > PlanItemLimit) return cut;
  kept.lastPlan = KeepPlan(s.masked, s.planItems, s.pieceCount, theVariables.Shape());
  if (kept.lastPlan != nullptr && !RememberLine(kept.lastPlan->planned, s.line, s.size, s.masked)) {
    kept.lastPlan->hash = 0;  // never: a line that masked fits
    kept.lastPlan = nullptr;
  }
  return cut;
}

// The line cut with its tokens recorded, then each group answered down the
// whole ladder; nothing is changed until the whole line is cut.
std::optional<int> RecordAndAnswer(LineState& s, std::string& text) {
  s.neededMore = false;
  s.tokenCount = 0;
  s.itemCount = 0;
  int goodCount = 0;
  if (CutLine(s, false, false, goodCount) != Cut::Whole) return std::nullopt;
  ScanningMark mark;
  s.used = 0;
  for (uint16_t i = 0; i < s.itemCount; ++i) {
    const Item& item = s.items[i];
    if (item.group.firstToken == item.tokenEnd) {
      s.AppendFromLine(s.line + item.group.start, item.group.end - item.group.start);
    } else {
      GroupResult result;
      goodCount += AnswerGroup(s, item.group, true, result) == Answer::Evaluated;
    }
  }
  text.assign(s.out, 0, s.used);
  return goodCount;
}

}  // namespace

std::optional<int> ScanLineGroups(std::string& text, double* place) {
  const size_t size = text.size();
  if (size == 0 || size > MaxScanned || scanning) return std::nullopt;
  LineState& s = lineState;
  memcpy(s.line, text.data(), size);
  s.line[size] = '"';
  s.size = size;
  s.place = place;
  s.valueBefore = place != nullptr ? *place : 0.0;
  if (s.out.size() < LineHeadroom) s.out.resize(LineHeadroom);
  bool rendered = false;
  bool masked = false;
  LinePlan* plan = FindLinePlan(s, rendered, masked);
  if (plan != nullptr) {
    if (kept.lastPlan != nullptr && kept.lastPlan != plan) kept.lastPlan->next = plan;
    kept.lastPlan = plan;
  }
  // A line without plan that masks as one that needed more is cut and
  // answered group by group at once too.
  const uint32_t mask = masked ? s.masked.hash : 0;
  if (plan != nullptr ? !plan->needsMore : !kept.NeededMore(mask)) {
    s.used = 0;
    int goodCount = 0;
    const Cut cut = rendered          ? FollowRendering(s, *plan, goodCount)
                    : plan != nullptr ? FollowPlan(s, *plan, goodCount)
                                      : AnswerAndPlan(s, masked, goodCount);
    if (cut == Cut::Whole) {
      text.assign(s.out, 0, s.used);
      return goodCount;
    }
    s.GiveUp();
    if (cut == Cut::Declined) return std::nullopt;
  }
  const std::optional<int> answer = RecordAndAnswer(s, text);
  // The next line of this plan, or that masks as this one, is cut and
  // answered group by group at once while its groups need more than a plan gives.
  if (answer.has_value()) {
    if (plan != nullptr) {
      plan->needsMore = s.neededMore;
    } else {
      kept.NoteNeededMore(mask, s.neededMore);
    }
  }
  return answer;
}
