#pragma once
// The map side of the texts' world services, answered from the
// Map class. The level's own world implementations derive from these and add
// what belongs to the level, the viewport and the input.
#include "engine/core/TextWorld.h"

class MapTextWorld : public TextWorld {
public:
    Map* FindMapByName(const char* name) override;
    const char* MapName(const Map* map) override;
    std::int32_t MapWidth(const Map* map) override;
    std::int32_t MapHeight(const Map* map) override;
    float MapWorldX(const Map* map) override;
    float MapWorldY(const Map* map) override;
    std::int32_t MapViewportX(const Map* map) override;
    std::int32_t MapViewportY(const Map* map) override;
    void SetMapParallax(Map* map, float x, float y) override;
    void AddMapText(Map* map, Variable* text) override;
    void ResetMapTextLists() override;
};
