// SIGTERM (the session ending) and SIGINT (Ctrl-C in a terminal) quit the program as its Quit
// command does, instead of killing it where it stands.
#pragma once

// Main thread, once, after the application object exists.
void quitOnTerminationSignals();
