// Hands the shell the node screen of this folder; call once at start, before the launch
// sequence shows its first screen.
#pragma once

void registerNodeScreens();
