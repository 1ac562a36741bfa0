#pragma once
// The map side of the sprites' and texts' world services, answered from the
// Map class. The level's own world implementations derive from these and add
// what belongs to the level, the viewport and the input.
#include "engine/core/TextWorld.h"
#include "engine/world/SpriteWorld.h"

class MapSpriteWorld : public SpriteWorld {
public:
    Map* FindMapByName(const char* name);
    std::int32_t MapKind(const Map* map);
    float MapPositionX(const Map* map);
    float MapPositionY(const Map* map);
    float MapWorldX(const Map* map);
    float MapWorldY(const Map* map);
    node* FindAlarm(Map* map, const char* name);
    Map* GetDummyMap();
    node* MapAsNode(Map* map);
    Map* NodeAsMap(node* object);
};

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
