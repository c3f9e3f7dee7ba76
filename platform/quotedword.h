// Words of batch lines and option files that hold blanks: written in double quotes, which the readers drop.
#pragma once

#include <string>

// The word as it stands, or in double quotes when it holds a blank or a tab
// (a Linux path may, a DOS one never does), so that a reader that splits at
// blanks takes it whole.
std::string QuotedWord(const std::string& word);

// The word without the double quotes that QuotedWord put around it.
std::string UnquotedWord(const std::string& word);
