#pragma once
// The program's switches: QUORVEL_* from the environment and --frames=N,
// --png=path on the command line. A switch whose value the program does not
// take is refused with a message naming it and the values it takes, rather
// than read as something else. An empty value counts as unset.
#include <cstdint>
#include <string>
#include <vector>

struct RunSwitches {
    std::int64_t frames = -1;  // quit after this many frames (-1: run until quit)
    std::string pngPath;       // headless: the last presented picture at the end
    bool realTime = false;     // headless runs keep the real clock
};

// False, with each refusal written to stderr, when a switch has a value it
// does not take; *out then holds what could be read.
bool ReadRunSwitches(const std::vector<std::string>& arguments, RunSwitches* out);
