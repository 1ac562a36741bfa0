// Leak detection stays on for every fuzz target. The one exception is what
// fontconfig loses while it reads its own configuration at its first use
// (once a process, before the first input): the leak checks libFuzzer makes
// after an input report everything unreachable at that moment, and these
// blocks would be blamed on the input.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
