#pragma once

// SIGINT, SIGTERM and SIGHUP (Ctrl+C, a kill, a terminal or session closing) end the program along its
// normal path, so that the embedded server is released and the last copy stops it: from install() on,
// such a signal is only remembered, and ends the event loop as soon as one runs.
namespace QuitSignals {

// Call first thing in main(), before anything that a signal must not cut short. Installing again does
// nothing.
void install();
// True once one of the signals came.
bool received();
// From now on the application's event loop ends on such a signal, at once when one came already.
void quitEventLoop();

}  // namespace QuitSignals
