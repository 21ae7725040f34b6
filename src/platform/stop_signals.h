#pragma once
// The asks from outside to end the program (SIGTERM, SIGINT, SIGHUP): caught, so that the run
// ends in order at its window's next message pump and says which signal stopped it. A second
// ask of the same kind is not caught: it ends the process as the system would.

namespace qv::plat {

// Catches the three; before any other part of the program starts SDL, which would otherwise
// catch two of them itself and turn them into a quit that reads as a closed window.
void catchStopSignals();
// The signal that asked the program to end, 0 while none has.
int stopSignal();
// "SIGTERM", "SIGINT", "SIGHUP"; "a signal" for another.
const char* stopSignalName(int signal);

} // namespace qv::plat
