#message  Hello
#time 90061
#time 7322
#time 0.5
#time 60*60
count = 5
keep = 1
#kill count +1
count keep
#kill
#kill "keep"
keep
#eval e = 7
e
#srand 12
r1 = rand(32767)
r2 = rand(32767)
#srand (6*2)
r3 = rand(32767)
#srand 12.9
r4 = rand(32767)
CAPS #IF (0) #Message
#declare Radius = 2*Pi
