// Putting the program-wide state back as it was at program start.
#pragma once

// Puts every program-wide object and flag back to its state at program start
// (for running several passes in one process, as the fuzz targets do).
void ResetProgramState();
