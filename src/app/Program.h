#pragma once
// The park program: sets up the data directory, the log, the settings store
// and the device services, builds the world from the scene, runs it (in a
// window or headless) and reports.
#include <string>
#include <vector>

// Runs the program with the given arguments (without the program name);
// returns the exit status (0 done, 1 failure while running, 2 bad input).
int RunProgram(const std::vector<std::string>& args);
