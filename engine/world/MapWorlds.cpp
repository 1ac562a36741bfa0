/*
 * Forwards the texts' questions and changes to Map objects and to the global map functions. A null
 * map is accepted throughout: getters give zero or an empty name, and changes do nothing.
 */
#include "engine/world/MapWorlds.h"

#include <algorithm>

#include "engine/world/Map.h"


// The :: reaches the global function; without it the method would call itself.
Map* MapTextWorld::FindMapByName(const char* name) { return ::FindMapByName(name); }
const char* MapTextWorld::MapName(const Map* map) { return map ? map->GetName() : ""; }
std::int32_t MapTextWorld::MapWidth(const Map* map) {
    // The cap comes before the cast, so a width above the signed range gives INT32_MAX and not a
    // negative number.
    return map ? static_cast<std::int32_t>(std::min<std::uint32_t>(map->GetWidth(), INT32_MAX)) : 0;
}
std::int32_t MapTextWorld::MapHeight(const Map* map) {
    return map ? static_cast<std::int32_t>(std::min<std::uint32_t>(map->GetHeight(), INT32_MAX)) : 0;
}
float MapTextWorld::MapWorldX(const Map* map) { return map ? map->GetWorldX() : 0.0f; }
float MapTextWorld::MapWorldY(const Map* map) { return map ? map->GetWorldY() : 0.0f; }
std::int32_t MapTextWorld::MapViewportX(const Map* map) { return map ? map->GetViewportX() : 0; }
std::int32_t MapTextWorld::MapViewportY(const Map* map) { return map ? map->GetViewportY() : 0; }
void MapTextWorld::SetMapParallax(Map* map, float x, float y) {
    if (!map) return;
    map->SetParallaxX(x);
    map->SetParallaxY(y);
}
void MapTextWorld::AddMapText(Map* map, Variable* text) {
    // With a null map the text is attached to nothing.
    if (map) map->AddText(text);
}
void MapTextWorld::ResetMapTextLists() { ::ResetMapTextLists(); }
