// The directive processor: recognises the nineteen directives in a line and carries them out.
#pragma once

#include <cstdint>
#include <string>

#include "reader/languagestack.h"

using DirectiveResult = int16_t;
inline constexpr DirectiveResult DirectiveConsumed = 0;
inline constexpr DirectiveResult DirectiveJumpBack = 1;
inline constexpr DirectiveResult DirectiveOrdinary = 2;
inline constexpr DirectiveResult DirectiveReturn = 3;
inline constexpr DirectiveResult DirectiveInclude = 4;
inline constexpr DirectiveResult DirectiveAbort = 5;
inline constexpr DirectiveResult DirectiveEval = 6;

DirectiveResult ProcessDirective(const std::string& line, int32_t& position, int32_t& lineCounter,
                                 CLanguageStack& stack);

// What ProcessDirective gives for a line without '#', which names no
// directive: the line is dropped in a skipped region or after #break.
inline DirectiveResult ResultOfLineWithoutDirective(const CLanguageStack& stack) {
  return stack.breakPending != 0 || stack.Skipping() ? DirectiveConsumed : DirectiveOrdinary;
}
