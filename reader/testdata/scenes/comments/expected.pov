/*scene.pov:1*/	ab 
/*scene.pov:2*/	a / b a * b 
/*scene.pov:3*/	x= 2 
/*scene.pov:4*/	box 
/*scene.pov:6*/	sphere 
/*scene.pov:7*/	cone 
/*scene.pov:9*/	plane / 
/*scene.pov:10*/	a 
/*scene.pov:11*/	c 
/*scene.pov:15*/	torus 
