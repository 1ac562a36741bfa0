// The program's entry. Until the application exists this only says so: it
// opens no window and runs no game.
#include <cstdio>

int main(int, char**) {
    std::puts("Quorvel: the engine's foundation is built; the application (window, levels, game) is not yet.");
    return 0;
}
