/*
 * Defines two process-wide mutexes; neither is recursive, so a thread must not lock one twice.
 */
#include "engine/frame/input/InputLock.h"

std::mutex InputLock;
std::mutex PlayerLock;
