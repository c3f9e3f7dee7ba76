/*scene.pov:4*/	kept 
/*scene.pov:5*/	#end_of_nothing 
/*scene.pov:18*/	nested kept 
/*scene.pov:23*/	i= 0 
/*scene.pov:25*/	i= 1 
/*scene.pov:26*/	body  1 
/*scene.pov:25*/	i= 2 
/*scene.pov:26*/	body  2 
/*scene.pov:25*/	i= 3 
/*scene.pov:26*/	body  3 
/*scene.pov:28*/	j= 0 
/*scene.pov:30*/	j= 1 
/*scene.pov:34*/	turn  1 
/*scene.pov:30*/	j= 2 
/*scene.pov:36*/	after  2 
/*ret.inc:1*/	inc one 
/*scene.pov:38*/	after return 
/*last.inc:1*/	k= 0 
/*last.inc:3*/	k= 1 
/*last.inc:3*/	k= 2 
/*scene.pov:40*/	after last 
