/*scene.pov:1*/	x= 4 
/*scene.pov:4*/	x 
/*scene.pov:6*/	 4 
