#pragma once
struct Workspace;

// The main loop: draw the sound list, read one key, carry out one command.
[[noreturn]] void commandLoop(Workspace& ws);
