// Descriptors that the passes of one run hand each other across the batch, each named by an environment variable.
#pragma once

// The descriptor that an earlier program of this run handed on under the
// variable's name, when it is open and check accepts it; -1 otherwise. The
// variable leaves the environment, and the descriptor is closed in the
// commands that this program runs, until it is handed on again.
int TakeHandedDescriptor(const char* variable, bool (*check)(int descriptor));

// Keeps the descriptor open in the batch this program hands over to, and
// in every program the batch starts, which find it under the variable's name.
void HandDescriptorOn(const char* variable, int descriptor);
