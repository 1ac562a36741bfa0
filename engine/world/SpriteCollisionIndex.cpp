/*
 * Finds, for one map at a time, the sprites that a moving sprite could touch. Open only starts the
 * pass. The first query makes Sync build the records and the grid; later queries rebuild both when
 * a display list or the map's position changed, and otherwise redo just the slots that Note
 * queued. Candidates reads the cells under a reach and returns matches in slot order, while
 * Probeable hands out the records themselves. A sprite finds its record through collisionSlot,
 * which holds only until the next rebuild. Candidates needs a pass opened on a non-null map,
 * because Sync reads through it.
 */
#include "engine/world/SpriteCollisionIndex.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/core/Node.h"
#include "engine/world/Map.h"
#include "engine/world/Sprite.h"
#include "engine/world/SpriteCollisionGeometry.h"
#include "engine/world/SpriteData.h"
#include "engine/world/SpriteWorld.h"

namespace {

// The cell side each rebuild starts from; Rebuild doubles it while the grid would have too many
// cells.
constexpr std::int64_t kCellSize = 64;
constexpr std::int64_t kMaxCells = 4096;

// Rounds down, where plain integer division rounds toward zero, so that coordinates left of or
// above the origin do not share cell 0 with those just inside it. With b = 64, -1 gives -1, -64
// gives -1 and -65 gives -2. The divisor must be positive.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// The box's edges may come in either order, so they are sorted first. Touching counts as overlap:
// a box ending at 31 meets a reach starting at 31.
bool Overlaps(const Rect& box, const SpriteCollisionIndex::Reach& reach) {
    const double l = std::min(box.left, box.right), r = std::max(box.left, box.right);
    const double t = std::min(box.top, box.bottom), b = std::max(box.top, box.bottom);
    return l <= reach.right && r >= reach.left && t <= reach.bottom && b >= reach.top;
}

}  // namespace

// Made on first use and never deleted, so code that runs during program exit can still reach it.
SpriteCollisionIndex& TheSpriteCollisionIndex() {
    static auto* index = new SpriteCollisionIndex();
    return *index;
}

void SpriteCollisionIndex::Open(const Map* map) {
    // A null map leaves the index closed: Serves returns false and Probeable returns null.
    open_ = map != nullptr;
    // Built at the first query, from what the walk has by then.
    built_ = false;
    map_ = map;
    obstacles_.clear();
    dirty_.clear();
}

void SpriteCollisionIndex::Close() {
    open_ = false;
    built_ = false;
    map_ = nullptr;
    obstacles_.clear();
    dirty_.clear();
    candidates_.clear();
}

// Only queues the slot; the record is recomputed at the next query, however often the sprite
// changed in between. Before the first build there is nothing to update, since the build reads
// every sprite anyway.
void SpriteCollisionIndex::Note(const Sprite* sprite) {
    if (!built_ || !sprite) return;
    // A sprite the index does not hold is in no display list, or in one that
    // changed since: the next query builds the index again.
    const std::int32_t slot = sprite->collisionSlot;
    // The slot may be left from an earlier build, so it counts only if it is in range and the
    // record there still names this sprite.
    if (slot < 0 || static_cast<std::size_t>(slot) >= obstacles_.size()) return;
    if (obstacles_[static_cast<std::size_t>(slot)].sprite != sprite) return;
    dirty_.push_back(static_cast<std::uint32_t>(slot));
}

// Compares the list pointers as well as the versions, so a replaced list is noticed even if its
// version happens to match. Both arrays have 16 elements, which kDisplayListCount must not exceed.
bool SpriteCollisionIndex::ListsChanged() {
    SpriteWorld& world = GetSpriteWorld();
    for (std::int32_t i = 0; i < kDisplayListCount; ++i) {
        const NodeList* list = world.DisplayList(i);
        if (list != lists_[i] || (list && list->Version() != versions_[i])) return true;
    }
    return false;
}

void SpriteCollisionIndex::Sync() {
    // This test comes before the queued slots are used, because Refresh reads through the sprite
    // pointers and a changed list may no longer hold those sprites. The map position matters
    // because every placed box includes it.
    if (!built_ || ListsChanged() || map_->worldX != mapX_ || map_->worldY != mapY_) {
        Rebuild();
        built_ = true;
        return;
    }
    for (const std::uint32_t slot : dirty_) {
        Obstacle& o = obstacles_[slot];
        // Refresh overwrites the record, so the old state is kept to tell whether the grid is
        // affected.
        const bool wasActive = o.active;
        const Rect wasBox = o.box;
        Refresh(o);
        // The grid depends only on the active flag and the box. A new frame with the same box, or
        // a sprite that stays inactive, needs no work on the cells.
        if (o.active == wasActive && (!o.active || (o.box.left == wasBox.left && o.box.top == wasBox.top &&
                                                    o.box.right == wasBox.right && o.box.bottom == wasBox.bottom)))
            continue;
        // Set only for an active obstacle; the test below checks the flag before it reads them.
        std::int32_t c0, r0, c1, r1;
        if (o.active) CellsOf(o.box, &c0, &r0, &c1, &r1);
        // A move within the same cells leaves the grid alone: from the origin with 64-pixel cells,
        // a box going from 10..41 to 15..46 stays in column 0.
        if (o.placed && o.active && c0 == o.column0 && r0 == o.row0 && c1 == o.column1 && r1 == o.row1) continue;
        // Unplace uses the cell range stored in the record, so it must run before Place overwrites
        // that range.
        Unplace(slot);
        if (o.active) Place(slot);
    }
    dirty_.clear();
}

// Works in stages: probeable first, then active, which is narrower. A record that fails a stage
// keeps its old box for it, so the flag must be checked before the box is read.
void SpriteCollisionIndex::Refresh(Obstacle& o) {
    const Sprite& s = *o.sprite;
    o.probeable = !s.inactive && s.priority != kCursorSpritePriority;
    o.probeFrame = o.probeable ? s.CurrentFrame() : nullptr;
    // A sprite without a frame takes part in no pair and meets no probe.
    if (!o.probeFrame) o.probeable = false;
    o.active = o.probeable && s.collidable && s.map == map_;
    o.frame = o.active ? o.probeFrame : nullptr;
    if (!o.probeable) return;
    const Rect& r = o.probeFrame->collisionRect[FlipIndexOf(s.flippedX, s.flippedY)];
    o.probeBox = sprite_collision::PlacedBox(r, s.x, s.y);
    if (!o.active) return;
    // The map pointer is not null here, since an active sprite's map equals map_.
    const float ox = s.map->worldX + s.x;
    const float oy = s.map->worldY + s.y;
    o.box = sprite_collision::PlacedBox(r, ox, oy);
}

// The list also holds records that are not probeable, so the caller must check that flag on each
// one.
const std::vector<SpriteCollisionIndex::Obstacle>* SpriteCollisionIndex::Probeable() {
    if (!open_ || !enabled_) return nullptr;
    Sync();
    return &obstacles_;
}

void SpriteCollisionIndex::Rebuild() {
    SpriteWorld& world = GetSpriteWorld();
    obstacles_.clear();
    dirty_.clear();
    mapX_ = map_->worldX;
    mapY_ = map_->worldY;
    for (std::int32_t i = 0; i < kDisplayListCount; ++i) {
        NodeList* list = world.DisplayList(i);
        lists_[i] = list;
        versions_[i] = list ? list->Version() : 0;
        if (!list) continue;
        for (node* n = list->First(); n != list->End(); n = n->next) {
            auto* s = static_cast<Sprite*>(n);
            // The size before the push is the index the record will get. Slots therefore follow
            // display-list order, which the sort in Candidates relies on.
            s->collisionSlot = static_cast<std::int32_t>(obstacles_.size());
            Obstacle o;
            o.sprite = s;
            o.list = i;
            Refresh(o);
            obstacles_.push_back(o);
        }
    }
    // The grid covers the map and every box there is now; boxes that move
    // out of it later sit in its edge cells.
    std::int64_t l = static_cast<std::int64_t>(std::floor(map_->worldX));
    std::int64_t t = static_cast<std::int64_t>(std::floor(map_->worldY));
    std::int64_t r = l + map_->bitmapWidth, b = t + map_->bitmapHeight;
    for (const Obstacle& o : obstacles_) {
        if (!o.active) continue;
        l = std::min<std::int64_t>(l, std::min(o.box.left, o.box.right));
        r = std::max<std::int64_t>(r, std::max(o.box.left, o.box.right));
        t = std::min<std::int64_t>(t, std::min(o.box.top, o.box.bottom));
        b = std::max<std::int64_t>(b, std::max(o.box.top, o.box.bottom));
    }
    cellSize_ = kCellSize;
    // Adds one so that the far edge has a cell too: an extent of 640 with 64-pixel cells gives 11
    // columns, and coordinate 640 falls in column 10. For a 10000 by 10000 area, 64 gives 157 x
    // 157 = 24649 cells and 128 gives 79 x 79 = 6241, both too many; 256 gives 40 x 40 = 1600.
    auto count = [&](std::int64_t extent) { return std::max<std::int64_t>(1, FloorDiv(extent, cellSize_) + 1); };
    while (count(r - l) * count(b - t) > kMaxCells) cellSize_ *= 2;
    originX_ = l;
    originY_ = t;
    columns_ = static_cast<std::int32_t>(count(r - l));
    rows_ = static_cast<std::int32_t>(count(b - t));
    const std::size_t cells = static_cast<std::size_t>(columns_) * static_cast<std::size_t>(rows_);
    // The vector never shrinks here, so cells keep their memory between builds; only those in use
    // now are emptied.
    if (cells_.size() < cells) cells_.resize(cells);
    for (std::size_t c = 0; c < cells; ++c) cells_[c].clear();
    for (std::uint32_t i = 0; i < obstacles_.size(); ++i)
        if (obstacles_[i].active) Place(i);
}

// Coordinates outside the grid are clamped to its edge cells. Candidates clamps its reach the same
// way, so a box that left the grid is still found by a reach out there.
void SpriteCollisionIndex::CellsOf(const Rect& box, std::int32_t* c0, std::int32_t* r0, std::int32_t* c1,
                                   std::int32_t* r1) const {
    auto column = [&](std::int64_t v) {
        return static_cast<std::int32_t>(std::clamp<std::int64_t>(FloorDiv(v - originX_, cellSize_), 0, columns_ - 1));
    };
    auto row = [&](std::int64_t v) {
        return static_cast<std::int32_t>(std::clamp<std::int64_t>(FloorDiv(v - originY_, cellSize_), 0, rows_ - 1));
    };
    *c0 = column(std::min(box.left, box.right));
    *c1 = column(std::max(box.left, box.right));
    *r0 = row(std::min(box.top, box.bottom));
    *r1 = row(std::max(box.top, box.bottom));
}

// Stores the cell range in the record for Unplace. The obstacle must not be in the grid already,
// or its old cells would keep the index.
void SpriteCollisionIndex::Place(std::uint32_t index) {
    Obstacle& o = obstacles_[index];
    CellsOf(o.box, &o.column0, &o.row0, &o.column1, &o.row1);
    for (std::int32_t r = o.row0; r <= o.row1; ++r)
        for (std::int32_t c = o.column0; c <= o.column1; ++c) Cell(c, r).push_back(index);
    o.placed = true;
}

void SpriteCollisionIndex::Unplace(std::uint32_t index) {
    Obstacle& o = obstacles_[index];
    if (!o.placed) return;
    for (std::int32_t r = o.row0; r <= o.row1; ++r)
        for (std::int32_t c = o.column0; c <= o.column1; ++c) {
            // The last entry fills the gap, which changes the order within the cell; that does no
            // harm because Candidates sorts what it finds.
            std::vector<std::uint32_t>& cell = Cell(c, r);
            auto it = std::find(cell.begin(), cell.end(), index);
            if (it == cell.end()) continue;
            *it = cell.back();
            cell.pop_back();
        }
    o.placed = false;
}

const std::vector<const SpriteCollisionIndex::Obstacle*>& SpriteCollisionIndex::Candidates(const Sprite& mover,
                                                                                          const Reach& reach) {
    Sync();
    candidates_.clear();
    found_.clear();
    // Cells are only a coarse filter, so the exact overlap is tested here as well.
    auto take = [&](std::uint32_t i) {
        const Obstacle& o = obstacles_[i];
        if (!o.active || o.sprite == &mover) return;
        if (o.list == mover.displayList && !mover.collidesInOwnDisplayList) return;
        if (!reach.everywhere && !Overlaps(o.box, reach)) return;
        found_.push_back(i);
    };
    // A reach marked everywhere may hold values that are not finite, so it must not get to the
    // cell arithmetic below.
    if (reach.everywhere || columns_ <= 0 || rows_ <= 0) {
        for (std::uint32_t i = 0; i < obstacles_.size(); ++i) take(i);
    } else {
        // A box lying in several cells is met once for each. A new stamp per query marks the
        // records already tried, without a pass to reset old marks.
        ++stamp_;
        // Clamped while still a double, since converting a value beyond the 32-bit range would be
        // undefined.
        auto column = [&](double v) {
            const double c = std::floor((v - static_cast<double>(originX_)) / static_cast<double>(cellSize_));
            return static_cast<std::int32_t>(std::clamp(c, 0.0, static_cast<double>(columns_ - 1)));
        };
        auto row = [&](double v) {
            const double c = std::floor((v - static_cast<double>(originY_)) / static_cast<double>(cellSize_));
            return static_cast<std::int32_t>(std::clamp(c, 0.0, static_cast<double>(rows_ - 1)));
        };
        const std::int32_t c0 = column(reach.left), c1 = column(reach.right);
        const std::int32_t r0 = row(reach.top), r1 = row(reach.bottom);
        for (std::int32_t r = r0; r <= r1; ++r)
            for (std::int32_t c = c0; c <= c1; ++c)
                for (std::uint32_t i : Cell(c, r)) {
                    Obstacle& o = obstacles_[i];
                    if (o.stamp == stamp_) continue;
                    o.stamp = stamp_;
                    take(i);
                }
        // The display lists' order, which the pairs' effects depend on.
        std::sort(found_.begin(), found_.end());
    }
    for (std::uint32_t i : found_) candidates_.push_back(&obstacles_[i]);
#ifdef QUORVEL_CHECKS
    Verify(mover, reach);
#endif
    return candidates_;
}

// Check builds: the candidates are exactly what testing every sprite of the
// display lists finds, with the boxes and frames they have now.
void SpriteCollisionIndex::Verify(const Sprite& mover, const Reach& reach) const {
    std::vector<std::pair<const Sprite*, Rect>> expected;
    SpriteWorld& world = GetSpriteWorld();
    for (std::int32_t i = 0; i < kDisplayListCount; ++i) {
        if (i == mover.displayList && !mover.collidesInOwnDisplayList) continue;
        NodeList* list = world.DisplayList(i);
        if (!list) continue;
        for (node* n = list->First(); n != list->End(); n = n->next) {
            auto* s = static_cast<Sprite*>(n);
            // Refresh writes only to this local record, so casting away const leaves the index
            // unchanged.
            Obstacle o;
            o.sprite = s;
            o.list = i;
            const_cast<SpriteCollisionIndex*>(this)->Refresh(o);
            if (!o.active || s == &mover || (!reach.everywhere && !Overlaps(o.box, reach))) continue;
            expected.emplace_back(s, o.box);
        }
    }
    // The comparison goes position by position, so a wrong order fails just as a missing sprite
    // does.
    bool same = expected.size() == candidates_.size();
    for (std::size_t k = 0; same && k < expected.size(); ++k) {
        const Rect& a = expected[k].second;
        const Rect& b = candidates_[k]->box;
        same = expected[k].first == candidates_[k]->sprite && a.left == b.left && a.top == b.top &&
               a.right == b.right && a.bottom == b.bottom;
    }
    if (same) return;
    std::fprintf(stderr,
                 "sprite collision index out of date for \"%s\": %zu obstacles expected, %zu found (a sprite "
                 "changed without telling the index: use Sprite's setters)\n",
                 mover.GetName(), expected.size(), candidates_.size());
    std::abort();
}
