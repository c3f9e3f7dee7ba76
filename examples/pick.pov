// Includes of line ranges: only the lines asked for reach the scene.
// Render it with:  kalvane +Ipick.pov +W320 +H240
#version 3.7;
global_settings { assumed_gamma 1.0 }
camera { location <0, 1.5, -5> look_at <0, 0, 0> }
light_source { <3, 6, -5> color rgb <1, 1, 1> }

#include "shapes.inc,3,4"          // the red ball: lines 3 to 4
#eval Cone = 9
#include "shapes.inc,Cone,Cone+1"  // the blue cone: lines 9 and 10
