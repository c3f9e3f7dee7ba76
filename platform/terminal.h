// The terminal keys are read from, and its mode: raw while Kalvane reads keys, normal again at every exit.
#pragma once

// The terminal keys come from: standard input when it is one, else the
// controlling terminal of the process; -1 when there is none, and a pipe or
// file on standard input is then left alone by the poll for keys.
int TerminalDescriptor();
// Switches that terminal to non-canonical mode without echo (once; nothing
// without a terminal) and registers the restore for every exit, SIGINT and
// SIGTERM included.
void TerminalEnterRaw();
// Gives the terminal back its normal mode (before a command runs, before a
// hand-over, at exit); TerminalEnterRaw switches it back.
void TerminalRestore();
// Whether the terminal is the controlling terminal of a job in the
// background: such a job has no keyboard, and touching the terminal would stop it.
bool TerminalInBackground();
// Whether TerminalEnterRaw has switched the terminal to raw mode and nothing
// has given it its normal mode back since.
bool TerminalIsRaw();
// The end of a handler that has given the terminal back its mode: the process
// dies by the signal as its default action would (async-signal-safe).
void DieBySignal(int signalNumber);
