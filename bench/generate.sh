#!/bin/sh
# Generates the benchmark scenes into the folder given, for kalvane (.pov), cpp (.cpp) and m4 (.m4).
set -e
cd "$1"
object='pigment { color rgb <0.5, 0.25, 1> } }'

# Flat: 200,000 object lines of literals, variable references and small expressions.
awk -v obj="$object" 'BEGIN {
  print "#eval r = 1.5" > "flat.pov"
  print "#define r 1.5" > "flat.cpp"
  print "define(`r'"'"', `1.5'"'"')dnl" > "flat.m4"
  for (i = 1; i <= 200000; i++) {
    printf "sphere { <%d, r*2, 1+2*3>, r/2 %s\n", i, obj > "flat.pov"
    printf "sphere { <%d, r*2, 1+2*3>, r/2 %s\n", i, obj > "flat.cpp"
    printf "sphere { <%d, r*2, eval(1+2*3)>, r/2 %s\n", i, obj > "flat.m4"
  }
}'

# Loop: a #repeat body of 5 lines run 100,000 times, and the same 500,000 lines written out.
# cpp and m4 have no loop of this kind: they get the written-out lines.
awk -v obj="$object" 'BEGIN {
  print "#eval r = 1.5" > "loop.pov"
  print "#eval i = 0" > "loop.pov"
  print "#repeat" > "loop.pov"
  print "#eval i = i + 1" > "loop.pov"
  print "sphere { <i, r*2, 1+2*3>, r/2 " obj > "loop.pov"
  print "box { <i, 0, 0>, <i+1, r, 1> " obj > "loop.pov"
  print "cylinder { <0, i, 0>, <1, i, 0>, r/4 " obj > "loop.pov"
  print "torus { r*3, r/3 translate <i, 0, 0> " obj > "loop.pov"
  print "#until (i >= 100000)" > "loop.pov"
  print "#eval r = 1.5" > "loop-unrolled.pov"
  print "#define r 1.5" > "loop-unrolled.cpp"
  print "define(`r'"'"', `1.5'"'"')dnl" > "loop-unrolled.m4"
  for (i = 1; i <= 100000; i++) {
    print "#eval i = " i > "loop-unrolled.pov"
    printf "sphere { <i, r*2, 1+2*3>, r/2 %s\n", obj > "loop-unrolled.pov"
    printf "box { <i, 0, 0>, <i+1, r, 1> %s\n", obj > "loop-unrolled.pov"
    printf "cylinder { <0, i, 0>, <1, i, 0>, r/4 %s\n", obj > "loop-unrolled.pov"
    printf "torus { r*3, r/3 translate <i, 0, 0> %s\n", obj > "loop-unrolled.pov"
    for (f = 0; f < 2; f++) {
      out = f == 0 ? "loop-unrolled.cpp" : "loop-unrolled.m4"
      e1 = f == 0 ? "1+2*3" : "eval(1+2*3)"
      printf "sphere { <%d, r*2, %s>, r/2 %s\n", i, e1, obj > out
      printf "box { <%d, 0, 0>, <%d, r, 1> %s\n", i, i + 1, obj > out
      printf "cylinder { <0, %d, 0>, <1, %d, 0>, r/4 %s\n", i, i, obj > out
      printf "torus { r*3, r/3 translate <%d, 0, 0> %s\n", i, obj > out
    }
  }
}'
cp loop-unrolled.cpp loop.cpp
cp loop-unrolled.m4 loop.m4

# Many variables: 10,000 distinct variables, then 190,000 lines using them; and the
# same scene with 10 variables.
for count in 10000 10; do
  awk -v n="$count" -v obj="$object" 'BEGIN {
    pov = "vars" n ".pov"; c = "vars" n ".cpp"; m = "vars" n ".m4"
    for (i = 0; i < 10000; i++) {
      v = i % n
      printf "#eval v%d = %d.5\n", v, v > pov
      printf "#define v%d %d.5\n", v, v > c
      printf "define(`v%d'"'"', `%d.5'"'"')dnl\n", v, v > m
    }
    for (i = 0; i < 190000; i++) {
      a = (i * 7) % n; b = (i * 13 + 5) % n; d = (i * 31 + 11) % n
      printf "sphere { <v%d, v%d*2, 1>, v%d/2 %s\n", a, b, d, obj > pov
      printf "sphere { <v%d, v%d*2, 1>, v%d/2 %s\n", a, b, d, obj > c
      printf "sphere { <v%d, v%d*2, 1>, v%d/2 %s\n", a, b, d, obj > m
    }
  }'
done
