/*scene.pov:1*/	before 
/*stop.inc:1*/	inc one 
/*scene.pov:3*/	after 
/*scene.pov:5*/	last 
