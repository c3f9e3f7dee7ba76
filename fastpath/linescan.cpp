// The one scan of a line without include: bytes classified once, groups answered from their text where that is safe.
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
#include "lineeval/lineeval.h"
#include "fastpath/lineplan.h"
#include "povray3/povray3mode.h"
#include "tokenizer/tokenizer.h"
#include "vars/variablelist.h"

namespace {

// Longer texts (only declarations and conditions can be) take the token list.
constexpr size_t MaxScanned = 1024;

// A status no evaluation leaves: set before a group is evaluated, it shows
// afterwards whether the evaluation set one.
constexpr ExprStatus NoStatus = INT16_MIN;

// A token of a group (blank tokens are dropped from groups).
struct Token {
  uint16_t start;
  uint16_t length;
  uint8_t tokenClass;
};

// What the scan found, in line order: text copied as it stands (separators
// and other characters), or a group of tokens.
struct Item {
  uint16_t start;
  uint16_t end;
  uint16_t firstToken;  // for a group: its tokens; firstToken == tokenEnd for a copy
  uint16_t tokenEnd;
};

// Whether the expression calls a function: a name right before '(' (a digit
// before '(' is taken as one too, which only costs the keeping).
bool CallsFunction(const std::string& expression) {
  for (size_t i = 1; i < expression.size(); ++i) {
    if (expression[i] != '(') continue;
    char before = expression[i - 1];
    if ((before >= 'a' && before <= 'z') || (before >= '0' && before <= '9')) return true;
  }
  return false;
}

// The classes of the tokenizer outside and inside parentheses, but for the
// double quote, 0 here: a line with quotes is not this scan's.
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

// The literal an operand stands for: its text (a lone digit read at once),
// or the text of the value of the variable it names, which is read once for
// each value it takes.
NumberLiteral ReadOperand(const CVariable* variable, std::string_view text) {
  if (variable == nullptr) {
    if (text.size() == 1 && text[0] >= '0' && text[0] <= '9') {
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

// Small pieces are copied 16 bytes at a time: the line lies in a buffer with
// that much to spare behind it, and the rebuilt line keeps that much room.
constexpr size_t CopySpare = 16;
constexpr size_t LineHeadroom = 3 * MaxScanned + 2 * CopySpare;

// Copies count bytes of the line, where CopySpare bytes may always be read,
// to where as many may be written.
inline void CopyFromLine(char* to, const char* from, size_t count) {
  if (count <= CopySpare) {
    memcpy(to, from, CopySpare);
  } else {
    memcpy(to, from, count);
  }
}

struct LineScan {
  char line[MaxScanned + CopySpare];
  const char* data = line;
  double* place;
  // The rebuilt line: out[0, used) of a buffer that only grows.
  std::string out;
  size_t used;
  std::string expression;
  std::vector<std::string_view> views;
  // A group of the line needed more than its text and the cache.
  bool neededMore = false;
  // The masks (hashes of masked lines, 0 for a line too long to mask) of the
  // last lines without plan that needed more: a line that masks as one of
  // them goes straight to the scan that keeps the tokens, as lines alike in a
  // scene are likely to need the same (a plan keeps this for its own lines).
  // A loop body's few such lines take turns in it.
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
  Token tokens[MaxScanned + 1];
  Item items[MaxScanned + 1];
  // The variables the last answer from the text or the cache read.
  const CVariable* answerReads[GroupAnswerReads];
  int answerReadCount = 0;
  bool wordAsItStands = false;  // the last answer was a word that named no variable
  // The line masked for its plan, and the pieces the scan finds for a plan.
  MaskedLine masked;
  PlanItem planItems[PlanItemLimit];
  LinePlan* lastPlan = nullptr;  // the plan the last line followed or made
  ChangedBytes changed;          // the bytes in which the line differs from its plan's line

  std::string_view Text(const Token& token) const { return {data + token.start, token.length}; }

  // Room for count bytes and LineHeadroom more: what a line writes of its
  // own text takes no check.
  char* Room(size_t count) {
    if (used + count + LineHeadroom > out.size()) out.resize(2 * (used + count + LineHeadroom));
    return out.data() + used;
  }
  // Where text of the line itself is written: every byte of the line is
  // written at most three times (a one-digit literal between blanks), so
  // LineHeadroom, which the line starts with and every Room keeps, holds it.
  char* LineRoom() { return out.data() + used; }
  void Append(const char* text, size_t count) {
    memcpy(Room(count), text, count);
    used += count;
  }
  // A piece of the line itself, or a token of it with a blank.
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
    char* to = Room(piece.size());
    if (piece.size() <= CopySpare) {
      memcpy(to, piece.data(), CopySpare);
    } else {
      memcpy(to, piece.data(), piece.size());
    }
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
  // A value's text between blanks, formatted in place where it is short.
  void AppendNumber(double value) {
    char* to = Room(ShortNumberSize + 2);
    const size_t size = FormatShortNumber(value, to + 1);
    if (size != 0) {
      to[0] = ' ';
      to[size + 1] = ' ';
      used += size + 2;
    } else {
      AppendValue(FormatNumber(value));
    }
  }
  // The value between blanks, the piece of a group that evaluated.
  void AppendValue(std::string_view text) {
    char* to = Room(text.size() + 2);
    to[0] = ' ';
    memcpy(to + 1, text.data(), text.size());
    to[text.size() + 1] = ' ';
    used += text.size() + 2;
  }
  // The evaluation of the token list, for the groups this scan leaves to it.
  bool ByTokens(const Item& item) {
    neededMore = true;
    views.clear();
    for (uint16_t t = item.firstToken; t < item.tokenEnd; ++t) views.push_back(Text(tokens[t]));
    std::string& piece = expression;
    piece.clear();
    bool evaluated = EvaluateGroupViews(views, piece, place);
    Append(piece.data(), piece.size());
    return evaluated;
  }

  bool Group(const Item& item);
  // A group answered from its text or the cache alone: 1 when it evaluated,
  // 0 when not, -1 when it needs more (an evaluation, an assignment), -2
  // when no kept answer holds for it.
  [[gnu::always_inline]] inline int AnswerFromText(uint16_t start, uint16_t end, uint16_t count, uint8_t firstClass,
                                                   bool assigns);
  // The part of Group that evaluates, apart so that the answers from the
  // text and the cache stay light.
  [[gnu::noinline]] bool Evaluate(const Item& item, std::string_view key, uint32_t hash);
  // A group of one or three tokens without parentheses that no kept answer
  // holds for, answered with the one operation Evaluate does for it without
  // the evaluator: 1 when it did, -1 when the group needs more.
  [[gnu::noinline]] int AnswerOperation(uint16_t start, uint16_t end, uint16_t count, uint32_t hash);
  // AnswerOperation past the answers the variables keep, apart so that
  // those stay light.
  [[gnu::noinline]] int ComputeOperation(uint16_t start, uint16_t end, uint16_t count, uint32_t hash);
  // AnswerOperation's way for a variable and a literal joined by an
  // operator whose answer the variable keeps: 1 when it answered, else 0,
  // having changed nothing.
  [[gnu::always_inline]] inline int AnswerKeptOperation(uint16_t start, uint16_t end);
  // The answer a variable kept, between blanks, with its value and status: 1.
  int AppendDerived(const CVariable::Derived& derived) {
    exprStatus = StatusOk;
    if (place != nullptr) *place = derived.value;
    char* to = Room(sizeof derived.text + 2);
    to[0] = ' ';
    memcpy(to + 1, derived.text, 16);
    to[derived.size + 1] = ' ';
    used += derived.size + 2;
    return 1;
  }
  uint32_t missed = 0;  // the hash of the group AnswerFromText found no answer for
  // A lone variable whose value's text is a plain literal: that value, in
  // place of a kept answer, which would cost more to find than this.
  [[gnu::noinline]] bool AnswerVariable(const CVariable& variable);
  // Keeps the answer written to out from pieceStart on for the group key,
  // good while the variables it read (null entries name none) keep their stamps.
  void KeepAnswer(uint32_t hash, std::string_view key, size_t pieceStart, double value, bool evaluated,
                  bool setsStatus, ExprStatus status, std::span<const CVariable* const> reads);
};

void LineScan::KeepAnswer(uint32_t hash, std::string_view key, size_t pieceStart, double value, bool evaluated,
                          bool setsStatus, ExprStatus status, std::span<const CVariable* const> reads) {
  const size_t pieceSize = used - pieceStart;
  if (key.size() + pieceSize > GroupAnswerText) return;
  GroupAnswer* slot = SlotToKeep(hash);
  if (slot == nullptr) return;
  // The key and the piece each have 16 bytes to read (the line's and the
  // rebuilt line's spare), and the slot 16 to write behind either.
  CopyFromLine(slot->text, key.data(), key.size());
  CopyFromLine(slot->text + key.size(), out.data() + pieceStart, pieceSize);
  slot->keySize = static_cast<uint8_t>(key.size());
  slot->pieceSize = static_cast<uint8_t>(pieceSize);
  slot->value = value;
  slot->evaluated = evaluated;
  slot->setsStatus = setsStatus;
  slot->status = status;
  slot->shape = theVariables.Shape();
  uint8_t readCount = 0;
  for (const CVariable* variable : reads) {
    if (variable == nullptr) continue;
    slot->reads[readCount++] = {variable, variable->Stamp()};
  }
  slot->readCount = readCount;
}

// A group that assigns nothing: a lone word or literal that names no
// variable answered from its text; else the answer from the cache while the
// variables it read keep their values; else the expression built and
// evaluated, and kept when its evaluation had no effect beyond its status.
bool LineScan::Group(const Item& item) {
  const uint16_t count = static_cast<uint16_t>(item.tokenEnd - item.firstToken);
  const Token* first = tokens + item.firstToken;
  const CVariableList& variables = theVariables;
  // In POV-Ray 3 mode a group that begins with '*', '/' or '^' continues
  // POV-Ray's expression before it: the token list's evaluation gives it back.
  if (povray3Mode) {
    const char c = data[first->start];
    if (ContinuesPovrayExpression(c)) return ByTokens(item);
  }
  if (count == 1) {
    std::string_view token = Text(*first);
    const auto c = static_cast<unsigned char>(token.front());
    if (first->tokenClass == ClassWord && variables.FindVariable(token) == nullptr) {
      if (StartsRefusedWord[c]) {
        AppendTokenWithBlank(token);
        return false;
      }
      if (c >= '0' && c <= '9' && token.size() == 1) {  // a digit is its own value's text
        if (place != nullptr) *place = c - '0';
        AppendLiteral(token);
        return true;
      }
      if (c >= '0' && c <= '9') {
        if (NumberLiteral literal = ScanNumberLiteral(token); literal.plain) {
          if (place != nullptr) *place = literal.value;
          if (literal.asItStands) {
            AppendLiteral(token);
          } else {
            AppendNumber(literal.value);
          }
          return true;
        }
      }
    }
  }
  for (uint16_t t = 0; t < count; ++t) {
    if (first[t].tokenClass == ClassAssign) return ByTokens(item);
  }

  const std::string_view key(data + item.start, item.end - item.start);
  uint32_t hash = 0;  // 0: the key is not kept
  if (key.size() <= GroupAnswerKeyLimit) {
    hash = GroupKeyHash(key);
    if (const GroupAnswer* kept = KeptAnswer(hash, key, variables)) {
      AppendPiece(kept->Piece());
      if (kept->setsStatus) exprStatus = kept->status;
      if (kept->evaluated && place != nullptr) *place = kept->value;
      return kept->evaluated;
    }
    if (AnswerOperation(item.start, item.end, count, hash) > 0) return true;
  }
  return Evaluate(item, key, hash);
}

// A group no answer is kept for: the expression built and evaluated, and its
// answer kept (when the key has a hash) if the evaluation had no effect
// beyond its status.
bool LineScan::Evaluate(const Item& item, std::string_view key, uint32_t hash) {
  neededMore = true;
  const uint16_t count = static_cast<uint16_t>(item.tokenEnd - item.firstToken);
  const Token* first = tokens + item.firstToken;
  const CVariableList& variables = theVariables;
  const CVariable* reads[GroupAnswerReads];
  int readCount = 0;
  bool keepable = hash != 0;
  // The variable each token names, for the first tokens kept apart.
  const CVariable* operands[3] = {nullptr, nullptr, nullptr};
  for (uint16_t t = 0; t < count; ++t) {
    if (const CVariable* variable = variables.FindVariable(Text(first[t]))) {
      if (t < 3) operands[t] = variable;
      if (readCount < GroupAnswerReads) {
        reads[readCount] = variable;
      } else {
        keepable = false;
      }
      ++readCount;
    }
  }
  // A lone token that is no variable's name and not answered above: the
  // evaluation of the token list decides whether it stands as its own text.
  if (count == 1 && readCount == 0) return ByTokens(item);

  keepable = keepable && MathErrorFlag == 0;  // a math error is reported on its line
  const ExprStatus before = exprStatus;
  if (keepable) exprStatus = NoStatus;
  double value = 0.0;
  const size_t pieceStart = used;
  // Two shapes answered as the evaluator answers them, without it: a lone
  // variable, and two operands joined by one of + - * /, each operand a
  // variable or a literal whose text the number reader reads as a plain
  // literal (no sign, at most 15 digits). The evaluator gives them the value
  // of the one operation and status 0; a division by zero is left to it.
  auto operand = [&](int t) { return ReadOperand(operands[t], Text(first[t])); };
  bool shortcut = false;
  bool asItStands = false;  // the value's text is the lone variable's
  if (count == 1) {
    NumberLiteral lone = operand(0);
    shortcut = lone.plain;
    asItStands = lone.asItStands;
    value = lone.value;
  } else if (count == 3 && first[1].tokenClass == ClassOperator && first[1].length == 1) {
    const char op = data[first[1].start];
    NumberLiteral left = operand(0);
    NumberLiteral right = operand(2);
    shortcut = left.plain && right.plain && op != '^' && op != '!' && !(op == '/' && right.value == 0.0);
    value = op == '+' ? left.value + right.value
            : op == '-' ? left.value - right.value
            : op == '*' ? left.value * right.value
            : op == '/' && shortcut ? left.value / right.value
                                     : 0.0;
  }
  bool evaluated = shortcut;
  if (shortcut) {
    exprStatus = StatusOk;
  } else {
    expression.clear();
    for (uint16_t t = 0; t < count; ++t) {
      const CVariable* variable = t < 3 ? operands[t] : variables.FindVariable(Text(first[t]));
      if (variable != nullptr) {
        expression += '(';
        expression += variable->ValueText();
        expression += ')';
      } else {
        expression.append(Text(first[t]));
      }
    }
    // A function may have effects: its group's answer is not kept.
    if (keepable && CallsFunction(expression)) {
      keepable = false;
      exprStatus = before;
    }
    evaluated = EvaluateExpression(expression, value) == StatusOk;
  }
  if (evaluated) {
    if (place != nullptr) *place = value;
    if (asItStands) {
      AppendValue(operands[0]->ValueText());
    } else {
      AppendNumber(value);
    }
  } else {
    for (uint16_t t = 0; t < count; ++t) AppendTokenWithBlank(Text(first[t]));
  }
  if (!keepable) return evaluated;
  const bool setsStatus = exprStatus != NoStatus;
  if (!setsStatus) exprStatus = before;
  if (MathErrorFlag != 0) return evaluated;
  KeepAnswer(hash, key, pieceStart, value, evaluated, setsStatus, exprStatus, {reads, static_cast<size_t>(readCount)});
  return evaluated;
}

inline int LineScan::AnswerFromText(uint16_t start, uint16_t end, uint16_t count, uint8_t firstClass, bool assigns) {
  if (assigns) return -1;
  const std::string_view key(data + start, end - start);
  const auto c = static_cast<unsigned char>(key.front());
  if (povray3Mode && ContinuesPovrayExpression(static_cast<char>(c))) return -1;
  const CVariableList& variables = theVariables;
  const CVariable* lone = count == 1 && firstClass == ClassWord ? variables.FindVariable(key) : nullptr;
  answerReadCount = 0;
  wordAsItStands = false;
  if (lone != nullptr) [[unlikely]] {
    answerReads[0] = lone;
    answerReadCount = 1;
    if (AnswerVariable(*lone)) return 1;
  } else if (count == 1 && firstClass == ClassWord) {
    if (StartsRefusedWord[c]) {
      AppendTokenWithBlank(key);
      wordAsItStands = true;
      return 0;
    }
    if (c < '0' || c > '9') return -1;
    if (key.size() == 1) {
      if (place != nullptr) *place = c - '0';
      AppendLiteral(key);
      return 1;
    }
    NumberLiteral literal = ScanNumberLiteral(key);
    if (!literal.plain) return -1;
    if (place != nullptr) *place = literal.value;
    if (literal.asItStands) {
      AppendLiteral(key);
    } else {
      AppendNumber(literal.value);
    }
    return 1;
  }
  if (key.size() > GroupAnswerKeyLimit) return -1;
  const uint32_t hash = GroupKeyHash(key);
  const GroupAnswer* kept = KeptAnswer(hash, key, variables);
  if (kept == nullptr) {
    missed = hash;
    return -2;
  }
  AppendPiece(kept->Piece());
  if (kept->setsStatus) exprStatus = kept->status;
  if (kept->evaluated && place != nullptr) *place = kept->value;
  answerReadCount = kept->readCount;
  for (int i = 0; i < kept->readCount; ++i) answerReads[i] = kept->reads[i].variable;
  return kept->evaluated ? 1 : 0;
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

// Runs end where the next class begins, and the group's last one at its end.
inline int LineScan::AnswerKeptOperation(uint16_t start, uint16_t end) {
  const uint8_t* classes = ScanClasses[ScanOutside].data();
  auto classOf = [classes](const char* at) { return classes[static_cast<unsigned char>(*at)]; };
  const char* const stop = data + end;
  const char* at = data + start;
  const char* first = at;
  if (classOf(at) != ClassWord) return 0;
  while (classOf(++at) == ClassWord) {
  }
  const size_t firstSize = static_cast<size_t>(at - first);
  while (at < stop && classOf(at) == ClassBlank) ++at;
  if (at >= stop || classOf(at) != ClassOperator || classOf(at + 1) == ClassOperator) return 0;
  const char* op = at++;
  while (at < stop && classOf(at) == ClassBlank) ++at;
  if (at >= stop || classOf(at) != ClassWord) return 0;
  const char* second = at;
  while (classOf(++at) == ClassWord) {
  }
  if (at != stop) return 0;
  const size_t secondSize = static_cast<size_t>(at - second);
  const CVariableList& variables = theVariables;
  const CVariable* left = variables.FindVariable({first, firstSize});
  const CVariable* right = variables.FindVariable({second, secondSize});
  if ((left == nullptr) == (right == nullptr) || variables.FindVariable({op, 1}) != nullptr) return 0;
  const int side = left != nullptr ? 0 : 2;
  const char* literal = left != nullptr ? second : first;
  const size_t literalSize = left != nullptr ? secondSize : firstSize;
  if (literalSize > 6) return 0;
  const CVariable* variable = left != nullptr ? left : right;
  const CVariable::Derived* derived = variable->FindDerived(DerivedTag(*op, side, literal, literalSize));
  if (derived == nullptr) return 0;
  // The answer read the variable, which a plan's memo of it must know.
  answerReads[0] = variable;
  answerReadCount = 1;
  return AppendDerived(*derived);
}

// What Evaluate does for a lone variable or two operands joined by one of
// + - * /: the same value, piece, status and kept answer. The tokens are cut
// again from the key, with the classes outside parentheses: a key with a
// parenthesis is left to Evaluate.
int LineScan::AnswerOperation(uint16_t start, uint16_t end, uint16_t count, uint32_t hash) {
  if (count == 3 && AnswerKeptOperation(start, end) != 0) return 1;
  return ComputeOperation(start, end, count, hash);
}

int LineScan::ComputeOperation(uint16_t start, uint16_t end, uint16_t count, uint32_t hash) {
  if (count != 1 && count != 3) return -1;
  // The group's tokens are runs of one class that end where the next class
  // begins, the last one at the group's end: a run needs no check of it.
  const char* const stop = data + end;
  const uint8_t* classes = ScanClasses[ScanOutside].data();
  const char* texts[3];
  size_t sizes[3];
  uint8_t tokenClasses[3];
  const char* at = data + start;
  for (int t = 0; t < count; ++t) {
    while (at < stop && classes[static_cast<unsigned char>(*at)] == ClassBlank) ++at;
    if (at == stop) return -1;
    const uint8_t tokenClass = classes[static_cast<unsigned char>(*at)];
    if (tokenClass == ClassParenthesis) return -1;
    texts[t] = at;
    while (classes[static_cast<unsigned char>(*++at)] == tokenClass) {
    }
    sizes[t] = static_cast<size_t>(at - texts[t]);
    tokenClasses[t] = tokenClass;
  }
  if (at != stop) return -1;  // more tokens than count
  if (count == 3 && (tokenClasses[1] != ClassOperator || sizes[1] != 1)) return -1;
  const CVariableList& variables = theVariables;
  const CVariable* operands[3] = {nullptr, nullptr, nullptr};
  int readCount = 0;
  for (int t = 0; t < count; ++t) {
    operands[t] = variables.FindVariable({texts[t], sizes[t]});
    if (operands[t] != nullptr) answerReads[readCount++] = operands[t];
  }
  answerReadCount = readCount;
  if (readCount == 0 && count == 1) return -1;
  // A variable and a literal of up to six bytes: the variable keeps the
  // answers it gave with such literals, under a tag of the operator, the
  // variable's side and the literal's text.
  uint64_t tag = 0;
  const CVariable* single = nullptr;
  if (count == 3 && readCount == 1 && operands[1] == nullptr) {
    const int side = operands[0] != nullptr ? 0 : 2;
    const size_t size = sizes[2 - side];
    if (size <= 6) {
      single = operands[side];
      tag = DerivedTag(*texts[1], side, texts[2 - side], size);
      if (const CVariable::Derived* derived = single->FindDerived(tag)) return AppendDerived(*derived);
    }
  }
  auto operand = [&](int t) { return ReadOperand(operands[t], {texts[t], sizes[t]}); };
  double value = 0.0;
  bool asItStands = false;
  if (count == 1) {
    NumberLiteral lone = operand(0);
    if (!lone.plain) return -1;
    asItStands = lone.asItStands;
    value = lone.value;
  } else {
    const char op = *texts[1];
    NumberLiteral left = operand(0);
    NumberLiteral right = operand(2);
    if (!left.plain || !right.plain || op == '^' || op == '!' || (op == '/' && right.value == 0.0)) return -1;
    value = op == '+' ? left.value + right.value
            : op == '-' ? left.value - right.value
            : op == '*' ? left.value * right.value
                        : left.value / right.value;
  }
  exprStatus = StatusOk;
  if (place != nullptr) *place = value;
  const size_t pieceStart = used;
  if (asItStands) {
    AppendValue(operands[0]->ValueText());
  } else {
    AppendNumber(value);
  }
  if (MathErrorFlag != 0) return 1;
  const size_t textSize = used - pieceStart - 2;  // the piece is the value's text between blanks
  if (single != nullptr && textSize <= sizeof(CVariable::Derived::text)) {
    CVariable::Derived& derived = single->KeepDerived();
    derived.tag = tag;
    derived.value = value;
    derived.size = static_cast<uint8_t>(textSize);
    memcpy(derived.text, out.data() + pieceStart + 1, textSize);
  }
  KeepAnswer(hash, {data + start, static_cast<size_t>(end - start)}, pieceStart, value, true, true, StatusOk,
             operands);
  return 1;
}

bool LineScan::AnswerVariable(const CVariable& variable) {
  const NumberLiteral lone = ReadOperand(&variable, {});
  if (!lone.plain) return false;
  exprStatus = StatusOk;
  if (place != nullptr) *place = lone.value;
  if (lone.asItStands) {
    AppendValue(variable.ValueText());
  } else {
    AppendNumber(lone.value);
  }
  return true;
}

LineScan lineScan;
bool scanning = false;  // the scan's buffers are in use

// Marks the buffers in use until the line is answered, or a fatal error
// leaves it (a run that goes on after one, as the fuzzing build does, finds
// them free again).
struct ScanningMark {
  ScanningMark() { scanning = true; }
  ~ScanningMark() { scanning = false; }
  ScanningMark(const ScanningMark&) = delete;
  ScanningMark& operator=(const ScanningMark&) = delete;
};

}  // namespace

// How the scan that answers as it goes ended.
enum class Direct { Answered, Record, Decline };

// The scan for lines whose every group is answered from its text or the
// cache: the rebuilt line is written as the line is read, and no token is
// kept. At a group that needs more it gives up (Record), as it gives up at
// what the token list must see (Decline); either way it takes back the status
// and the value it had set, the only effects of the answers it gave.
// With plan, the scan that answered keeps the pieces it found as the plan
// of the lines that mask as this one.
Direct ScanAndAnswer(LineScan& scan, size_t size, double* place, bool& result, const MaskedLine* plan) {
  const char* data = scan.line;
  const ExprStatus statusBefore = exprStatus;
  const double valueBefore = place != nullptr ? *place : 0.0;
  auto giveUp = [&](Direct how) {
    exprStatus = statusBefore;
    if (place != nullptr) *place = valueBefore;
    return how;
  };
  scan.place = place;
  scan.used = 0;
  int goodCount = 0;
  int depth = 0;
  const uint8_t* classes = ScanClasses[ScanOutside].data();
  uint8_t previousClass = data[0] == '(' ? ClassBlank : 0;
  bool afterWord = false;
  // The group being collected.
  bool open = false;
  uint16_t groupStart = 0, groupEnd = 0, groupCount = 0;
  uint8_t groupClass = 0;
  bool assigns = false;
  int pieceCount = 0;  // how many pieces the plan has, PlanItemLimit + 1 when too many
  auto keepPiece = [&](uint16_t start, uint16_t end, uint16_t count, uint8_t firstClass, bool assigning,
                       bool asItStands) {
    if (plan == nullptr || pieceCount > PlanItemLimit) return;
    if (pieceCount < PlanItemLimit) scan.planItems[pieceCount] = {start, end, count, firstClass, assigning, 0, 0, asItStands};
    ++pieceCount;
  };

  // Answers the open group and keeps it for the plan: false when it needs
  // more than its text and the kept answers.
  auto closeGroup = [&] {
    int answer = scan.AnswerFromText(groupStart, groupEnd, groupCount, groupClass, assigns);
    if (answer < 0) [[unlikely]] {
      if (answer == -2) answer = scan.AnswerOperation(groupStart, groupEnd, groupCount, scan.missed);
      if (answer < 0) return false;
    }
    keepPiece(groupStart, groupEnd, groupCount, groupClass, assigns, scan.wordAsItStands);
    goodCount += answer;
    open = false;
    return true;
  };

  for (size_t i = 0; i < size;) {
    const size_t start = i;
    const auto ch = static_cast<unsigned char>(data[i]);
    const uint8_t tokenClass = classes[ch];
    ++i;
    int depthBefore = depth;
    switch (tokenClass) {
      case 0:
        return giveUp(Direct::Decline);
      case ClassParenthesis:
        depth += ch == '(' ? 1 : -1;
        if (depth < 0) return giveUp(Direct::Decline);
        classes = ScanClasses[depth > 0 ? ScanInParentheses : ScanOutside].data();
        break;
      case ClassBlank:
        while (classes[static_cast<unsigned char>(data[i])] == ClassBlank) ++i;
        if (previousClass == ClassWord) afterWord = true;
        previousClass = tokenClass;
        continue;
      default:
        while (classes[static_cast<unsigned char>(data[i])] == tokenClass) ++i;
        break;
    }
    const bool copied = tokenClass == ClassSeparator || tokenClass == ClassOther;
    if (open && (copied || (afterWord && tokenClass == ClassWord)) && !closeGroup()) return giveUp(Direct::Record);
    afterWord = false;
    previousClass = tokenClass;
    if (copied) {
      scan.AppendFromLine(data + start, i - start);
      keepPiece(static_cast<uint16_t>(start), static_cast<uint16_t>(i), 0, 0, false, false);
      continue;
    }
    if (!open) {
      if (depthBefore != 0) return giveUp(Direct::Decline);
      open = true;
      groupStart = static_cast<uint16_t>(start);
      groupCount = 0;
      groupClass = tokenClass;
      assigns = false;
    }
    groupEnd = static_cast<uint16_t>(i);
    ++groupCount;
    assigns = assigns || tokenClass == ClassAssign;
  }
  if (depth != 0) return giveUp(Direct::Decline);
  if (open && !closeGroup()) return giveUp(Direct::Record);
  if (plan != nullptr && pieceCount <= PlanItemLimit) {
    scan.lastPlan = KeepPlan(*plan, scan.planItems, pieceCount, theVariables.Shape());
    if (scan.lastPlan != nullptr && !RememberLine(scan.lastPlan->planned, scan.line, size, scan.masked)) {
      scan.lastPlan->hash = 0;  // never: a line that masked fits
      scan.lastPlan = nullptr;
    }
  }
  result = goodCount == 1;
  return Direct::Answered;
}

// Whether size bytes (1 to 24) at a and b are the same; 24 bytes may be
// read at both.
inline bool SameShortText(const char* a, const char* b, size_t size) {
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
inline bool ReadsHold(const GroupMemo& memo) {
  for (int i = 0; i < memo.readCount; ++i) {
    if (memo.reads[i]->Stamp() != memo.stamps[i]) return false;
  }
  return true;
}

// Whether the memo holds for the group text of size bytes in the line. The
// plan it belongs to holds only while the variable list keeps its shape.
inline bool MemoHolds(const GroupMemo& memo, const char* text, size_t size) {
  if (memo.textSize != size || !SameShortText(memo.text, text, size)) return false;
  return memo.povray3 == povray3Mode && ReadsHold(memo);
}

// Answers group step k of the plan, at [start, end) in the line, as
// ScanAndAnswer answers a group, and keeps the answer in the step's memo:
// 1 or 0 as AnswerFromText, or -1 when the group needs more. kept tells
// whether the memo now holds the answer.
int AnswerPlanStep(LineScan& scan, LinePlan& plan, int k, uint16_t start, uint16_t end, bool& kept) {
  const PlanStep& step = plan.steps[k];
  const ExprStatus before = exprStatus;
  exprStatus = NoStatus;
  const size_t pieceStart = scan.used;
  int answer = scan.AnswerFromText(start, end, step.count, step.firstClass, step.assigns);
  if (answer < 0) [[unlikely]] {
    if (answer == -2) answer = scan.AnswerOperation(start, end, step.count, scan.missed);
    if (answer < 0) return -1;
  }
  const bool setsStatus = exprStatus != NoStatus;
  if (!setsStatus) exprStatus = before;
  const size_t size = end - start;
  const size_t pieceSize = scan.used - pieceStart;
  // What the answer did is kept in any case, for the rendering's count of
  // evaluated groups and its status; the answer itself only when it fits.
  GroupMemo& memo = plan.memos[k];
  memo.evaluated = answer == 1;
  memo.setsStatus = setsStatus;
  memo.status = exprStatus;
  memo.textSize = 0;
  kept = size <= MemoTextLimit && pieceSize <= MemoPieceLimit && MathErrorFlag == 0;
  if (!kept) return answer;
  memo.textSize = static_cast<uint8_t>(size);
  memo.povray3 = povray3Mode;
  memo.pieceSize = static_cast<uint8_t>(pieceSize);
  memo.valueKnown = scan.place != nullptr;
  memo.value = scan.place != nullptr ? *scan.place : 0.0;
  // Whole arrays, which the line and the rebuilt line have bytes enough behind them for.
  memcpy(memo.text, scan.line + start, MemoTextLimit);
  memcpy(memo.piece, scan.out.data() + pieceStart, MemoPieceLimit);
  memo.readCount = static_cast<uint8_t>(scan.answerReadCount);
  for (int i = 0; i < scan.answerReadCount; ++i) {
    memo.reads[i] = scan.answerReads[i];
    memo.stamps[i] = scan.answerReads[i]->Stamp();
  }
  return answer;
}

// Keeps the rebuilt line as the plan's rendering when every group's answer
// is in its memo: the next line that differs from this one only in digits
// copies what did not change from it.
void KeepRendering(LineScan& scan, LinePlan& plan, const RenderedGroup* groups, int groupCount, bool allKept) {
  plan.rendered = allKept && scan.used <= PlanRenderLimit;
  if (!plan.rendered) return;
  plan.renderedPovray3 = povray3Mode;
  plan.renderSize = static_cast<uint16_t>(scan.used);
  memcpy(plan.rendering, scan.out.data(), scan.used);
  plan.groupCount = static_cast<uint8_t>(groupCount);
  int good = 0;
  uint64_t reading = 0;
  uint64_t leaving = 0;
  for (int g = 0; g < groupCount; ++g) {
    plan.groups[g] = groups[g];
    const GroupMemo& memo = plan.memos[groups[g].step];
    good += memo.evaluated;
    if (memo.readCount != 0) reading |= uint64_t{1} << g;
    if (memo.setsStatus) leaving |= uint64_t{1} << g;
  }
  plan.renderGood = static_cast<int8_t>(good);
  plan.groupsReading = reading;
  plan.groupsLeavingStatus = leaving;
}

// The scan of a line that masks as one scanned before: the steps of the
// plan, each in the line's own places; a group whose text and variables
// are as when the plan last answered it gets that answer again, any other is
// answered as ScanAndAnswer answers it, and its answer kept in the plan.
Direct FollowPlan(LineScan& scan, LinePlan& plan, double* place, bool& result) {
  const ExprStatus statusBefore = exprStatus;
  const double valueBefore = place != nullptr ? *place : 0.0;
  scan.place = place;
  scan.used = 0;
  int goodCount = 0;
  bool allKept = true;
  RenderedGroup groups[PlanItemLimit];
  int groupCount = 0;
  const int16_t* shiftAfter = plan.planned.shiftAfter;
  for (int k = 0; k < plan.stepCount; ++k) {
    const PlanStep& step = plan.steps[k];
    if (step.count == 0) {
      scan.AppendFromLine(plan.fixed + step.start, step.end - step.start);
      continue;
    }
    const auto start = static_cast<uint16_t>(step.start + shiftAfter[step.runsBeforeStart]);
    const auto end = static_cast<uint16_t>(step.end + shiftAfter[step.runsBeforeEnd]);
    RenderedGroup& group = groups[groupCount++];
    group = {static_cast<uint8_t>(k), start, end, static_cast<uint16_t>(scan.used), 0};
    const GroupMemo& memo = plan.memos[k];
    if (MemoHolds(memo, scan.line + start, end - start) && (place == nullptr || memo.valueKnown || !memo.evaluated)) {
      memcpy(scan.LineRoom(), memo.piece, MemoPieceLimit);
      scan.used += memo.pieceSize;
      if (memo.setsStatus) exprStatus = memo.status;
      if (memo.evaluated) {
        if (place != nullptr) *place = memo.value;
        ++goodCount;
      }
    } else {
      bool kept = false;
      const int answer = AnswerPlanStep(scan, plan, k, start, end, kept);
      if (answer < 0) {
        exprStatus = statusBefore;
        if (place != nullptr) *place = valueBefore;
        plan.rendered = false;
        return Direct::Record;
      }
      allKept = allKept && kept;
      goodCount += answer;
    }
    group.pieceEnd = static_cast<uint16_t>(scan.used);
  }
  KeepRendering(scan, plan, groups, groupCount, allKept);
  result = goodCount == 1;
  return Direct::Answered;
}

// A line that differs from the rendered one only in the digits changed
// marks, asking for no value: the rendering copied but for the groups whose
// text changed or whose variables did, which are answered anew.
Direct FollowRendering(LineScan& scan, LinePlan& plan, const ChangedBytes& changed, bool& result) {
  const ExprStatus statusBefore = exprStatus;
  const int groupCount = plan.groupCount;
  RenderedGroup* groups = plan.groups;
  // The groups to answer anew: those a changed digit lies in (every digit
  // lies in a group), and those whose variables changed.
  uint64_t renew = 0;
  int g = 0;
  for (size_t word = 0; word < std::size(changed.bits); ++word) {
    for (uint64_t bits = changed.bits[word]; bits != 0; bits &= bits - 1) {
      const size_t at = word * 64 + static_cast<size_t>(std::countr_zero(bits));
      while (g < groupCount && groups[g].end <= at) ++g;
      if (g == groupCount) return FollowPlan(scan, plan, nullptr, result);  // a digit is always in a group
      renew |= uint64_t{1} << g;
    }
  }
  for (uint64_t reading = plan.groupsReading; reading != 0; reading &= reading - 1) {
    const int r = std::countr_zero(reading);
    if (!ReadsHold(plan.memos[groups[r].step])) renew |= uint64_t{1} << r;
  }
  scan.place = nullptr;
  scan.used = 0;
  int goodCount = plan.renderGood;
  size_t from = 0;  // the rendering is copied up to here
  bool allKept = true;
  uint16_t newStart[PlanItemLimit];  // where the pieces answered anew lie in the rebuilt line
  uint16_t newEnd[PlanItemLimit];
  for (uint64_t left = renew; left != 0; left &= left - 1) {
    const int n = std::countr_zero(left);
    const RenderedGroup& group = groups[n];
    const size_t copied = group.pieceStart - from;
    memcpy(scan.Room(copied), plan.rendering + from, copied);
    scan.used += copied;
    from = group.pieceEnd;
    goodCount -= plan.memos[group.step].evaluated;
    newStart[n] = static_cast<uint16_t>(scan.used);
    bool kept = false;
    const int answer = AnswerPlanStep(scan, plan, group.step, group.start, group.end, kept);
    if (answer < 0) {
      exprStatus = statusBefore;
      plan.rendered = false;
      return Direct::Record;
    }
    newEnd[n] = static_cast<uint16_t>(scan.used);
    allKept = allKept && kept;
    goodCount += answer;
  }
  const size_t copied = plan.renderSize - from;
  memcpy(scan.Room(copied), plan.rendering + from, copied);
  scan.used += copied;
  // Which groups read variables and leave a status, with those answered anew.
  uint64_t reading = plan.groupsReading & ~renew;
  uint64_t leaving = plan.groupsLeavingStatus & ~renew;
  for (uint64_t left = renew; left != 0; left &= left - 1) {
    const int n = std::countr_zero(left);
    const GroupMemo& memo = plan.memos[groups[n].step];
    if (memo.readCount != 0) reading |= uint64_t{1} << n;
    if (memo.setsStatus) leaving |= uint64_t{1} << n;
  }
  // The status is the one the last group that left one left.
  exprStatus = leaving == 0 ? statusBefore : plan.memos[groups[63 - std::countl_zero(leaving)].step].status;
  if (renew != 0) {
    // The rebuilt line is the rendering now: the pieces behind one answered
    // anew move by what it grew.
    plan.rendered = allKept && scan.used <= PlanRenderLimit;
    if (plan.rendered) {
      int moved = 0;
      const int lastRenewed = 63 - std::countl_zero(renew);
      for (int n = std::countr_zero(renew); n < groupCount; ++n) {
        RenderedGroup& group = groups[n];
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
      plan.groupsReading = reading;
      plan.groupsLeavingStatus = leaving;
      plan.renderSize = static_cast<uint16_t>(scan.used);
      plan.renderGood = static_cast<int8_t>(goodCount);
      memcpy(plan.rendering, scan.out.data(), scan.used);
    }
  }
  result = goodCount == 1;
  return Direct::Answered;
}

std::optional<bool> ScanLine(std::string& text, double* place) {
  const size_t size = text.size();
  if (size == 0 || size > MaxScanned || scanning) return std::nullopt;
  LineScan& scan = lineScan;
  memcpy(scan.line, text.data(), size);
  scan.line[size] = '"';
  if (scan.out.size() < LineHeadroom) scan.out.resize(LineHeadroom);
  // Lines alike in a scene mostly come one after another, or in turns: the
  // plan of the line before and the plan that followed it last time are
  // asked first whether the line is the one they were last found for with
  // other digits in the same places.
  const uint64_t shape = theVariables.Shape();
  ChangedBytes& changed = scan.changed;
  LinePlan* plan = nullptr;
  for (LinePlan* candidate : {scan.lastPlan, scan.lastPlan != nullptr ? scan.lastPlan->next : nullptr}) {
    if (candidate != nullptr && candidate->hash != 0 && candidate->shape == shape &&
        DiffersOnlyInDigits(candidate->planned, scan.line, size, changed)) {
      plan = candidate;
      RememberDigits(plan->planned, scan.line, size);
      break;
    }
  }
  const bool rendered = plan != nullptr && plan->rendered && plan->renderedPovray3 == povray3Mode && place == nullptr;
  bool masked = false;  // scan.masked is this line's
  if (plan == nullptr) {
    // Then whether the line masks as the line before, else its plan looked up.
    plan = scan.lastPlan;
    if (plan == nullptr || plan->shape != shape || !MatchPlan(*plan, scan.line, size, scan.masked)) {
      masked = MaskDigits(scan.line, size, scan.masked);
      plan = masked ? FindPlan(scan.masked, shape) : nullptr;
    }
    if (plan != nullptr && !RememberLine(plan->planned, scan.line, size, scan.masked)) plan = nullptr;
  }
  if (plan != nullptr) {
    if (scan.lastPlan != nullptr && scan.lastPlan != plan) scan.lastPlan->next = plan;
    scan.lastPlan = plan;
  }
  // A line without plan that masks as one that needed more goes straight to
  // the token list too.
  const uint32_t mask = masked ? scan.masked.hash : 0;
  if (plan != nullptr ? !plan->needsMore : !scan.NeededMore(mask)) {
    bool answered = false;
    const Direct how = rendered          ? FollowRendering(scan, *plan, changed, answered)
                       : plan != nullptr ? FollowPlan(scan, *plan, place, answered)
                                         : ScanAndAnswer(scan, size, place, answered, masked ? &scan.masked : nullptr);
    switch (how) {
      case Direct::Answered:
        text.assign(scan.out, 0, scan.used);
        return answered;
      case Direct::Decline:
        return std::nullopt;
      case Direct::Record:
        break;
    }
  }
  scan.neededMore = false;
  const char* data = scan.line;
  Token* const tokens = scan.tokens;
  Item* const items = scan.items;
  uint16_t tokenCount = 0;
  uint16_t itemCount = 0;

  // The tokenizer's rule: runs of one class, every parenthesis a token of
  // its own, the class table of the situation changed at '(' and ')'. The
  // double quote behind the text ends every run.
  int depth = 0;
  const uint8_t* classes = ScanClasses[ScanOutside].data();
  // The grouping of the token list, on the classes of the tokens: without
  // quotes they are the classes of their first characters.
  uint8_t previousClass = 0;
  bool afterWord = false;
  int groupFirst = -1;  // the first token of the open group
  uint16_t groupStart = 0;  // where its first token begins
  uint16_t groupEnd = 0;    // where its last token ends

  auto closeGroup = [&] {
    if (groupFirst < 0) return;
    items[itemCount++] = {groupStart, groupEnd, static_cast<uint16_t>(groupFirst), tokenCount};
    groupFirst = -1;
  };
  // A token of a group; false when the group would begin inside
  // parentheses, where each group's own count of them goes below zero at a
  // later closing one.
  auto addToGroup = [&](size_t start, size_t end, uint8_t tokenClass, int depthBefore) {
    if (groupFirst < 0) {
      if (depthBefore != 0) return false;
      groupFirst = tokenCount;
      groupStart = static_cast<uint16_t>(start);
    }
    groupEnd = static_cast<uint16_t>(end);
    tokens[tokenCount++] = {static_cast<uint16_t>(start), static_cast<uint16_t>(end - start), tokenClass};
    return true;
  };

  // A text that begins with '(' begins with an empty token, a blank one.
  if (data[0] == '(') previousClass = ClassBlank;
  for (size_t i = 0; i < size;) {
    const size_t start = i;
    const auto ch = static_cast<unsigned char>(data[i]);
    const uint8_t tokenClass = classes[ch];
    ++i;
    switch (tokenClass) {
      case 0:
        return std::nullopt;
      case ClassParenthesis: {
        const int before = depth;
        depth += ch == '(' ? 1 : -1;
        if (depth < 0) return std::nullopt;
        classes = ScanClasses[depth > 0 ? ScanInParentheses : ScanOutside].data();
        if (!addToGroup(start, i, tokenClass, before)) return std::nullopt;
        afterWord = false;
        break;
      }
      case ClassBlank:
        while (classes[static_cast<unsigned char>(data[i])] == ClassBlank) ++i;
        if (previousClass == ClassWord) afterWord = true;
        break;
      case ClassSeparator:
      case ClassOther:
        while (classes[static_cast<unsigned char>(data[i])] == tokenClass) ++i;
        closeGroup();
        afterWord = false;
        items[itemCount++] = {static_cast<uint16_t>(start), static_cast<uint16_t>(i), 0, 0};
        break;
      default:
        while (classes[static_cast<unsigned char>(data[i])] == tokenClass) ++i;
        if (afterWord && tokenClass == ClassWord) closeGroup();
        if (!addToGroup(start, i, tokenClass, depth)) return std::nullopt;
        afterWord = false;
        break;
    }
    previousClass = tokenClass;
  }
  if (depth != 0) return std::nullopt;
  closeGroup();

  // Nothing has been changed so far; from here on the line is answered.
  ScanningMark mark;
  scan.place = place;
  scan.used = 0;
  int goodCount = 0;
  for (uint16_t i = 0; i < itemCount; ++i) {
    const Item& item = items[i];
    if (item.firstToken == item.tokenEnd) {
      scan.AppendFromLine(data + item.start, item.end - item.start);
    } else if (scan.Group(item)) {
      ++goodCount;
    }
  }
  text.assign(scan.out, 0, scan.used);
  // The next line of this plan, or that masks as this one, goes straight to
  // the token list while its groups need more than a plan gives.
  if (plan != nullptr) {
    plan->needsMore = scan.neededMore;
  } else {
    scan.NoteNeededMore(mask, scan.neededMore);
  }
  return goodCount == 1;
}
