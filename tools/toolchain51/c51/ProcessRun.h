#pragma once
// Running SDCC and A51 from C51 and keeping what they print.
#include <string>
#include <vector>

namespace wb51::c51 {

// Runs program with args (without the program's own name) and waits;
// standard output and standard error go to outputFile. Returns the exit
// status, or -1 when the program could not be started.
int RunProgram(const std::string& program, const std::vector<std::string>& args, const std::string& outputFile);

// The program of that name in the folders of PATH; empty when none.
std::string FindOnPath(const std::string& name);

}  // namespace wb51::c51
