#pragma once
// A flag libFuzzer takes as this target's default unless the command line
// gives it: LLVMFuzzerInitialize may change the arguments before libFuzzer
// reads them.
#include <cstring>
#include <deque>
#include <string>
#include <vector>

namespace fuzz_support {

inline void DefaultFlag(int* argc, char*** argv, const char* name, const char* value) {
    if (!argc || !argv || *argc < 1) return;
    const std::string given = std::string("-") + name + "=";
    for (int i = 1; i < *argc; ++i)
        if (std::strncmp((*argv)[i], given.c_str(), given.size()) == 0) return;
    // The arguments live as long as the process: libFuzzer keeps pointers into them.
    static std::deque<std::string> added;
    static std::deque<std::vector<char*>> lists;
    added.push_back(given + value);
    std::vector<char*> args(*argv, *argv + *argc);
    args.insert(args.begin() + 1, added.back().data());
    args.push_back(nullptr);
    lists.push_back(std::move(args));
    *argv = lists.back().data();
    ++*argc;
}

}  // namespace fuzz_support
