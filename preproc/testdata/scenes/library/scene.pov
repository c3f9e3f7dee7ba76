#include "lib.inc"
back
