// The line-range include: "name[,first[,last]]" read in place of the #include line.
#pragma once

#include <string>

bool IncludeLineRange(const std::string& text);
