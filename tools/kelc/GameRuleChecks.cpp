/*
 * Tests a level against rules from the game source: whether its sprites have enough local
 * variables for the behaviours that use them, and whether the places where the game puts a sprite
 * are out of tower reach and, if it walks, walled in. Faults go to the caller's Diagnostics, and
 * without a game in the context both checks do nothing. CheckSpritePositions works in stages: it
 * gathers towers and building spots, groups the positions by sprite, then measures each group and
 * reports at most one reach fault and one wall fault per sprite.
 */
#include "tools/kelc/GameRuleChecks.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tools/formats/SceneFile.h"
#include "tools/kelc/GameSource.h"
#include "tools/kelc/SceneSource.h"

namespace kelc {
namespace {

bool Carries(const BehaviorList& list, const BehaviorEntry& e) {
    return std::any_of(list.begin(), list.end(),
                       [&](const BehaviorEntry& b) { return b.kind == e.kind && b.number == e.number; });
}

std::string Describe(const BehaviorEntry& e) {
    return (e.kind == kBehaviorStateMachine ? "state machine " : "behaviour function ") + std::to_string(e.number);
}

std::string Number(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", v);
    std::string s = text;
    if (s.size() > 2 && s.compare(s.size() - 2, 2, ".0") == 0) s.resize(s.size() - 2);
    return s;
}

std::string Point(double x, double y) { return "(" + Number(x) + ", " + Number(y) + ")"; }

// The order exists so that std::set can hold points; frames that share a point then add it once,
// which spares repeated work in the reach loops.
struct XY {
    float x = 0, y = 0;
    bool operator<(const XY& o) const { return x < o.x || (x == o.x && y < o.y); }
};

// The frames a sprite may show: every frame of its graphics entry.
std::vector<const FrameRecord*> FramesOf(const SceneFile& s, const SpriteRecord& r) {
    // The pointers lead into s, so they hold while s is alive and its frame lists do not change. A
    // sprite without a matching entry gets an empty list, and the loops over its frames then do
    // nothing.
    std::vector<const FrameRecord*> frames;
    for (const SpriteDataEntry& e : s.spriteData)
        if (e.index == r.spriteData)
            for (const AnimationRecord& a : e.animations)
                for (const FrameRecord& f : a.frames) frames.push_back(&f);
    return frames;
}

const MapRecord* MapOf(const SceneFile& s, const std::string& name) {
    for (const MapRecord& m : s.maps)
        if (m.name == name) return &m;
    return nullptr;
}

// A sprite's world offset: its map's place (a master map's is the origin).
XY MapOffset(const SceneFile& s, const SpriteRecord& r) {
    const MapRecord* m = MapOf(s, r.map);
    if (!m || !m->HasPlace()) return {};
    return {static_cast<float>(m->worldX), static_cast<float>(m->worldY)};
}

// A tower template, its reach and the hot spots its frames give it.
struct Tower {
    const SpriteRecord* sprite;
    float reach;
    std::set<XY> hotSpots;
};

// A place a tower can be built: a spot and the world point its frame's hot
// point 0 gives the new tower's corner.
struct Site {
    const SpriteRecord* spot;
    XY corner;
};

// The first gap, from top down to bottom, in the union of the intervals, or
// false when they cover it all.
bool FirstGap(std::vector<std::pair<float, float>> spans, float top, float bottom, float* gapTop, float* gapBottom) {
    // Sorted by start, the spans can be walked once while reached marks how far down the cover
    // extends. With top 10, bottom 150 and spans 0-50, 40-80 and 100-200, reached goes 10, 50, 80;
    // 100 lies beyond it, so the gap is 80 to 100. Spans that just touch leave no gap, and no
    // spans at all give top to bottom.
    std::sort(spans.begin(), spans.end());
    float reached = top;
    for (const auto& [a, b] : spans) {
        if (a > reached) break;
        reached = std::max(reached, b);
        if (reached >= bottom) return false;
    }
    *gapTop = reached;
    *gapBottom = bottom;
    for (const auto& [a, b] : spans)
        if (a > reached) {
            *gapBottom = std::min(bottom, a);
            break;
        }
    return true;
}

}  // namespace

void CheckLocalVariables(const SceneSource& source, const SceneContext& context, Diagnostics& diag) {
    if (!context.game) return;
    const SceneFile& s = source.scene;
    struct Need {
        std::uint32_t count = 0;
        std::string why;
    };
    // One entry per sprite, at the same index as in s.sprites, holding the largest count asked of
    // it. Equal counts keep the first reason found.
    std::vector<Need> needs(s.sprites.size());
    for (const LocalVariableUse& u : context.game->rules.localVariables) {
        // A rule applies only in a level where some sprite carries its user. An empty u.sprite
        // puts the need on each carrier itself; otherwise it falls on the sprites of that name,
        // and the message names the first carrier found.
        auto carrier = std::find_if(s.sprites.begin(), s.sprites.end(),
                                    [&](const SpriteRecord& r) { return Carries(r.behavior, u.user); });
        if (carrier == s.sprites.end()) continue;
        for (std::size_t i = 0; i < s.sprites.size(); ++i) {
            const SpriteRecord& r = s.sprites[i];
            const bool uses = u.sprite.empty() ? Carries(r.behavior, u.user) : r.name == u.sprite;
            if (!uses || u.count <= needs[i].count) continue;
            needs[i].count = u.count;
            needs[i].why = Describe(u.user) + (u.sprite.empty() ? ", which it carries," : " of \"" + carrier->name + "\"") +
                           " uses " + std::to_string(u.count) + " (" + u.at.Text() + ")";
        }
    }
    for (std::size_t i = 0; i < s.sprites.size(); ++i) {
        const SpriteRecord& r = s.sprites[i];
        // A record that gives no count gets ten.
        const std::uint32_t has = r.variableCount == 0 ? 10 : r.variableCount;
        // A sprite that no rule touches needs 0 and passes. With no count given, a need of 10
        // passes and 12 is reported.
        if (has < needs[i].count)
            diag.Error(r.at, "sprite \"" + r.name + "\" has " + std::to_string(has) + " local variable" +
                                 (has == 1 ? "" : "s") + ", but " + needs[i].why);
    }
}

void CheckSpritePositions(const SceneSource& source, const SceneContext& context, Diagnostics& diag) {
    if (!context.game) return;
    const GameRules& rules = context.game->rules;
    const SceneFile& s = source.scene;
    // The rules list levels by name, while the source is known by its file, so the file's stem is
    // matched to the scene of a level record to get the name.
    const std::string stem = std::filesystem::path(source.file).stem().string();
    std::string level;
    for (const LevelRecord& l : context.game->game.levels)
        if (l.scene == stem) level = l.name;
    std::vector<const SpritePosition*> here;
    for (const SpritePosition& p : rules.positions)
        if (std::find(p.levels.begin(), p.levels.end(), level) != p.levels.end()) here.push_back(&p);
    if (here.empty()) return;

    // Where towers can stand and how far they reach.
    std::vector<Tower> towers;
    std::vector<Site> sites;
    float boardTop = 0;
    bool anySpot = false;
    for (const SpriteRecord& r : s.sprites) {
        float reach = 0;
        for (const TowerReach& t : rules.towerReaches)
            if (Carries(r.behavior, t.carried)) reach = std::max(reach, t.reach);
        if (reach > 0) {
            Tower t{&r, reach, {}};
            for (const FrameRecord* f : FramesOf(s, r)) t.hotSpots.insert({f->hotSpotX, f->hotSpotY});
            towers.push_back(std::move(t));
        }
        const bool spot = std::any_of(rules.buildsTowers.begin(), rules.buildsTowers.end(),
                                      [&](const BehaviorEntry& e) { return Carries(r.behavior, e); });
        if (!spot) continue;
        const XY offset = MapOffset(s, r);
        // Corners are in world coordinates: a map at (320, 0), a spot at (100, 200) and a hot
        // point of (8, 4) give (428, 204). Frames with different hot points yield a site each.
        std::set<XY> corners;
        for (const FrameRecord* f : FramesOf(s, r))
            corners.insert({offset.x + r.x + static_cast<float>(f->hotPoints[0][0]),
                            offset.y + r.y + static_cast<float>(f->hotPoints[0][1])});
        for (const XY& c : corners) sites.push_back({&r, c});
        // The flag makes the first spot set the value outright; a minimum that started from 0
        // would stay 0 for spots at 80 and 120 instead of giving 80.
        boardTop = anySpot ? std::min(boardTop, r.y) : r.y;
        anySpot = true;
    }

    // The positions of each sprite the game moves: the level's own first.
    struct Place {
        float x, y;
        bool walks;
        const SpritePosition* rule;  // null: the level's own record
    };
    std::vector<std::string> order;
    std::map<std::string, std::vector<Place>> places;
    for (const SpritePosition* p : here) {
        if (!places.count(p->sprite)) order.push_back(p->sprite);
        places[p->sprite].push_back({p->x, p->y, p->walks, p});
    }
    const SourcePlace whole{source.file, 0};
    for (const std::string& name : order) {
        std::vector<Place>& list = places[name];
        auto record = std::find_if(s.sprites.begin(), s.sprites.end(),
                                   [&](const SpriteRecord& r) { return r.name == name; });
        if (record == s.sprites.end()) {
            // This reads the rule of the first place, so it must come before the insert below,
            // which puts a place with a null rule at the front.
            diag.Error(whole, "the game moves a sprite \"" + name + "\" in this level (" +
                                  list.front().rule->at.Text() + "), but the level has none");
            continue;
        }
        const SpriteRecord& r = *record;
        const bool walks = std::any_of(list.begin(), list.end(), [](const Place& p) { return p.walks; });
        list.insert(list.begin(), Place{r.x, r.y, walks, nullptr});
        const std::vector<const FrameRecord*> frames = FramesOf(s, r);
        const XY offset = MapOffset(s, r);
        const MapRecord* map = MapOf(s, r.map);

        std::string reachFault, wallFault;
        int reachFaults = 0, wallFaults = 0;
        for (const Place& p : list) {
            const std::string at = "sprite \"" + name + "\" at " + Point(p.x, p.y) + ", where " +
                                   (p.rule ? "the game puts it (" + p.rule->at.Text() + ")" : "the level puts it") +
                                   ", ";
            // Reach: hot spot to hot spot, every frame against every tower on every site.
            double nearest = 1e30;
            std::string nearestText;
            for (const FrameRecord* f : frames) {
                // A sprite positioned by its hot spot has that point at p already; otherwise p is
                // the corner and the frame's hot spot is added.
                const float hx = r.hotSpotPositioning ? 0 : f->hotSpotX, hy = r.hotSpotPositioning ? 0 : f->hotSpotY;
                const double mx = offset.x + p.x + hx, my = offset.y + p.y + hy;
                for (const Tower& t : towers)
                    for (const Site& site : sites)
                        for (const XY& h : t.hotSpots) {
                            const double d = std::hypot(site.corner.x + h.x - mx, site.corner.y + h.y - my);
                            // Ranks by depth inside the reach, not by bare distance: 90 pixels
                            // against a reach of 100 is 10 inside, 140 against 200 is 60 inside,
                            // so the second is reported. A distance equal to the reach passes.
                            if (d < t.reach && d - t.reach < nearest) {
                                nearest = d - t.reach;
                                nearestText = at + "lies " + Number(d) + " pixels from a \"" + t.sprite->name +
                                              "\" built on \"" + site.spot->name + "\", inside its reach of " +
                                              Number(t.reach);
                            }
                        }
            }
            // Counts places, not tower and site pairs, and keeps the text of the first; the rest
            // appear as a number through more().
            if (!nearestText.empty() && reachFaults++ == 0) reachFault = nearestText;
            if (!p.walks || !map) continue;
            // Walls: on each side, segments that cover the sprite's whole
            // height from its top down to the spots.
            for (const FrameRecord* f : frames) {
                // The reverse of the reach step: the corner is wanted here, so a hot spot that p
                // stands for is taken off. The edges are compared with the map's own shapes, so no
                // world offset is added.
                const float left = p.x - (r.hotSpotPositioning ? f->hotSpotX : 0);
                const float top = p.y - (r.hotSpotPositioning ? f->hotSpotY : 0);
                const float right = left + static_cast<float>(f->width);
                // The cover must go down to the topmost spot even if the sprite ends above it: top
                // 40, height 32 and boardTop 200 give 200.
                const float bottom = std::max(top + static_cast<float>(f->height), boardTop);
                std::vector<std::pair<float, float>> leftSpans, rightSpans;
                for (const CollisionShape& c : map->shapes) {
                    // A horizontal segment covers no height. A slanted one counts with its full y
                    // range, but only if both ends lie at or beyond the sprite's edge.
                    if (!c.IsSegment() || c.y1 == c.y2) continue;
                    const std::pair<float, float> span{std::min(c.y1, c.y2), std::max(c.y1, c.y2)};
                    if (std::max(c.x1, c.x2) <= left) leftSpans.push_back(span);
                    if (std::min(c.x1, c.x2) >= right) rightSpans.push_back(span);
                }
                float a = 0, b = 0;
                const char* side = FirstGap(leftSpans, top, bottom, &a, &b)    ? "left"
                                   : FirstGap(rightSpans, top, bottom, &a, &b) ? "right"
                                                                               : nullptr;
                if (!side) continue;
                if (wallFaults++ == 0)
                    wallFault = at + "walks on from there, but no wall of map \"" + r.map + "\" on its " + side +
                                " covers y " + Number(a) + " to " + Number(b);
                break;
            }
        }
        auto more = [](int n) {
            return n > 1 ? " (and " + std::to_string(n - 1) + " more of its positions)" : std::string();
        };
        if (reachFaults) diag.Error(r.at, reachFault + more(reachFaults));
        // A wall fault is placed at the map, which holds the walls, and a reach fault at the
        // sprite.
        if (wallFaults) diag.Error(map ? map->at : r.at, wallFault + more(wallFaults));
    }
}

}  // namespace kelc
