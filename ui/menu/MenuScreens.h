// Hands the shell the side menu of this folder; call once at start, before the launch
// sequence builds the home view.
#pragma once

void registerMenuView();
