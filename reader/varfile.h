// Variable list files: every variable as a name=value line, read back by evaluating each line.
#pragma once

#include <string>

void ReadVariableFile(const std::string& name);
void WriteVariableFile(const std::string& name);
