#pragma once
// A window of an X server read back as a picture, for the tests that run the
// program in a real window. The X headers stay in XScreen.cpp: their macros
// (None, Bool, Status) clash with the test framework's names.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/platform/Surface.h"

namespace testsupport {

class XScreen {
public:
    explicit XScreen(const std::string& display);
    ~XScreen();
    XScreen(const XScreen&) = delete;
    XScreen& operator=(const XScreen&) = delete;
    bool Open() const;

    // Finds the mapped top-level window of that size; false while there is none.
    bool FindWindow(std::int32_t width, std::int32_t height);
    // The found window's picture as the screen shows it; none while the
    // window is gone (it is looked for again at the next capture).
    std::optional<platform::Surface> Capture();

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace testsupport
