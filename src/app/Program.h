#pragma once

// The program from start to end: the single-instance rule, loading the
// data files, the windows, the event loop and the exit code.
int RunTasklume(int argc, char* argv[]);
