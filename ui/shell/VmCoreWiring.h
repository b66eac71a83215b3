// The one place where the window layer's core hooks are connected to the bridge.
#pragma once

// Fills the shell's and the panels' core hooks; call once before the launch sequence.
void wireCoreCalls();
