#pragma once
// One background layer of a level: a bitmap drawn every frame, in one of three
// kinds. A master map (0) is drawn 1:1 with the viewport, so that its bitmap
// coordinates are world coordinates. A standard map (1) sits at a position in
// the world, is shown inside a display rectangle and scrolls at a constant
// speed or by a parallax factor of the viewport's scrolling. A wrapping map
// (2) repeats its bitmap endlessly inside a destination rectangle and is a
// picture only. Master and standard maps also carry the world's collision
// shapes (with their grid), alarm zones, the texts drawn on them and a
// Behavior of their own.
//
// The viewport, the world size, the level's map list, the back buffer and
// bitmap loading are reached through MapServices.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/ClassRegistry.h"
#include "engine/core/Geometry.h"
#include "engine/core/Node.h"
#include "engine/core/String.h"
#include "engine/platform/Surface.h"
#include "engine/world/Alarm.h"
#include "engine/world/CollisionShape.h"
#include "engine/world/MapGrid.h"
#include "engine/core/Behavior.h"
#include "engine/world/WrapRectSplitter.h"

class Variable;

constexpr std::uint32_t kMapMaster = 0;
constexpr std::uint32_t kMapStandard = 1;
constexpr std::uint32_t kMapWrapping = 2;

constexpr std::uint32_t kBltWait = 0x01000000;
constexpr std::uint32_t kBltKeySource = 0x00008000;

class Map final : public node {
    KEL_DECLARE_CLASS(Map)

public:
    // The defaults (Reset): a standard map that draws nothing.
    Map();
    // A scene-file map record: kind 0 uses name, bitmap file and priority;
    // kinds 1 and 2 use everything ((left, top, right, bottom) is the display
    // rectangle of a standard map, the destination of a wrapping one). A
    // missing or unreadable bitmap, and a master map smaller than the view,
    // end the program.
    Map(const char* name, const char* bitmapFile, std::uint32_t kind, std::uint32_t priority, std::int32_t x,
        std::int32_t y, std::uint8_t fixed, std::int32_t left, std::int32_t top, std::int32_t right,
        std::int32_t bottom);
    // A full copy with its own alarms, shapes and grid, one more reference
    // to the bitmap, and a clone of the user data.
    Map(const Map& other);
    Map& operator=(const Map&) = delete;
    ~Map() override;

    node* Clone() const override;
    // Load rebuilds what the record does not hold: the bitmap, the draw
    // operation, the grid; the text list starts empty.
    void Load(Stream& stream) override;
    void Save(Stream& stream) const override;

    void Reset();
    void InitMaster(const char* name, const char* bitmapFile, std::uint32_t priority);
    void InitStandard(const char* name, const char* bitmapFile, std::uint32_t priority, std::int32_t x,
                      std::int32_t y, std::uint8_t fixed, std::int32_t left, std::int32_t top, std::int32_t right,
                      std::int32_t bottom);
    void InitWrapping(const char* name, const char* bitmapFile, std::uint32_t priority, std::int32_t x,
                      std::int32_t y, std::uint8_t fixed, std::int32_t left, std::int32_t top, std::int32_t right,
                      std::int32_t bottom);

    // Accessors and setters.
    void SetId(std::uint32_t v) { id = v; }
    std::uint32_t GetId() const { return id; }
    const char* GetName() const { return name.c_str(); }
    const char* GetBitmapFile() const { return bitmapFile.c_str(); }
    void SetVisible(std::uint8_t v) { visible = v; }
    std::uint8_t IsVisible() const { return visible; }
    void SetParallaxX(float v) { parallaxX = v; }
    void SetParallaxY(float v) { parallaxY = v; }
    void SetScrollSpeedX(float v) { scrollSpeedX = v; }
    void SetScrollSpeedY(float v) { scrollSpeedY = v; }
    // The key only; the bitmap is not reloaded.
    void SetColorKey(std::uint32_t v) { colorKey = v; }
    void SetTransparent(std::uint8_t on) { bltFlags = on ? (kBltWait | kBltKeySource) : kBltWait; }
    void SetShowShapes(std::uint8_t v) { showShapes = v; }
    void SetDisabled(std::uint8_t v) { disabled = v; }
    void SetFrozen(std::uint8_t v) { frozen = v; }
    std::uint8_t IsDisabled() const { return disabled; }
    std::uint8_t IsFrozen() const { return frozen; }
    void SetUserDataClass(std::int32_t i);
    std::int32_t GetUserDataClass() const { return userDataClass; }
    std::uint32_t GetWidth() const { return bitmapWidth; }
    std::uint32_t GetHeight() const { return bitmapHeight; }
    std::uint32_t GetPriority() const { return priority; }
    std::uint32_t GetKind() const { return kind; }
    // The world position of a standard map; 0 for the other kinds.
    float GetWorldX() const { return kind == kMapStandard ? worldX : 0.0f; }
    float GetWorldY() const { return kind == kMapStandard ? worldY : 0.0f; }
    // Where the map's origin is on the screen, rounded.
    std::int32_t GetViewportX() const;
    std::int32_t GetViewportY() const;
    std::uint32_t GetBltFlags() const { return bltFlags; }
    const platform::Surface* GetSurface() const { return surface; }
    Behavior& GetBehavior() { return behavior; }
    const WrapRectSplitter* GetWrapSplitter() const { return wrapSplitter.get(); }

    // Drawing: the draw operation of the kind, then the shape outlines when
    // showShapes is set.
    void Draw();
    void DrawNothing();
    void DrawMaster();
    void DrawStandard();
    void DrawWrapping();
    void ScrollStandard();
    void ScrollWrapping();

    // One reference to the cached surface for (bitmapFile, colorKey), after
    // dropping any the map holds; ReleaseBitmap drops it.
    void AcquireBitmap();
    void ReleaseBitmap();

    // The collision grid (see MapGrid.h: its copies are in map coordinates).
    // SetCellSize normalises the size, recomputes the grid size from the
    // bitmap size and allocates empty cells.
    void SetCellSize(std::uint32_t n);
    void AllocCollisionGrid();
    std::uint32_t GetCellSize() const { return cellSize; }
    std::uint32_t GetGridColumns() const { return gridColumns; }
    std::uint32_t GetGridRows() const { return gridRows; }
    // Shapes are kept in the map's list and sorted into the grid, which is
    // allocated with the current cell size when it does not exist yet. A
    // segment whose lengths are both 0 is ignored.
    void AddCollisionSegment(const CollisionSegment& segment);
    void AddCollisionCircle(const CollisionCircle& circle);
    void BuildCollisionGrid();
    const NodeList& GetShapes() const { return shapes; }
    const MapGrid& GetGrid() const { return grid; }
    // The cells under a rectangle in world coordinates (moved by minus the
    // map's position, clamped to the bitmap).
    CellRange GetCellRange(float left, float top, float right, float bottom) const;
    void DrawCollisionShapes(std::uint32_t colour) const;
    static constexpr std::uint32_t kShapeColour = 0x00FFFFFF;

    // Alarms: numbered 1, 2, ... in the order added, newest first in the list.
    bool AddAlarm(Alarm* alarm);
    bool AddAlarmCopy(const Alarm& alarm);
    const NodeList& GetAlarms() const { return alarms; }
    // The first alarm of that name (with case), or null.
    Alarm* FindAlarm(const char* alarmName) const;
    // Clears the triggering sprite of every alarm that names this sprite: the
    // sprite is being removed or leaves the map.
    void ForgetTriggeringSprite(const node* sprite);

    // Texts drawn on this map, not owned.
    void AddText(Variable* text);
    const std::vector<Variable*>& GetTexts() const { return texts; }
    void ResetTexts();

    // Fields, in the order of the record's table.
    std::unique_ptr<WrapRectSplitter> wrapSplitter;
    std::uint32_t id = 0;
    String name;
    String bitmapFile;
    std::uint8_t isMaster = 0;
    std::uint32_t bitmapHeight = 0, bitmapWidth = 0;
    std::uint32_t gridRows = 1, gridColumns = 1;
    float worldX = 0, worldY = 0;
    float offsetX = 0, offsetY = 0;
    std::uint32_t rangeX = 0, rangeY = 0;
    std::uint32_t priority = 0;
    std::uint8_t visible = 1;
    float parallaxX = 0, parallaxY = 0;
    float scrollSpeedX = 0, scrollSpeedY = 0;
    std::uint32_t colorKey = 0;
    Rect bitmapRect, screenRect, sourceRect, destRect, displayRect;
    std::uint8_t displayRectFixed = 1;
    std::uint8_t frozen = 0;
    std::uint32_t bltFlags = kBltWait;
    platform::Surface* surface = nullptr;
    std::uint32_t kind = kMapStandard;
    std::int32_t userDataClass = -1;
    std::uint8_t reservedFlag = 0;
    void (Map::*drawFunction)() = &Map::DrawNothing;
    std::uint32_t alarmCounter = 0;
    std::uint32_t reservedValue = 512;
    std::uint8_t showShapes = 0;
    std::uint32_t cellSize = MapGrid::kDefaultCellSize;
    std::uint8_t disabled = 0;

private:
    void SetDrawFunctionFromKind();
    void AcquireOrFail();
    void TakeBitmapSize();
    void Blit(const Rect& source, std::int32_t x, std::int32_t y);

    NodeList alarms;
    NodeList shapes;
    MapGrid grid;
    std::vector<Variable*> texts;
    Behavior behavior;
};

// A default map, built at start-up; nothing hands it out.
extern Map DefaultMap;
// The map of the dummy sprite that failed sprite lookups give; it belongs to
// no level.
extern Map DummyMap;

// The first map of the current level with that name (with case), or null.
Map* FindMapByName(const char* name);
// While a level record is read, FindMapByName answers from the record's own
// maps instead, so that nothing read is tied to the running level's.
class MapNamesFrom {
public:
    explicit MapNamesFrom(NodeList& maps);
    ~MapNamesFrom();
    MapNamesFrom(const MapNamesFrom&) = delete;
    MapNamesFrom& operator=(const MapNamesFrom&) = delete;

private:
    NodeList* previous_;
};
// Empties the text list of every map of the current level.
void ResetMapTextLists();
// Clears a removed sprite from the alarms of every map of the current level.
void ForgetTriggeringSpriteInLevel(const node* sprite);
