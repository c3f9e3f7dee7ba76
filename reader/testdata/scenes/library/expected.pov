/*lib.inc:1*/	from library 
/*scene.pov:2*/	back 
