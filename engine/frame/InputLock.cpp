/*
 * Defines the one global mutex; code sharing input state must lock it.
 */
#include "engine/frame/InputLock.h"

std::mutex InputLock;
