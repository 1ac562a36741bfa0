/*
 * Ends the process on a fatal error, working from one shared state. RaiseFatal gives the error to
 * the installed handler; with none it prints the text, runs the clean-ups and calls the shower.
 * The lock covers changes to and copies of the state, not the callbacks themselves.
 */
#include "engine/platform/FatalSink.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace platform {
namespace {

struct SinkState {
    std::mutex lock;
    FatalHandler handler;
    FatalShower shower;
    std::vector<std::function<void()>> cleanups;
    // Set by the first raise that finds no handler and not cleared again.
    bool raising = false;
};

SinkState& State() {
    static SinkState s;
    return s;
}

}  // namespace

FatalHandler SetFatalHandler(FatalHandler handler) {
    std::lock_guard<std::mutex> guard(State().lock);
    FatalHandler old = std::move(State().handler);
    State().handler = std::move(handler);
    return old;
}

void SetFatalShower(FatalShower shower) {
    std::lock_guard<std::mutex> guard(State().lock);
    State().shower = std::move(shower);
}

void AddFatalCleanup(std::function<void()> cleanup) {
    std::lock_guard<std::mutex> guard(State().lock);
    State().cleanups.push_back(std::move(cleanup));
}

void RaiseFatal(const std::string& caption, const std::string& text) {
    // Called from a copy with the lock released, since a handler may throw or install another one
    // and std::mutex is not recursive.
    FatalHandler handler;
    {
        std::lock_guard<std::mutex> guard(State().lock);
        handler = State().handler;
    }
    if (handler) {
        handler(caption, text);
        std::exit(1);
    }

    std::vector<std::function<void()>> cleanups;
    FatalShower shower;
    bool nested;
    {
        std::lock_guard<std::mutex> guard(State().lock);
        nested = State().raising;
        State().raising = true;
        // Emptying the shared list gives each clean-up to one raise only.
        cleanups.swap(State().cleanups);
        shower = State().shower;
    }
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    std::fflush(stderr);
    if (!nested) {
        // A clean-up that fails fatally again must not loop: `nested` stops it.
        for (auto it = cleanups.rbegin(); it != cleanups.rend(); ++it) (*it)();
        if (shower) shower(caption, text);
    }
    std::exit(1);
}

void ThrowingFatalHandler(const std::string& caption, const std::string& text) {
    throw FatalErrorRaised(caption, text);
}

}  // namespace platform
