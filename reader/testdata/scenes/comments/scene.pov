a/*x*/b
a/b a*b
x = 2 // half
box /* opens
#message hidden
still inside */ sphere
/* one /* two */ still */ cone
// #message not seen
plane /
a/* // */b
hidden */ c
/*
   */

torus
