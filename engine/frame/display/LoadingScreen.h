#pragma once
// While one exists the "Loading ..." text is on the screen (set up and shown
// by the constructor).
class LoadingScreen {
public:
    LoadingScreen();
    ~LoadingScreen();
    LoadingScreen(const LoadingScreen&) = delete;
    LoadingScreen& operator=(const LoadingScreen&) = delete;
};
