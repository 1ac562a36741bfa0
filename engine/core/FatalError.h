#pragma once
// The one fatal report: formats the message (bounded to 512 bytes), releases
// what the registered clean-ups release, shows it under "Exit error." and ends
// the process with a non-zero status.
[[noreturn]] void FatalError(const char* format, ...) __attribute__((format(printf, 1, 2)));
