#message before
#exec "echo visible; echo run by the shell > made.txt"
#exec "exit 3"
#exec ""
#include "made.txt"
#message after
