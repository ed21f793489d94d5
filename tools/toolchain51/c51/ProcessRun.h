#pragma once
// Running SDCC and A51 from C51 and keeping what they print.
#include <string>
#include <vector>

namespace wb51::c51 {

// The result of RunProgram for a program stopped at its time limit.
constexpr int TimedOut = -2;

// Runs program with args (without the program's own name) and waits, at
// most timeoutSeconds when that is above 0 (then the program is killed);
// standard output and standard error go to outputFile. Returns the exit
// status, -1 when the program could not be started, or TimedOut.
int RunProgram(const std::string& program, const std::vector<std::string>& args, const std::string& outputFile,
               int timeoutSeconds = 0);

// The program of that name in the folders of PATH; empty when none.
std::string FindOnPath(const std::string& name);

}  // namespace wb51::c51
