// Words of batch lines and option files that hold blanks: written in double quotes, which the readers drop.
#include "platform/quotedword.h"

std::string QuotedWord(const std::string& word) {
  return word.find_first_of(" \t") == std::string::npos ? word : "\"" + word + "\"";
}

std::string UnquotedWord(const std::string& word) {
  if (word.size() >= 2 && word.front() == '"' && word.back() == '"') return word.substr(1, word.size() - 2);
  return word;
}
