// An animation: three passes of a render loop, one frame each.
// Render it with:  kalvane +Ispin.pov +W160 +H120
// The frames are data.000, data.001 and data.002 (POV-Ray 3.7 adds .tga).
#version 3.7;
global_settings { assumed_gamma 1.0 }

#loop "_loop>=2"              // pass 0, 1 and 2, then stop
#eval _ext = _loop            // the frame number becomes the file extension
#eval Turn = _loop*30

camera { location <0, 2.5, -5> look_at <0, 0, 0> }
light_source { <3, 6, -5> color rgb <1, 1, 1> }
box { <-1, -1, -1>, <1, 1, 1> rotate <0, Turn, 0>
  pigment { color rgb <1, 0.6, 0.1> } }
