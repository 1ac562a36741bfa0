/*
 * Builds background layers from parameters or a saved record, then scrolls and draws them through
 * a member function pointer chosen by kind. Each Init method resets the map, acquires the bitmap
 * and takes its size before deriving anything from it. Scrolling happens inside the draw
 * operations, so a standard or wrapping map moves one step per Draw call. Collision shapes live in
 * a list and are sorted into a grid that can be rebuilt from that list. Load reverses Save field
 * by field and recreates the surface, the draw operation and the grid. Name lookups search the
 * level's maps, or a substitute list while a record is read.
 */
#include "engine/world/Map.h"

#include <algorithm>
#include <cmath>

#include "engine/core/EngineGlobals.h"
#include "engine/core/EngineMessages.h"
#include "engine/core/Stream.h"
#include "engine/core/FatalError.h"
#include "engine/platform/Files.h"
#include "engine/world/BitmapCache.h"
#include "engine/world/MapServices.h"

KEL_DEFINE_CLASS(Map, "Map")

Map DefaultMap;
Map DummyMap;

namespace {
constexpr std::size_t kTextCapacity = 10;

// The sum is formed in 64 bits and then clamped, so an edge at 2147483647 moved by 5 stays at
// 2147483647 instead of wrapping to a negative number. Callers widen before negating for the same
// reason: minus INT32_MIN does not fit in 32 bits.
std::int32_t AddSat(std::int64_t a, std::int64_t b) {
    const std::int64_t v = a + b;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}

Rect Moved(const Rect& r, std::int64_t dx, std::int64_t dy) {
    return Rect{AddSat(r.left, dx), AddSat(r.top, dy), AddSat(r.right, dx), AddSat(r.bottom, dy)};
}

// Right and bottom are exclusive: a rectangle from 5 to 5 is empty, as is one whose edges are
// reversed.
bool IsEmptyRect(const Rect& r) { return r.right <= r.left || r.bottom <= r.top; }

Map* AsMap(node* n) { return dynamic_cast<Map*>(n); }
}  // namespace

// The member initialisers have already set surface to null, so the release inside Reset has no
// stray pointer to give back.
Map::Map() { Reset(); }

Map::Map(const char* mapName, const char* file, std::uint32_t mapKind, std::uint32_t prio, std::int32_t x,
         std::int32_t y, std::uint8_t fixed, std::int32_t left, std::int32_t top, std::int32_t right,
         std::int32_t bottom) {
    Reset();
    switch (mapKind) {
        case kMapMaster: InitMaster(mapName, file, prio); break;
        case kMapStandard: InitStandard(mapName, file, prio, x, y, fixed, left, top, right, bottom); break;
        case kMapWrapping: InitWrapping(mapName, file, prio, x, y, fixed, left, top, right, bottom); break;
        // An unknown kind keeps the state Reset left.
        default: break;
    }
}

// The node base is default-built instead of copied, so the original's list links do not carry
// over. The surface and userDataClass are left out of the initialisers and dealt with in the body.
Map::Map(const Map& o)
    : node(),
      id(o.id),
      name(o.name),
      bitmapFile(o.bitmapFile),
      isMaster(o.isMaster),
      bitmapHeight(o.bitmapHeight),
      bitmapWidth(o.bitmapWidth),
      gridRows(o.gridRows),
      gridColumns(o.gridColumns),
      worldX(o.worldX),
      worldY(o.worldY),
      offsetX(o.offsetX),
      offsetY(o.offsetY),
      rangeX(o.rangeX),
      rangeY(o.rangeY),
      priority(o.priority),
      visible(o.visible),
      parallaxX(o.parallaxX),
      parallaxY(o.parallaxY),
      scrollSpeedX(o.scrollSpeedX),
      scrollSpeedY(o.scrollSpeedY),
      colorKey(o.colorKey),
      bitmapRect(o.bitmapRect),
      screenRect(o.screenRect),
      sourceRect(o.sourceRect),
      destRect(o.destRect),
      displayRect(o.displayRect),
      displayRectFixed(o.displayRectFixed),
      frozen(o.frozen),
      bltFlags(o.bltFlags),
      kind(o.kind),
      reservedFlag(o.reservedFlag),
      drawFunction(o.drawFunction),
      alarmCounter(o.alarmCounter),
      reservedValue(o.reservedValue),
      showShapes(o.showShapes),
      cellSize(o.cellSize),
      disabled(o.disabled),
      alarms(o.alarms),
      shapes(o.shapes),
      texts(o.texts),
      behavior(o.behavior) {
    // Copying a vector copies its elements but need not copy its capacity, so the room for growth
    // is reserved again.
    texts.reserve(std::max(o.texts.capacity(), kTextCapacity));
    if (o.wrapSplitter) wrapSplitter = std::make_unique<WrapRectSplitter>(*o.wrapSplitter);
    if (o.grid.IsAllocated() && o.cellSize != 0) grid = o.grid;
    // The copy needs a reference of its own because each map's destructor gives one back. The
    // lookup uses the present colorKey, so after SetColorKey the copy's surface can differ from
    // the original's.
    AcquireBitmap();
    if (node* data = o.GetUserData()) {
        SetUserData(data->Clone());
        userDataClass = o.userDataClass;
    }
}

Map::~Map() { ReleaseBitmap(); }

node* Map::Clone() const { return new Map(*this); }

// This also runs on maps already in use, at the start of the Init methods and Load, so it gives
// back the bitmap reference, the splitter and the grid as well as setting defaults.
void Map::Reset() {
    ReleaseBitmap();
    wrapSplitter.reset();
    id = 0;
    name.Clear();
    bitmapFile.Clear();
    isMaster = 0;
    bitmapHeight = bitmapWidth = 0;
    gridRows = gridColumns = 1;
    worldX = worldY = offsetX = offsetY = 0;
    rangeX = rangeY = 0;
    priority = 0;
    visible = 1;
    parallaxX = parallaxY = scrollSpeedX = scrollSpeedY = 0;
    colorKey = 0;
    bitmapRect = screenRect = sourceRect = destRect = displayRect = Rect{};
    displayRectFixed = 1;
    frozen = 0;
    bltFlags = kBltWait;
    kind = kMapStandard;
    userDataClass = -1;
    SetUserData(nullptr);
    reservedFlag = 0;
    drawFunction = &Map::DrawNothing;
    alarmCounter = 0;
    reservedValue = 512;
    showShapes = 0;
    cellSize = MapGrid::kDefaultCellSize;
    disabled = 0;
    alarms.Clear();
    shapes.Clear();
    grid.Release();
    texts.clear();
    texts.reserve(kTextCapacity);
}

// ---- construction from a scene record ----

void Map::AcquireOrFail() {
    BitmapFolder = MapsFolder;
    AcquireBitmap();
    if (surface) return;
    // FatalError ends the program, so the second message is reached only when the file does not
    // exist; the first is for a file that exists but gave no surface.
    if (GetMapServices().BitmapFileExists(MapsFolder, bitmapFile))
        FatalError(EngineMessage(kMsgMapBitmapUnreadable), bitmapFile.c_str());
    FatalError(EngineMessage(kMsgMapBitmapMissing), bitmapFile.c_str());
}

// Needs a non-null surface, so it is called after AcquireOrFail.
void Map::TakeBitmapSize() {
    bitmapHeight = static_cast<std::uint32_t>(surface->Height());
    bitmapWidth = static_cast<std::uint32_t>(surface->Width());
    bitmapRect = Rect{0, 0, surface->Width(), surface->Height()};
}

void Map::InitMaster(const char* mapName, const char* file, std::uint32_t prio) {
    // Reset has to come first: it clears bitmapFile, which AcquireOrFail reads, and the other
    // fields set below.
    Reset();
    priority = prio;
    isMaster = 1;
    bitmapFile = file;
    name = mapName;
    // The master's bitmap also names the palette file, a global that is set before the bitmap is
    // acquired.
    PaletteFileName = bitmapFile;
    MapServices& services = GetMapServices();
    offsetX = -services.ViewX();
    offsetY = -services.ViewY();
    AcquireOrFail();
    TakeBitmapSize();
    // The bitmap has to cover the whole view. With a view 640 wide, a width of 640 passes and 639
    // ends the program.
    if (surface->Width() < TruncateToInt(services.ViewWidth()) ||
        surface->Height() < TruncateToInt(services.ViewHeight()))
        FatalError(EngineMessage(kMsgMasterMapTooSmall), bitmapFile.c_str());
    drawFunction = &Map::DrawMaster;
    kind = kMapMaster;
}

void Map::InitStandard(const char* mapName, const char* file, std::uint32_t prio, std::int32_t x,
                       std::int32_t y, std::uint8_t fixed, std::int32_t left, std::int32_t top, std::int32_t right,
                       std::int32_t bottom) {
    Reset();
    priority = prio;
    worldX = static_cast<float>(x);
    worldY = static_cast<float>(y);
    MapServices& services = GetMapServices();
    // Offsets are screen positions: a map at world x 100 seen from view x 30 has offset 70.
    offsetX = worldX - services.ViewX();
    offsetY = worldY - services.ViewY();
    bitmapFile = file;
    name = mapName;
    AcquireOrFail();
    TakeBitmapSize();
    // The free space is worked out in double because it can be negative. A 500-wide bitmap in a
    // 2000-wide world has range 1500, while a 1200-wide one in a 1000-wide world gives -200, which
    // becomes 0 instead of wrapping to a huge unsigned number.
    const double freeX = static_cast<double>(services.WorldWidth()) - bitmapWidth;
    const double freeY = static_cast<double>(services.WorldHeight()) - bitmapHeight;
    rangeX = freeX > 0 ? static_cast<std::uint32_t>(std::min(freeX, 4294967295.0)) : 0;
    rangeY = freeY > 0 ? static_cast<std::uint32_t>(std::min(freeY, 4294967295.0)) : 0;
    displayRect = Rect{left, top, right, bottom};
    displayRectFixed = fixed;
    // A fixed rectangle is kept in screen coordinates from here on: left 150 with the view at 100
    // becomes 50 and stays there as the view moves. Otherwise it stays in world coordinates and
    // ScrollStandard converts it on each call.
    if (fixed) {
        // A world rectangle becomes a screen rectangle, once.
        displayRect = Moved(displayRect, -std::int64_t{TruncateToInt(services.ViewX())},
                            -std::int64_t{TruncateToInt(services.ViewY())});
    }
    drawFunction = &Map::DrawStandard;
    kind = kMapStandard;
}

void Map::InitWrapping(const char* mapName, const char* file, std::uint32_t prio, std::int32_t x,
                       std::int32_t y, std::uint8_t fixed, std::int32_t left, std::int32_t top, std::int32_t right,
                       std::int32_t bottom) {
    Reset();
    worldX = static_cast<float>(x);
    worldY = static_cast<float>(y);
    priority = prio;
    bitmapFile = file;
    name = mapName;
    AcquireOrFail();
    TakeBitmapSize();
    // The offset is measured from the destination's corner, not from the view: x 50 with left 20
    // gives 30.
    offsetX = worldX - static_cast<float>(left);
    offsetY = worldY - static_cast<float>(top);
    drawFunction = &Map::DrawWrapping;
    kind = kMapWrapping;
    MapServices& services = GetMapServices();
    const std::int32_t vx = TruncateToInt(services.ViewX());
    const std::int32_t vy = TruncateToInt(services.ViewY());
    const Rect destSize{0, 0, AddSat(right, -std::int64_t{left}), AddSat(bottom, -std::int64_t{top})};
    // The splitter is built from bitmapRect, so this must follow TakeBitmapSize. The destination's
    // size and its corner are passed separately.
    wrapSplitter = std::make_unique<WrapRectSplitter>(bitmapRect, destSize, fixed, left, top, vx, vy);
    // The pieces are worked out once here because a frozen map skips ScrollWrapping and would
    // otherwise reach its first draw without this update.
    wrapSplitter->Update(RoundHalfTowardZero(offsetX), RoundHalfTowardZero(offsetY), vx, vy);
}

// ---- accessors ----

void Map::SetUserDataClass(std::int32_t i) {
    // The last index is itself valid. An index out of range leaves both the class and the present
    // user data as they were.
    if (i < 0 || i > UserDataClassLastIndex) return;
    userDataClass = i;
    SetUserData(CloneUserData(i));
}

std::int32_t Map::GetViewportX() const {
    if (kind == kMapStandard) return RoundHalfTowardZero(offsetX);
    // DrawMaster does not refresh offsetX, which InitMaster set once, so the view position is read
    // anew here.
    if (kind == kMapMaster) return -RoundHalfTowardZero(GetMapServices().ViewX());
    return 0;
}

std::int32_t Map::GetViewportY() const {
    if (kind == kMapStandard) return RoundHalfTowardZero(offsetY);
    if (kind == kMapMaster) return -RoundHalfTowardZero(GetMapServices().ViewY());
    return 0;
}

// ---- bitmaps ----

void Map::AcquireBitmap() {
    BitmapFolder = MapsFolder;
    ReleaseBitmap();
    // A null result is stored as it is. AcquireOrFail turns it into a fatal error; after Load or a
    // copy, the map merely has nothing to blit.
    surface = BitmapCache::Acquire(MapsFolder, bitmapFile, colorKey);
}

void Map::ReleaseBitmap() {
    BitmapCache::Release(surface);
    // Clearing the pointer keeps a later call, such as the destructor's after Reset, from giving
    // back the same reference twice.
    surface = nullptr;
}

// ---- drawing ----

void Map::Draw() {
    (this->*drawFunction)();
    // The outlines come last so that they lie over the bitmap. They do not depend on visible,
    // which only the draw operations test.
    if (showShapes) DrawCollisionShapes(kShapeColour);
}

void Map::DrawNothing() {}

void Map::Blit(const Rect& source, std::int32_t x, std::int32_t y) {
    platform::Surface* back = GetMapServices().BackSurface();
    if (!back || !surface) return;
    platform::Surface::BlitOptions options;
    // The flag is read at each blit, so SetTransparent takes effect on the next draw without
    // reloading the bitmap.
    options.useColorKey = (bltFlags & kBltKeySource) != 0;
    back->Blit(x, y, *surface, source, options);
}

void Map::DrawMaster() {
    MapServices& services = GetMapServices();
    if (!visible || services.IsInactive()) return;
    const std::int32_t vx = TruncateToInt(services.ViewX());
    const std::int32_t vy = TruncateToInt(services.ViewY());
    // The far edges start from the truncated position, so the fraction of the view position cannot
    // change the size: x 10.7 with width 640.5 spans 10 to 650, not 651.
    const Rect view{vx, vy, TruncateToInt(static_cast<float>(vx) + services.ViewWidth()),
                    TruncateToInt(static_cast<float>(vy) + services.ViewHeight())};
    Rect shown;
    if (IntersectRects(&shown, bitmapRect, view)) Blit(shown, 0, 0);
}

void Map::ScrollStandard() {
    MapServices& services = GetMapServices();
    float dx = 0, dy = 0;
    // The constant speeds apply only while both parallax factors are 0. A single non-zero factor
    // switches both axes to parallax, so with parallaxX 0.5 and parallaxY 0 a scrollSpeedY of 2
    // has no effect.
    if (parallaxX == 0 && parallaxY == 0) {
        if (rangeX != 0) dx = scrollSpeedX;
        if (rangeY != 0) dy = scrollSpeedY;
    } else {
        if (rangeX != 0) dx = services.ScrollDeltaX() * parallaxX;
        if (rangeY != 0) dy = services.ScrollDeltaY() * parallaxY;
    }
    const float rx = static_cast<float>(rangeX);
    const float ry = static_cast<float>(rangeY);
    // The step is cut so that the position stays within 0 and the range: at 1498 with range 1500,
    // a step of 5 becomes 2. With range 0 the map is brought to world position 0, wherever it was
    // placed.
    if (worldX + dx < 0)
        dx = -worldX;
    else if (worldX + dx >= rx)
        dx = rx - worldX;
    if (worldY + dy < 0)
        dy = -worldY;
    else if (worldY + dy >= ry)
        dy = ry - worldY;
    worldX += dx;
    worldY += dy;
    // The offsets are recomputed even when the step is 0, because the view may have moved and
    // shifted the map on the screen.
    offsetX = worldX - services.ViewX();
    offsetY = worldY - services.ViewY();
    const std::int32_t ox = RoundHalfTowardZero(offsetX);
    const std::int32_t oy = RoundHalfTowardZero(offsetY);
    screenRect = Moved(bitmapRect, ox, oy);
    Rect shownArea = displayRect;
    if (!displayRectFixed)
        shownArea = Moved(displayRect, -std::int64_t{RoundHalfTowardZero(services.ViewX())},
                          -std::int64_t{RoundHalfTowardZero(services.ViewY())});
    // Moving back by the same rounded offsets turns the screen part into bitmap coordinates. A
    // 200-wide bitmap at screen x -30, shown in 0 to 100, covers -30 to 170, so destRect is 0 to
    // 100 and sourceRect 30 to 130.
    if (IntersectRects(&destRect, screenRect, shownArea)) sourceRect = Moved(destRect, -std::int64_t{ox}, -std::int64_t{oy});
}

void Map::DrawStandard() {
    // Scrolling comes before the visibility test, so a hidden map keeps moving. A frozen map also
    // keeps its old destRect and therefore stays put on the screen while the view moves.
    if (!frozen) ScrollStandard();
    MapServices& services = GetMapServices();
    if (!visible || services.IsInactive() || IsEmptyRect(destRect)) return;
    const Rect view{0, 0, TruncateToInt(services.ViewWidth()), TruncateToInt(services.ViewHeight())};
    // The display rectangle may lie outside the view, so a non-empty destRect can still have
    // nothing to show.
    if (!RectsOverlap(destRect, view)) return;
    Blit(sourceRect, destRect.left, destRect.top);
}

void Map::ScrollWrapping() {
    MapServices& services = GetMapServices();
    // Here parallax and constant speed add up, unlike in ScrollStandard: factor 0.5, view step 4
    // and speed 1 move the offset by 3. No range limits the offset, since the bitmap repeats.
    offsetX += parallaxX * services.ScrollDeltaX() + scrollSpeedX;
    offsetY += parallaxY * services.ScrollDeltaY() + scrollSpeedY;
    if (wrapSplitter)
        wrapSplitter->Update(RoundHalfTowardZero(offsetX), RoundHalfTowardZero(offsetY),
                             TruncateToInt(services.ViewX()), TruncateToInt(services.ViewY()));
}

void Map::DrawWrapping() {
    if (!frozen) ScrollWrapping();
    if (!visible || GetMapServices().IsInactive() || !wrapSplitter) return;
    const Rect* sources = wrapSplitter->GetSourceRects();
    const Rect* dests = wrapSplitter->GetDestRects();
    // The cap keeps the index below kMaxPieces whatever count the splitter reports.
    const std::uint32_t n = std::min(wrapSplitter->GetPieceCount(), WrapRectSplitter::kMaxPieces);
    for (std::uint32_t i = 0; i < n; ++i) Blit(sources[i], dests[i].left, dests[i].top);
}

// The function pointer is not in the save record, so Load derives it from kind. An unknown kind
// leaves the pointer alone, which after Load's Reset means DrawNothing.
void Map::SetDrawFunctionFromKind() {
    switch (kind) {
        case kMapMaster: drawFunction = &Map::DrawMaster; break;
        case kMapStandard: drawFunction = &Map::DrawStandard; break;
        case kMapWrapping: drawFunction = &Map::DrawWrapping; break;
        default: break;
    }
}

// ---- collision grid ----

void Map::SetCellSize(std::uint32_t n) {
    // The new cells start empty even if the map already has shapes; BuildCollisionGrid must follow
    // to sort those in again.
    cellSize = MapGrid::NormaliseCellSize(n);
    AllocCollisionGrid();
}

void Map::AllocCollisionGrid() {
    grid.Allocate(cellSize, bitmapWidth, bitmapHeight);
    // The grid's own values are read back because it decides the final sizes. Save writes these
    // copies, and Load checks them against a newly allocated grid.
    cellSize = grid.GetCellSize();
    gridColumns = grid.GetColumns();
    gridRows = grid.GetRows();
}

void Map::AddCollisionSegment(const CollisionSegment& segment) {
    if (segment.lengthX == 0 && segment.lengthY == 0) return;
    if (!grid.IsAllocated()) AllocCollisionGrid();
    // The list and the grid are both given this clone, so neither refers to the caller's segment.
    auto* copy = static_cast<CollisionSegment*>(segment.Clone());
    shapes.PushFront(copy);
    grid.Add(*copy);
}

void Map::AddCollisionCircle(const CollisionCircle& circle) {
    if (!grid.IsAllocated()) AllocCollisionGrid();
    auto* copy = static_cast<CollisionCircle*>(circle.Clone());
    shapes.PushFront(copy);
    grid.Add(*copy);
}

void Map::BuildCollisionGrid() {
    if (!grid.IsAllocated()) AllocCollisionGrid();
    // Works from the whole list, which is what Load needs after filling the list without going
    // through the Add methods.
    grid.Build(shapes);
}

CellRange Map::GetCellRange(float left, float top, float right, float bottom) const {
    // The grid works relative to the map's origin: for a standard map at world x 100, a rectangle
    // from 150 to 180 is looked up as 50 to 80.
    const float ox = GetWorldX();
    const float oy = GetWorldY();
    return grid.RangeFor(left - ox, top - oy, right - ox, bottom - oy, bitmapWidth, bitmapHeight);
}

void Map::DrawCollisionShapes(std::uint32_t colour) const {
    MapServices& services = GetMapServices();
    for (node* n = shapes.First(); n != shapes.End(); n = n->next) {
        // A segment ends at its start plus its extents. Shapes that are neither segments nor
        // circles are skipped.
        if (const auto* s = dynamic_cast<const CollisionSegment*>(n))
            services.DrawDebugLine(s->x + worldX, s->y + worldY, s->x + s->ExtentX() + worldX,
                                   s->y + s->ExtentY() + worldY, colour);
        else if (const auto* c = dynamic_cast<const CollisionCircle*>(n))
            services.DrawDebugCircle(c->x + worldX, c->y + worldY, c->radius, colour);
    }
}

// ---- alarms ----

bool Map::AddAlarm(Alarm* alarm) {
    if (!alarm) return false;
    // Raised before use, so the first alarm gets 1. The counter is saved with the map, so
    // numbering goes on after a load: a stored 3 makes the next alarm 4. A null alarm uses up no
    // number.
    ++alarmCounter;
    alarm->SetId(alarmCounter);
    alarms.PushFront(alarm);
    return true;
}

// For callers that keep their own alarm; AddAlarm links the very object it is given into the list.
bool Map::AddAlarmCopy(const Alarm& alarm) { return AddAlarm(new Alarm(alarm)); }

Alarm* Map::FindAlarm(const char* alarmName) const {
    if (!alarmName) return nullptr;
    // AddAlarm puts new alarms at the front, so of two added with the same name the later one is
    // found.
    for (node* n = alarms.First(); n != alarms.End(); n = n->next) {
        auto* a = dynamic_cast<Alarm*>(n);
        if (a && String(a->GetName()).Equals(alarmName)) return a;
    }
    return nullptr;
}

void Map::ForgetTriggeringSprite(const node* sprite) {
    if (!sprite) return;
    for (node* n = alarms.First(); n != alarms.End(); n = n->next) {
        auto* a = dynamic_cast<Alarm*>(n);
        // Only the addresses are compared; the sprite itself is not accessed.
        if (a && a->GetTriggeringSprite() == sprite) a->SetTriggeringSprite(nullptr);
    }
}

// ---- texts ----

void Map::AddText(Variable* text) {
    // The array grows by ten, as the engine's arrays do.
    if (texts.size() == texts.capacity()) texts.reserve(texts.capacity() + kTextCapacity);
    // The pointer stays in the list until ResetTexts empties it, since single texts are not
    // removed, so the list must be reset before a listed Variable is destroyed.
    texts.push_back(text);
}

void Map::ResetTexts() {
    texts.clear();
    // Clearing alone would keep the capacity, so an array grown to 50 asks to give its memory back
    // before room for 10 is reserved.
    texts.shrink_to_fit();
    texts.reserve(kTextCapacity);
}

// ---- save record ----

void Map::Save(Stream& s) const {
    // The order and width of these writes are the record format, and Load must read them in the
    // same sequence. The surface, the draw function, the grid cells and the texts are not written.
    behavior.Save(s);
    s.WriteU32(id);
    name.Save(s);
    bitmapFile.Save(s);
    s.WriteU8(isMaster);
    s.WriteU32(bitmapHeight);
    s.WriteU32(bitmapWidth);
    s.WriteU32(gridRows);
    s.WriteU32(gridColumns);
    s.WriteF32(worldX);
    s.WriteF32(worldY);
    s.WriteF32(offsetX);
    s.WriteF32(offsetY);
    s.WriteU32(rangeX);
    s.WriteU32(rangeY);
    s.WriteU32(priority);
    s.WriteU8(visible);
    s.WriteF32(parallaxX);
    s.WriteF32(parallaxY);
    s.WriteF32(scrollSpeedX);
    s.WriteF32(scrollSpeedY);
    s.WriteU32(colorKey);
    s.WriteRect(bitmapRect);
    s.WriteRect(screenRect);
    s.WriteRect(sourceRect);
    s.WriteRect(destRect);
    s.WriteRect(displayRect);
    s.WriteU8(displayRectFixed);
    s.WriteU8(frozen);
    s.WriteU32(bltFlags);
    s.WriteU32(kind);
    s.WriteU8(reservedFlag);
    s.WriteU32(alarmCounter);
    s.WriteU32(reservedValue);
    s.WriteU8(showShapes);
    s.WriteU32(cellSize);
    s.WriteU8(disabled);
    alarms.Save(s);
    shapes.Save(s);
    // This byte tells Load whether a splitter record follows.
    s.WriteU8(wrapSplitter ? 1 : 0);
    if (wrapSplitter) wrapSplitter->Save(s);
    s.WriteI32(userDataClass);
    s.WriteObject(GetUserData());
}

void Map::Load(Stream& s) {
    // Starting from the defaults matters because Load can return early: fields not reached then
    // hold default values. The caller has to check the stream, as a failed load leaves the map
    // partly filled.
    Reset();
    behavior.Load(s);
    s.ReadU32(&id);
    name.Load(s);
    bitmapFile.Load(s);
    s.ReadU8(&isMaster);
    s.ReadU32(&bitmapHeight);
    s.ReadU32(&bitmapWidth);
    s.ReadU32(&gridRows);
    s.ReadU32(&gridColumns);
    s.ReadF32(&worldX);
    s.ReadF32(&worldY);
    s.ReadF32(&offsetX);
    s.ReadF32(&offsetY);
    s.ReadU32(&rangeX);
    s.ReadU32(&rangeY);
    s.ReadU32(&priority);
    s.ReadU8(&visible);
    s.ReadF32(&parallaxX);
    s.ReadF32(&parallaxY);
    s.ReadF32(&scrollSpeedX);
    s.ReadF32(&scrollSpeedY);
    s.ReadU32(&colorKey);
    s.ReadRect(&bitmapRect);
    s.ReadRect(&screenRect);
    s.ReadRect(&sourceRect);
    s.ReadRect(&destRect);
    s.ReadRect(&displayRect);
    s.ReadU8(&displayRectFixed);
    s.ReadU8(&frozen);
    s.ReadU32(&bltFlags);
    // Stops before a name from a failed read is used to open a file.
    if (s.Failed()) return;
    // The name comes from a file the user chose: it must not steer the read
    // out of the maps folder.
    if (!bitmapFile.IsEmpty()) {
        if (!platform::IsPlainFileName(bitmapFile.str())) {
            s.MarkFailed();
            return;
        }
        // The cache is asked by file name and colour key, so this has to wait until colorKey has
        // been read.
        AcquireBitmap();
    }
    s.ReadU32(&kind);
    s.ReadU8(&reservedFlag);
    SetDrawFunctionFromKind();
    s.ReadU32(&alarmCounter);
    s.ReadU32(&reservedValue);
    s.ReadU8(&showShapes);
    // Read into a local because SetCellSize stores a normalised value in cellSize, and the saved
    // one is still needed for the comparison.
    std::uint32_t loadedCellSize = cellSize;
    s.ReadU32(&loadedCellSize);
    if (s.Failed()) return;
    // A master or standard map has the collision grid its size and cell size
    // give; a wrapping map has none, and its grid fields stand as saved.
    const std::uint32_t loadedRows = gridRows, loadedColumns = gridColumns;
    const bool hasGrid = kind == kMapMaster || kind == kMapStandard;
    if (hasGrid) {
        SetCellSize(loadedCellSize);
        // SetCellSize has overwritten all three fields with computed values. A cell size that
        // normalising changed, or rows and columns that do not fit the bitmap size, mean the
        // record contradicts itself, and the load fails.
        if (cellSize != loadedCellSize || gridRows != loadedRows || gridColumns != loadedColumns)
            return s.MarkFailed();
    } else {
        cellSize = loadedCellSize;
    }
    s.ReadU8(&disabled);
    LoadListOf<Alarm>(alarms, s);
    LoadListOf<CollisionShape>(shapes, s);
    if (s.Failed()) return;
    if (!hasGrid && !shapes.IsEmpty()) return s.MarkFailed();  // shapes are held in the grid
    // The shapes were read into the list only; the cells allocated by SetCellSize are still empty.
    if (hasGrid) BuildCollisionGrid();
    ResetTexts();
    std::uint8_t hasSplitter = 0;
    if (!s.ReadU8(&hasSplitter)) return;
    if (hasSplitter) {
        // Loaded into a local first, so a failed read leaves the map without a splitter instead of
        // with a half-filled one.
        auto splitter = std::make_unique<WrapRectSplitter>();
        if (!splitter->Load(s)) return;
        wrapSplitter = std::move(splitter);
    }
    // A wrapping map has nothing to draw without its pieces.
    if (kind == kMapWrapping && !wrapSplitter) {
        s.MarkFailed();
        return;
    }
    s.ReadI32(&userDataClass);
    // Starts as null, which SetUserData accepts, as its use in Reset shows.
    node* data = nullptr;
    s.ReadObject(&data, Stream::kOwned);
    SetUserData(data);
}

// ---- the current level's maps ----

namespace {
// Null except during the lifetime of a MapNamesFrom object.
NodeList* mapsBeingRead = nullptr;
}  // namespace

// Keeping the previous list lets these objects nest: the inner one's destructor brings back the
// outer one's list. Only a pointer is held, so the list must outlive the object.
MapNamesFrom::MapNamesFrom(NodeList& maps) : previous_(mapsBeingRead) { mapsBeingRead = &maps; }
MapNamesFrom::~MapNamesFrom() { mapsBeingRead = previous_; }

Map* FindMapByName(const char* mapName) {
    // The substitute list replaces the level's list entirely: a name missing from it gives null,
    // even if the running level has such a map.
    NodeList* maps = mapsBeingRead ? mapsBeingRead : GetMapServices().LevelMaps();
    if (!maps || !mapName) return nullptr;
    for (node* n = maps->First(); n != maps->End(); n = n->next) {
        Map* m = AsMap(n);
        if (m && m->name.Equals(mapName)) return m;
    }
    return nullptr;
}

// Goes to the level's own list even while a MapNamesFrom is active, so maps of a record being read
// keep their texts.
void ResetMapTextLists() {
    NodeList* maps = GetMapServices().LevelMaps();
    if (!maps) return;
    for (node* n = maps->First(); n != maps->End(); n = n->next)
        if (Map* m = AsMap(n)) m->ResetTexts();
}

// Alarms hold plain sprite pointers, so this has to run before the sprite is destroyed. Maps
// outside the level's list, such as DummyMap, are not searched.
void ForgetTriggeringSpriteInLevel(const node* sprite) {
    NodeList* maps = GetMapServices().LevelMaps();
    if (!maps) return;
    for (node* n = maps->First(); n != maps->End(); n = n->next)
        if (Map* m = AsMap(n)) m->ForgetTriggeringSprite(sprite);
}
