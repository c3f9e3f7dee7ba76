// A scene with a misspelt keyword on line 9.
#version 3.7;
global_settings { assumed_gamma 1.0 }
#eval Size = 1.5

camera { location <0, 0, -5> look_at <0, 0, 0> }
light_source { <5, 5, -5> color rgb <1, 1, 1> }

sphere { <0, 0, 0>, Size pigment { colr rgb <1, 0, 0> } }
