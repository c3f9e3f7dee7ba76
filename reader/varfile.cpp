// Variable list files: every variable as a name=value line, read back by evaluating each line.
#include "reader/varfile.h"

#include <cstdio>

#include "diagnostics/diagnostics.h"
#include "fastpath/evaluateline.h"
#include "textfile/textfile.h"
#include "vars/variablelist.h"

void ReadVariableFile(const std::string& name) {
  CTextFile file;
  file.Open(name, ModeRead);
  if (!file.IsOpen()) ReportError("Can not open <%s> for reading", name.c_str());
  printf("\nReading variable list file: <%s>", name.c_str());

  // The lines are evaluated as they stand: no directives, no comments.
  char buffer[512];
  std::string line;
  do {
    file.ReadLine(buffer, sizeof buffer);
    line.assign(buffer);
    EvaluateLine(line, nullptr);
  } while (!file.AtEnd());
  file.Close();
}

void WriteVariableFile(const std::string& name) {
  CTextFile file;
  file.Open(name, ModeCreate);
  if (!file.IsOpen()) ReportError("Can not open <%s> for writing", name.c_str());
  printf("\nWriting variable list file: <%s>", name.c_str());

  // A lost line would silently lose a variable for the next pass, so a
  // failed write is fatal.
  std::string line;
  for (const auto& variable : theVariables) {
    line = variable->GetName();
    line += '=';
    line += FormatNumber(variable->GetValue());
    if (!file.WriteLine(line.c_str())) ReportError("Can not write to <%s>", name.c_str());
  }
  if (!file.Flush()) ReportError("Can not write to <%s>", name.c_str());
  file.Close();
}
