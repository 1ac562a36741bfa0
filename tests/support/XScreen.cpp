#include "support/XScreen.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace testsupport {

namespace {
// A window can go away between finding it and reading it (the program makes
// its window again when it switches modes); the request then fails, which
// must not end the test as the default handler would.
int lastError = 0;
int RecordError(Display*, XErrorEvent* e) {
    lastError = e->error_code;
    return 0;
}
}  // namespace

struct XScreen::State {
    Display* display = nullptr;
    Window window = 0;
    std::int32_t width = 0, height = 0;
};

XScreen::XScreen(const std::string& display) : state_(std::make_unique<State>()) {
    state_->display = XOpenDisplay(display.c_str());
    XSetErrorHandler(&RecordError);
}

XScreen::~XScreen() {
    if (state_->display) XCloseDisplay(state_->display);
}

bool XScreen::Open() const { return state_->display != nullptr; }

bool XScreen::FindWindow(std::int32_t width, std::int32_t height) {
    if (!state_->display) return false;
    Window root = DefaultRootWindow(state_->display), parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(state_->display, root, &root, &parent, &children, &count)) return false;
    state_->window = 0;
    for (unsigned int i = 0; i < count && !state_->window; ++i) {
        XWindowAttributes a;
        if (XGetWindowAttributes(state_->display, children[i], &a) && a.map_state == IsViewable &&
            a.width == width && a.height == height)
            state_->window = children[i];
    }
    if (children) XFree(children);
    state_->width = width;
    state_->height = height;
    return state_->window != 0;
}

std::optional<platform::Surface> XScreen::Capture() {
    if (!state_->window && !FindWindow(state_->width, state_->height)) return std::nullopt;
    lastError = 0;
    XImage* image = XGetImage(state_->display, state_->window, 0, 0, static_cast<unsigned>(state_->width),
                              static_cast<unsigned>(state_->height), AllPlanes, ZPixmap);
    XSync(state_->display, False);
    if (!image || lastError) {
        if (image) XDestroyImage(image);
        // Looked for again at the next capture.
        state_->window = 0;
        return std::nullopt;
    }
    platform::Surface surface(state_->width, state_->height);
    for (std::int32_t y = 0; y < state_->height; ++y)
        for (std::int32_t x = 0; x < state_->width; ++x)
            surface.SetPixel(x, y, static_cast<std::uint32_t>(XGetPixel(image, x, y)) & 0xFFFFFFu);
    XDestroyImage(image);
    return surface;
}

}  // namespace testsupport
