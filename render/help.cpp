// The help screen.
#include "render/help.h"

#include <cstdio>

#include "diagnostics/diagnostics.h"

// Writes fixed text to standard output and then ends the process through ExitProgram, so control
// never comes back to the caller. The usage screen leaves with code 5 and the version line with 0,
// which lets a calling batch tell them apart.
void PrintHelp() {
  printf("\nKalvane v.%s", VersionText);
  printf("\n\n");
  // The help test compares this screen byte for byte, odd spellings included, so new wording here
  // needs the same change there.
  printf("Thanks for trying Kalvane, The PovRay's Mathematical pre-processor.\n");
  printf("\nAvailable parameters:\n");
  printf("\n");
  printf("All Pov's 2.2 parameters are available, with '+' and '-' caracters.\n");
  printf("Kalvane parameters must be used with the '/' caracter.\n");
  printf("\n");
  printf("/%c : This message\n", '?');
  printf("/%c : Precise Pov's location (path, name or path+name)\n", 'N');
  printf("/%c : Variable declaration. Can be any valid math declaration.\n", 'V');
  printf("/%c : Print list of variables after parsing, and abort Pov's call.\n", 'P');
  printf("/%c : Input file variable list and declare them (same format as output option).\n", 'I');
  printf("/%c : Output file variable list whith values after parsing.\n", 'O');
  printf("/%c : Loop call scene until param is TRUE (useful with input/output variables).\n", 'L');
  printf("\n");
  ExitProgram(5);
}

void PrintVersion() {
  printf("Kalvane v.%s\n", VersionText);
  ExitProgram(0);
}
