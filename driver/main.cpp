// The entry point of kalvane.
#include "driver/pass.h"

int main(int argc, char** argv) { RunPass(argc, argv); }
