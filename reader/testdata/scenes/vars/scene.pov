x = 4
#output_var "saved.var"
#kill x
x
#input_var "saved.var"
x
