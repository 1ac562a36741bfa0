/*
 * Formats into a zeroed stack buffer, cutting the text at 511 characters; a null format reports an
 * empty message.
 */
#include "engine/core/FatalError.h"

#include <cstdarg>
#include <cstdio>

#include "engine/platform/FatalSink.h"

void FatalError(const char* format, ...) {
    char text[512] = {};
    if (format) {
        va_list args;
        va_start(args, format);
        std::vsnprintf(text, sizeof text, format, args);
        va_end(args);
    }
    platform::RaiseFatal("Exit error.", text);
}
