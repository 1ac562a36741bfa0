#pragma once
// The broad phase of the sprite collision step: while the frame walks one
// map, the sprites that can be met on it (collidable, active, on that map,
// not the cursor sprite, with a frame) sit in a uniform grid by their placed
// collision boxes, so that a sprite's step tries only those its sweep can
// reach, in display-list order, with the box and frame computed once.
//
// The same record of every sprite of the display lists serves the walkers'
// probes, which may meet any sprite that is not inactive, not the cursor
// sprite and has a frame, on whatever map, by its box in its own map's
// coordinates.
//
// The index follows what changes during the walk: a sprite that moves,
// animates, flips or changes its map or flags tells it (Sprite's setters and
// steps call NoteChange), a display list that gains or loses a sprite changes
// its version, and the map's own position is compared at every query. Outside
// an open pass the step tests every sprite, as it always did.
#include <cstdint>
#include <vector>

#include "engine/platform/Rect.h"

class Frame;
class Map;
class NodeList;
class Sprite;

class SpriteCollisionIndex {
public:
    // A sprite the step may meet, as last seen.
    struct Obstacle {
        Sprite* sprite = nullptr;
        std::int32_t list = 0;         // the display list it is in
        bool active = false;           // can be met at all
        const Frame* frame = nullptr;  // its current frame
        Rect box;                      // its placed collision box, world coordinates
        // What a probe may meet: not inactive, not the cursor sprite, with a
        // frame (probeFrame), at probeBox in its own map's coordinates.
        bool probeable = false;
        const Frame* probeFrame = nullptr;
        Rect probeBox;
        // Its cells, while it is in the grid.
        bool placed = false;
        std::int32_t column0 = 0, row0 = 0, column1 = -1, row1 = -1;
        std::uint32_t stamp = 0;
    };

    // The reach of one step: every box a sweep from here can test lies
    // inside it (left <= right, top <= bottom; world coordinates).
    struct Reach {
        double left = 0, top = 0, right = 0, bottom = 0;
        bool everywhere = false;  // too large or not finite: every sprite is tried
    };

    // The frame opens the index for the walk of one map and closes it after.
    void Open(const Map* map);
    void Close();
    bool Serves(const Map* map) const { return open_ && enabled_ && map == map_; }
    // Off, every step tests every sprite of the display lists, as it would
    // without the index (to compare the two).
    void SetEnabled(bool on) { enabled_ = on; }

    // A sprite's box, frame, map or flags may have changed.
    void Note(const Sprite* sprite);

    // The obstacles the step of `mover` must try for this reach, in the
    // order of the display lists, the mover's own list left out unless it
    // collides in it. Valid until the next call.
    const std::vector<const Obstacle*>& Candidates(const Sprite& mover, const Reach& reach);
    // Every sprite of the display lists in their order, as it is now, for a
    // probe during the walk; null outside an open pass (the probe then walks
    // the display lists). Valid until a sprite changes.
    const std::vector<Obstacle>* Probeable();

private:
    void Sync();
    bool ListsChanged();
    void Rebuild();
    void Refresh(Obstacle& o);
    void Place(std::uint32_t index);
    void Unplace(std::uint32_t index);
    void CellsOf(const Rect& box, std::int32_t* c0, std::int32_t* r0, std::int32_t* c1, std::int32_t* r1) const;
    std::vector<std::uint32_t>& Cell(std::int32_t column, std::int32_t row) {
        return cells_[static_cast<std::size_t>(row) * static_cast<std::size_t>(columns_) + static_cast<std::size_t>(column)];
    }
    void Verify(const Sprite& mover, const Reach& reach) const;

    bool open_ = false;
    bool enabled_ = true;
    bool built_ = false;
    const Map* map_ = nullptr;
    float mapX_ = 0, mapY_ = 0;
    const NodeList* lists_[16] = {};
    std::uint32_t versions_[16] = {};
    std::vector<Obstacle> obstacles_;  // in display-list order
    std::vector<std::uint32_t> dirty_;  // slots of obstacles noted since the last query
    std::vector<const Obstacle*> candidates_;
    std::vector<std::uint32_t> found_;
    std::uint32_t stamp_ = 0;
    // The grid: columns_ x rows_ cells of cellSize_ pixels from (originX_, originY_).
    std::vector<std::vector<std::uint32_t>> cells_;
    std::int32_t columns_ = 0, rows_ = 0;
    std::int64_t originX_ = 0, originY_ = 0, cellSize_ = 64;
};

// The index the frame's sprite steps use.
SpriteCollisionIndex& TheSpriteCollisionIndex();
