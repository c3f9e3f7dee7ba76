before
#include "stop.inc"
after
#include "stop.inc"
last
