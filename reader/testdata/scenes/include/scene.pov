start
#include "part.inc"
n = 2
#include "part.inc,n+1,n+2"
#include "part.inc,,2"
#include "part.inc,4"
#include "part.inc,4,2"
#include "part.inc,-1,-3"
#include "empty.inc"
end
