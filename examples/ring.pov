// A ring of spheres: variables, expressions in degrees and a #repeat loop.
// Render it with:  kalvane +Iring.pov +W320 +H240
#version 3.7;
global_settings { assumed_gamma 1.0 }

#eval Count = 12              // how many spheres
#eval Ring = 2.5              // the radius of the ring
#eval k = 0

camera { location <0, 4, -6.5> look_at <0, -0.3, 0> }
light_source { <4, 8, -6> color rgb <1, 1, 1> }
plane { <0, 1, 0>, -0.6 pigment { color rgb <0.9, 0.9, 0.8> } }

#repeat
  #eval Turn = k*360/Count
  sphere { <Ring*cos(Turn), 0, Ring*sin(Turn)>, 0.25 + k/Count*0.3
    pigment { color rgb <k/Count, 0.4, 1-k/Count> } }
  #eval k = k + 1
#until (k >= Count)
