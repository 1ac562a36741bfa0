#pragma once
// Guards what the network receive threads share with the main thread: every
// sprite's queue of received input (and the game object's flag that all of a
// frame's inputs arrived); PlayerLock guards the session's player data.
#include <mutex>

extern std::mutex InputLock;
extern std::mutex PlayerLock;
