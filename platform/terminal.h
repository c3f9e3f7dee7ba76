// The terminal mode of standard input: raw while Kalvane reads keys, normal again at every exit.
#pragma once

// Switches a terminal on standard input to non-canonical mode without echo
// (once; nothing for a pipe or file) and registers the restore for every
// exit, SIGINT and SIGTERM included.
void TerminalEnterRaw();
// Gives the terminal back its normal mode (before a command runs, before a
// hand-over, at exit); TerminalEnterRaw switches it back.
void TerminalRestore();
// Whether standard input is the controlling terminal of a job in the
// background: such a job has no keyboard, and touching the terminal would stop it.
bool TerminalInBackground();
// Whether TerminalEnterRaw has switched the terminal to raw mode and nothing
// has given it its normal mode back since.
bool TerminalIsRaw();
// The end of a handler that has given the terminal back its mode: the process
// dies by the signal as its default action would (async-signal-safe).
void DieBySignal(int signalNumber);
