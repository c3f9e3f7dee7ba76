#if (1==2)
dropped
#else
kept
#end_of_nothing
#endif
#if (0)
  #if (1)
  inner dropped
  #else
  inner else dropped
  #endif
  #repeat
  #message never
outer dropped
#else
  #if (1)
  nested kept
  #else
  nested dropped
  #endif
#endif
i = 0
#repeat
i = i + 1
body i
#until (i>=3)
j = 0
#repeat
j = j + 1
#if (j==2)
#break
#endif
turn j
#until (0)
after j
#include "ret.inc"
after return
#include "last.inc"
after last
