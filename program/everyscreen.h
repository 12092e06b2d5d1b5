#pragma once

// Registers the screens of every code folder, as the program does at start: each menu entry then opens
// its screen.
void registerEveryScreen();
