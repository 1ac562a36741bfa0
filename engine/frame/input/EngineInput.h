#pragma once
// What the application frame and the display do with the keyboard and the
// mouse: acquire them with the focus, release them on its loss and on a fatal
// error, and clear their records after a level switch or a display change.
// The default works on the platform's devices; the engine's Keyboard and Mouse
// install their own when they exist.
class EngineInput {
public:
    virtual ~EngineInput() = default;
    virtual void Acquire();
    virtual void Unacquire();
    virtual void AcquireMouse();
    virtual void UnacquireMouse();
    // Keyboard::Clear and Mouse::ClearButtons.
    virtual void Clear();
};

// The installed input (never null). Not owned.
EngineInput& Input();
void SetEngineInput(EngineInput* input);
