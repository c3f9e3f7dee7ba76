/*scene.pov:6*/	count= 5 
/*scene.pov:7*/	keep= 1 
/*scene.pov:9*/	count  1 
/*scene.pov:12*/	 1 
/*scene.pov:14*/	 7 
/*scene.pov:16*/	r1= 77 
/*scene.pov:17*/	r2= 5628 
/*scene.pov:19*/	r3= 77 
/*scene.pov:21*/	r4= 77 
/*scene.pov:22*/	CAPS #IF ( 0 ) #Message 
/*scene.pov:23*/	#declare Radius= 6.2831854 
