#include "self.pov"
