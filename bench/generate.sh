#!/bin/sh
# Generates the benchmark scenes into the folder given, for kalvane (.pov), cpp and gpp (.cpp) and m4 (.m4),
# and the flat scene in POV-Ray 3.7's own language (flat37.pov).
# Kalvane's scenes end their lines with CR LF, as its scenes do; the others get LF.
set -e
cd "$1"
object='pigment { color rgb <0.5, 0.25, 1> } }'

# Flat: 200,000 object lines of literals, variable references and small
# expressions; flat-short is its first tenth and flat-long ten times it, for
# the memory figures. flat37.pov declares r and ends with #error, so that
# POV-Ray stops when it has parsed the scene: its parse is what is timed.
awk -v obj="$object" 'BEGIN {
  printf "#eval r = 1.5\r\n" > "flat.pov"
  printf "#eval r = 1.5\r\n" > "flat-short.pov"
  printf "#eval r = 1.5\r\n" > "flat-long.pov"
  print "#define r 1.5" > "flat.cpp"
  print "define(`r'"'"', `1.5'"'"')dnl" > "flat.m4"
  print "#version 3.7;\n#declare r = 1.5;" > "flat37.pov"
  for (i = 1; i <= 2000000; i++) {
    line = sprintf("sphere { <%d, r*2, 1+2*3>, r/2 %s", i, obj)
    printf "%s\r\n", line > "flat-long.pov"
    if (i > 200000) continue
    printf "%s\r\n", line > "flat.pov"
    if (i <= 20000) printf "%s\r\n", line > "flat-short.pov"
    print line > "flat.cpp"
    print line > "flat37.pov"
    printf "sphere { <%d, r*2, eval(1+2*3)>, r/2 %s\n", i, obj > "flat.m4"
  }
  print "#error \"parsed\"" > "flat37.pov"
}'

# The flat scene in POV-Ray 3 mode: the same lines after a #version 3.7; line
# (cpp and m4 get the flat scene's).
{ printf '#version 3.7;\r\n'; cat flat.pov; } > flat-povray3.pov
cp flat.cpp flat-povray3.cpp
cp flat.m4 flat-povray3.m4

# Loop: a #repeat body of 5 lines run 100,000 times; loop-unrolled holds the
# same 5 lines written out 100,000 times, so that the two give the same
# output but for the line numbers. cpp and m4 have no loop of this kind:
# for both scenes they get the lines written out with the numbers in place.
awk -v obj="$object" 'BEGIN {
  body[1] = "#eval i = i + 1"
  body[2] = "sphere { <i, r*2, 1+2*3>, r/2 " obj
  body[3] = "box { <i, 0, 0>, <i+1, r, 1> " obj
  body[4] = "cylinder { <0, i, 0>, <1, i, 0>, r/4 " obj
  body[5] = "torus { r*3, r/3 translate <i, 0, 0> " obj
  for (f = 0; f < 2; f++) {
    out = f == 0 ? "loop.pov" : "loop-unrolled.pov"
    printf "#eval r = 1.5\r\n#eval i = 0\r\n" > out
  }
  printf "#repeat\r\n" > "loop.pov"
  for (b = 1; b <= 5; b++) printf "%s\r\n", body[b] > "loop.pov"
  printf "#until (i >= 100000)\r\n" > "loop.pov"
  print "#define r 1.5" > "loop.cpp"
  print "define(`r'"'"', `1.5'"'"')dnl" > "loop.m4"
  for (i = 1; i <= 100000; i++) {
    for (b = 1; b <= 5; b++) printf "%s\r\n", body[b] > "loop-unrolled.pov"
    for (f = 0; f < 2; f++) {
      out = f == 0 ? "loop.cpp" : "loop.m4"
      e1 = f == 0 ? "1+2*3" : "eval(1+2*3)"
      printf "sphere { <%d, r*2, %s>, r/2 %s\n", i, e1, obj > out
      printf "box { <%d, 0, 0>, <%d, r, 1> %s\n", i, i + 1, obj > out
      printf "cylinder { <0, %d, 0>, <1, %d, 0>, r/4 %s\n", i, i, obj > out
      printf "torus { r*3, r/3 translate <%d, 0, 0> %s\n", i, obj > out
    }
  }
}'
cp loop.cpp loop-unrolled.cpp
cp loop.m4 loop-unrolled.m4

# Many variables: 10,000 assignments to 10,000 distinct variables, then
# 190,000 lines using them; vars10 is the same scene with 10 variables
# (the same 10,000 assignments, cycling through them). Names and values have
# the same width in both, so that the two scenes and their outputs are of
# one size and only the number of variables differs.
for count in 10000 10; do
  awk -v n="$count" -v obj="$object" 'BEGIN {
    pov = "vars" n ".pov"; c = "vars" n ".cpp"; m = "vars" n ".m4"
    for (i = 0; i < 10000; i++) {
      v = i % n
      printf "#eval v%04d = %d.5\r\n", v, 10000 + v > pov
      printf "#define v%04d %d.5\n", v, 10000 + v > c
      printf "define(`v%04d'"'"', `%d.5'"'"')dnl\n", v, 10000 + v > m
    }
    for (i = 0; i < 190000; i++) {
      a = (i * 7) % n; b = (i * 13 + 5) % n; d = (i * 31 + 11) % n
      printf "sphere { <v%04d, v%04d*2, 1>, v%04d/2 %s\r\n", a, b, d, obj > pov
      printf "sphere { <v%04d, v%04d*2, 1>, v%04d/2 %s\n", a, b, d, obj > c
      printf "sphere { <v%04d, v%04d*2, 1>, v%04d/2 %s\n", a, b, d, obj > m
    }
  }'
done
