#pragma once
// Where a fatal error ends up. The engine's FatalError formats its text and
// hands it here; the sink runs the registered clean-ups (input devices, the
// display, ...), shows the text and ends the process with a non-zero status.
// Tests install a handler that throws FatalErrorRaised instead, so they can
// catch the formatted text.
#include <functional>
#include <stdexcept>
#include <string>

namespace platform {

class FatalErrorRaised : public std::runtime_error {
public:
    FatalErrorRaised(std::string caption, std::string text)
        : std::runtime_error(text), caption_(std::move(caption)), text_(std::move(text)) {}
    const std::string& caption() const { return caption_; }
    const std::string& text() const { return text_; }

private:
    std::string caption_;
    std::string text_;
};

// A handler may throw; if it returns, the process exits with status 1.
using FatalHandler = std::function<void(const std::string& caption, const std::string& text)>;

// Replaces the handler (nullptr restores the default: clean-ups, the message
// box through the installed shower, stderr, exit(1)). Returns the old one.
FatalHandler SetFatalHandler(FatalHandler handler);

// How the default handler shows the text (the backends install a message box).
using FatalShower = std::function<void(const std::string& caption, const std::string& text)>;
void SetFatalShower(FatalShower shower);

// Clean-ups the default handler runs, latest first, before showing the text.
void AddFatalCleanup(std::function<void()> cleanup);

[[noreturn]] void RaiseFatal(const std::string& caption, const std::string& text);

// A handler for tests: throws FatalErrorRaised.
void ThrowingFatalHandler(const std::string& caption, const std::string& text);

}  // namespace platform
