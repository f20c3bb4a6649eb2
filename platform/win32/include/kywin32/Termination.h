#pragma once
// The program has been told to end (SIGTERM, SIGINT): long work that polls this stops at its next check, and
// message boxes no longer wait for an answer (their text goes to standard error, the default button answers).
// Set from a signal handler, so it is one lock-free flag and nothing else.
namespace kywin32 {

void RequestTermination();
bool IsTerminationRequested();

}  // namespace kywin32
