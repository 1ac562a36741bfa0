#include "game/SceneReader.h"

// Until the engine's scene reader is linked in, a level's scene past its
// sprite graphics is left unread: the level starts empty. The engine's own
// definition replaces this one.
__attribute__((weak)) void ReadScene(GameNode*) {}
