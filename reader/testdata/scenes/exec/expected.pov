/*made.txt:1*/	run by the shell 
