#include "engine/platform/Surface.h"

#include <cstring>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace platform {

namespace {

std::size_t PixelCount(std::int32_t w, std::int32_t h) { return static_cast<std::size_t>(w) * static_cast<std::size_t>(h); }

// Rows whose length is a multiple of 1 KB are set one cache line further
// apart: otherwise rows 4 KB apart share their cache sets, and the 32 rows of
// a sprite drawn on the surface evict one another.
std::int32_t PaddedPitch(std::int32_t width) { return width > 0 && width % 256 == 0 ? width + 16 : width; }

// Opaque runs closer than this are drawn as one stretch with the key test:
// a gap this short costs less to select than a span of its own.
constexpr std::int32_t kJoinGap = 32;

// Copies n pixels between storages that do not overlap; long copies through
// memcpy, short ones inline as blocks of 8 (or 4) pixels, the last block
// ending at the last pixel (it may cover pixels copied already). A block goes
// through a vector local, so that a machine with 32-byte registers moves it
// in one load and one store (a plain 32-byte memcpy is split in halves);
// rows start at any pixel, so the copies in and out assume no alignment.
using Block8 = std::uint32_t __attribute__((vector_size(32)));
using Block4 = std::uint32_t __attribute__((vector_size(16)));
template <typename Block>
inline void CopyBlock(std::uint32_t* dst, const std::uint32_t* src) {
    Block b;
    std::memcpy(&b, src, sizeof b);
    std::memcpy(dst, &b, sizeof b);
}
inline void CopyPixels(std::uint32_t* dst, const std::uint32_t* src, std::size_t n) {
    if (n >= 64) {
        std::memcpy(dst, src, n * sizeof(std::uint32_t));
        return;
    }
    if (n >= 8) {
        for (std::size_t i = 0; i + 8 < n; i += 8) CopyBlock<Block8>(dst + i, src + i);
        CopyBlock<Block8>(dst + n - 8, src + n - 8);
        return;
    }
    if (n >= 4) {
        CopyBlock<Block4>(dst, src);
        CopyBlock<Block4>(dst + n - 4, src + n - 4);
        return;
    }
    for (std::size_t i = 0; i < n; ++i) dst[i] = src[i];
}

// Key-coloured source pixels leave the destination as it is.
inline void SelectPixels(std::uint32_t* dst, const std::uint32_t* src, std::size_t n, std::uint32_t key) {
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint32_t p = src[i];
        dst[i] = (p & 0xFFFFFFu) == key ? dst[i] : p;
    }
}

}  // namespace

// One keyed blit, row by row over the source's runs: the loops are made for
// the machine at run time (AVX2 where it has it).
struct Surface::KeyedRows {
    std::uint32_t* dst;                // the first row drawn, at the first column drawn
    std::ptrdiff_t dstPitch;
    const std::uint32_t* src;          // its source row, at column 0
    std::ptrdiff_t srcStep;            // to the next source row (negative when mirrored up-down)
    const std::uint32_t* rowStart;     // the spans of that source row
    std::ptrdiff_t rowStep;            // +1 or -1
    const Span* spans;
    const RowRun* single;              // the first row's single run, for a whole-width blit (or null)
    std::int32_t rows;
    std::int32_t from, to;             // the source columns drawn
    std::uint32_t key;
};

__attribute__((target_clones("avx2", "default"))) void Surface::DrawKeyedRows(const KeyedRows& k) {
    // In locals: the pixel stores could alias the fields of k, which would
    // then be read again after every store.
    std::uint32_t* drow = k.dst;
    const std::uint32_t* srow = k.src;
    const std::uint32_t* starts = k.rowStart;
    const Span* const spans = k.spans;
    const std::ptrdiff_t dstPitch = k.dstPitch, srcStep = k.srcStep, rowStep = k.rowStep;
    const std::int32_t rows = k.rows, from = k.from, to = k.to;
    const std::uint32_t key = k.key;
    if (const RowRun* run = k.single) {
        // Whole rows of a picture of single runs: nothing to clip or select.
        for (std::int32_t y = 0; y < rows; ++y, drow += dstPitch, srow += srcStep, run += rowStep) {
            const RowRun r = *run;
            if (r.count > 0) CopyPixels(drow + r.begin, srow + r.begin, static_cast<std::size_t>(r.count));
        }
        return;
    }
    for (std::int32_t y = 0; y < rows; ++y) {
        const std::uint32_t first = starts[0], last = starts[1];
        for (std::uint32_t i = first; i < last; ++i) {
            const Span sp = spans[i];
            const std::int32_t a = std::max(sp.begin, from), b = std::min(sp.end, to);
            if (b <= a) continue;
            std::uint32_t* d = drow + (a - from);
            const std::uint32_t* p = srow + a;
            if (sp.mixed) SelectPixels(d, p, static_cast<std::size_t>(b - a), key);
            else CopyPixels(d, p, static_cast<std::size_t>(b - a));
        }
        drow += dstPitch;
        srow += srcStep;
        starts += rowStep;
    }
}

// The picture a remembering surface starts its frames with: a source's
// rectangle blitted to (dx, dy), or a colour (no source).
struct Surface::Cover {
    const Surface* source = nullptr;
    Rect sourceRect;
    std::int32_t dx = 0, dy = 0;
    std::uint32_t fill = 0;
    bool operator==(const Cover&) const = default;
};

// What a kept area shows over the cover: a text (one composition of it in
// one colour) or a blit (a source's rectangle at (dx, dy), with its options).
struct Surface::Kept {
    const Surface* source = nullptr;
    std::uint64_t drawing = 0;
    Rect sourceRect;
    std::int32_t dx = 0, dy = 0;
    std::uint32_t look = 0;
    bool operator==(const Kept&) const = default;
};

// A place drawn on since the cover. A kept area holds one drawing over the
// cover and nothing else: no other area meets it.
struct Surface::Area {
    Rect rect;
    bool live = true;
    bool kept = false;
    Kept what;
};

namespace {

constexpr std::int32_t kBandRows = 32;
// Past this many areas in a frame the storage's picture is no longer
// followed (the next cover is drawn whole): following more costs more than
// it saves.
constexpr std::size_t kMaxAreas = 256;
// A pending area's part beside a drawing is followed on its own from this
// many pixels (about a 32 x 32 sprite): smaller, it is put back at once.
constexpr std::int64_t kRestWorthFollowing = 1024;

bool Meet(const Rect& a, const Rect& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

}  // namespace

// Areas indexed by bands of rows: what meets a rectangle is looked for among
// the areas of its bands only.
struct Surface::Areas {
    std::vector<Area> list;
    std::vector<std::vector<std::uint32_t>> bands;
    int live = 0;

    void Reset(std::int32_t height) {
        list.clear();
        bands.resize(static_cast<std::size_t>(std::max(1, (height + kBandRows - 1) / kBandRows)));
        for (auto& band : bands) band.clear();
        live = 0;
    }
    void Add(const Area& a) {
        const auto index = static_cast<std::uint32_t>(list.size());
        list.push_back(a);
        for (std::size_t b = First(a.rect); b <= Last(a.rect); ++b) bands[b].push_back(index);
        ++live;
    }
    void Kill(Area& a) {
        a.live = false;
        --live;
    }
    // f on each live area that meets r (an area of several bands may come twice).
    template <typename F>
    void ForEachMeeting(const Rect& r, F f) {
        for (std::size_t b = First(r); b <= Last(r); ++b)
            for (const std::uint32_t index : bands[b]) {
                Area& a = list[index];
                if (a.live && Meet(a.rect, r)) f(a);
            }
    }
    std::size_t First(const Rect& r) const { return std::min(bands.size() - 1, static_cast<std::size_t>(r.top / kBandRows)); }
    std::size_t Last(const Rect& r) const {
        return std::min(bands.size() - 1, static_cast<std::size_t>((r.bottom - 1) / kBandRows));
    }
};

// One storage of the remembering surface: its picture is the cover except
// in the changed areas; in this frame, the pending ones (kept areas of the
// last frame) still show their drawing and are put back unless it comes
// again the same.
struct Surface::Remembered {
    std::uint32_t* storage = nullptr;  // null: the slot is free
    Cover cover;
    Areas changed, pending;
    bool lost = false;  // too many areas to follow
    std::uint64_t used = 0;
};

namespace {

constexpr int kRememberedStorages = 2;

const Surface* rememberer = nullptr;
std::uint64_t rememberTick = 0;

std::int64_t AreaOf(const Rect& r) {
    return static_cast<std::int64_t>(r.right - r.left) * static_cast<std::int64_t>(r.bottom - r.top);
}
bool Contains(const Rect& outer, const Rect& inner) {
    return outer.left <= inner.left && outer.top <= inner.top && outer.right >= inner.right && outer.bottom >= inner.bottom;
}

}  // namespace

Surface::Remembered* Surface::Records() {
    static Remembered records[kRememberedStorages];
    return records;
}

const Surface* Surface::Rememberer() { return rememberer; }

// A change inside a (clipped, not empty): kept areas it meets are no longer
// only their drawing; a plain area already holding it is enough. `what`:
// the drawing a lone area shows.
void Surface::AddChanged(Remembered& r, const Rect& a, const Kept* what) {
    if (r.lost) return;
    bool held = false;
    r.changed.ForEachMeeting(a, [&](Area& c) {
        if (c.kept) c.kept = false;
        else held = held || Contains(c.rect, a);
    });
    if (held && !what) return;
    if (r.changed.list.size() >= kMaxAreas) {
        r.lost = true;
        PutBackPending(r);
        return;
    }
    Area area;
    area.rect = a;
    if (what) {
        area.kept = true;
        area.what = *what;
    }
    r.changed.Add(area);
}

void Surface::PutBackPending(Remembered& r) {
    if (!r.pending.live) return;
    for (const Area& p : r.pending.list)
        if (p.live) PutBack(r, p.rect);
    pendingAreas_ -= r.pending.live;
    r.pending.Reset(rememberer->height_);
}

void Surface::PutBack(const Remembered& r, const Rect& a) {
    std::uint32_t* const pixels = r.storage;
    const std::int32_t pitch = rememberer->pitch_;
    const std::size_t n = static_cast<std::size_t>(a.right - a.left);
    const Cover& c = r.cover;
    if (!c.source) {
        for (std::int32_t y = a.top; y < a.bottom; ++y)
            std::fill_n(pixels + static_cast<std::size_t>(y) * pitch + a.left, n, c.fill);
        return;
    }
    const std::uint32_t* const src = c.source->pixels_.get();
    for (std::int32_t y = a.top; y < a.bottom; ++y) {
        const std::size_t sy = static_cast<std::size_t>(c.sourceRect.top + y - c.dy);
        const std::size_t sx = static_cast<std::size_t>(c.sourceRect.left + a.left - c.dx);
        CopyPixels(pixels + static_cast<std::size_t>(y) * pitch + a.left, src + sy * c.source->pitch_ + sx, n);
    }
}

void Surface::PutBackUnder(Remembered& r, const Rect& a, bool opaque) {
    // Rests are added once the walk over the bands is done.
    Rect rests[4 * 8];
    int restCount = 0;
    r.pending.ForEachMeeting(a, [&](Area& p) {
        const Rect inner{std::max(p.rect.left, a.left), std::max(p.rect.top, a.top), std::min(p.rect.right, a.right),
                         std::min(p.rect.bottom, a.bottom)};
        Rect parts[4];
        int n = 0;
        if (p.rect.top < inner.top) parts[n++] = Rect{p.rect.left, p.rect.top, p.rect.right, inner.top};
        if (p.rect.bottom > inner.bottom) parts[n++] = Rect{p.rect.left, inner.bottom, p.rect.right, p.rect.bottom};
        if (p.rect.left < inner.left) parts[n++] = Rect{p.rect.left, inner.top, inner.left, inner.bottom};
        if (p.rect.right > inner.right) parts[n++] = Rect{inner.right, inner.top, p.rect.right, inner.bottom};
        if (!opaque) PutBack(r, inner);
        // A small rest costs less to put back now than to follow; so does
        // any rest once the pending areas are many.
        const bool follow = AreaOf(p.rect) - AreaOf(inner) >= kRestWorthFollowing &&
                            r.pending.list.size() + static_cast<std::size_t>(restCount + n) <= kMaxAreas &&
                            restCount + n <= static_cast<int>(std::size(rests));
        for (int i = 0; i < n; ++i) {
            if (follow) rests[restCount++] = parts[i];
            else PutBack(r, parts[i]);
        }
        r.pending.Kill(p);
        --pendingAreas_;
    });
    for (int i = 0; i < restCount; ++i) {
        // Only put back: it shows nothing a drawing could find again.
        Area rest;
        rest.rect = rests[i];
        r.pending.Add(rest);
        ++pendingAreas_;
    }
}

void Surface::Forget(Remembered& record) {
    if (!record.storage) return;
    // What still shows the last frame is put back first.
    PutBackPending(record);
    record.pending.Reset(0);
    record.changed.Reset(0);
    record.storage = nullptr;
    record.lost = false;
    --remembered_;
}

void Surface::PutBackPending() const {
    Remembered* records = Records();
    for (int i = 0; i < kRememberedStorages; ++i) PutBackPending(records[i]);
}

void Surface::RememberChanges() {
    Remembered* records = Records();
    for (int i = 0; i < kRememberedStorages; ++i) Forget(records[i]);
    rememberer = this;
}

void Surface::KeptSourceChanges() const {
    Remembered* records = Records();
    for (int i = 0; i < kRememberedStorages; ++i) {
        Remembered& r = records[i];
        if (!r.storage) continue;
        for (Area& c : r.changed.list)
            if (c.live && c.kept && c.what.source == this) c.kept = false;
        for (Area& p : r.pending.list)
            if (p.live && p.what.source == this) {
                PutBack(r, p.rect);
                r.pending.Kill(p);
                --pendingAreas_;
            }
    }
}

void Surface::Noted(const Rect* area) const {
    if (keptSource_) KeptSourceChanges();
    Remembered* records = Records();
    for (int i = 0; i < kRememberedStorages; ++i) {
        Remembered& r = records[i];
        if (!r.storage) continue;
        if (r.cover.source == this) {
            Forget(r);
            continue;
        }
        if (r.storage != pixels_.get()) continue;
        if (this != rememberer || !area) {
            Forget(r);
            continue;
        }
        const Rect a{std::max(area->left, 0), std::max(area->top, 0), std::min(area->right, width_),
                     std::min(area->bottom, height_)};
        if (a.left >= a.right || a.top >= a.bottom) continue;
        // What the last frame kept under it is put back before it is drawn.
        PutBackUnder(r, a, false);
        AddChanged(r, a, nullptr);
    }
}

template <typename Opaque>
bool Surface::Shows(const Kept& what, const Rect& area, Opaque isOpaque) {
    Remembered* record = nullptr;
    if (remembered_ && this == rememberer && !borrower_ && !lender_) {
        Remembered* records = Records();
        for (int i = 0; i < kRememberedStorages && !record; ++i)
            if (records[i].storage == pixels_.get()) record = &records[i];
    }
    const Rect a{std::max(area.left, 0), std::max(area.top, 0), std::min(area.right, width_),
                 std::min(area.bottom, height_)};
    if (!record || record->lost || a.left >= a.right || a.top >= a.bottom) {
        ChangeIn(area);
        return false;
    }
    if (keptSource_) KeptSourceChanges();
    // The same drawing over the same cover, nothing drawn under it since
    // (which would have put it back): it shows already.
    Area* same = nullptr;
    record->pending.ForEachMeeting(a, [&](Area& p) {
        if (!same && p.kept && p.rect == a && p.what == what) same = &p;
    });
    if (same) {
        record->pending.Kill(*same);
        --pendingAreas_;
        AddChanged(*record, a, &what);
        return true;
    }
    // What an opaque drawing covers whole is hidden: its area is the
    // drawing's now. Any other area it meets keeps it from being kept.
    const bool opaque = isOpaque();
    bool alone = true;
    record->changed.ForEachMeeting(a, [&](Area& c) {
        if (opaque && Contains(a, c.rect))
            record->changed.Kill(c);
        else
            alone = false;
    });
    spans_.reset();
    PutBackUnder(*record, a, opaque);
    AddChanged(*record, a, alone ? &what : nullptr);
    if (alone && what.source) what.source->keptSource_ = true;
    return false;
}

std::uint32_t* Surface::PixelsForText(const Rect& box, std::uint64_t drawing, std::uint32_t colour) {
    if (Shows(Kept{nullptr, drawing, Rect{}, 0, 0, colour}, box, [] { return false; })) return nullptr;
    return pixels_.get();
}

void Surface::StorageGoes() const {
    if (!remembered_) return;
    if (keptSource_) KeptSourceChanges();
    Remembered* records = Records();
    for (int i = 0; i < kRememberedStorages; ++i) {
        Remembered& r = records[i];
        if (r.storage && (r.cover.source == this || r.storage == pixels_.get())) Forget(r);
    }
}

void Surface::StorageSwapped() const {
    // The storages keep their pictures (their records follow them); what
    // was drawn from this surface does not.
    if (!remembered_) return;
    if (keptSource_) KeptSourceChanges();
    Remembered* records = Records();
    for (int i = 0; i < kRememberedStorages; ++i)
        if (records[i].storage && records[i].cover.source == this) Forget(records[i]);
}

void Surface::DrawCover(const Cover& c) {
    // Every pixel is drawn: a lent picture is not needed.
    if (borrower_) {
        borrower_->lender_ = nullptr;
        borrower_ = nullptr;
    }
    if (lender_) EndLoanAsHolder();
    spans_.reset();
    if (c.source) c.source->Settle();
    Remembered* records = Records();
    Remembered* record = nullptr;
    for (int i = 0; i < kRememberedStorages && !record; ++i)
        if (records[i].storage == pixels_.get()) record = &records[i];
    bool restore = record && record->cover == c && !record->lost;
    if (restore) {
        // Past three quarters of the surface, one whole copy costs less.
        std::int64_t area = 0;
        for (const Area& a : record->changed.list)
            if (a.live && !a.kept) area += AreaOf(a.rect);
        for (const Area& p : record->pending.list)
            if (p.live) area += AreaOf(p.rect);
        restore = area * 4 <= AreaOf(Rect{0, 0, width_, height_}) * 3;
    }
    if (restore) {
        // What the last frame kept and this one did not draw again is put
        // back, and so is every plain area; the kept areas wait for this
        // frame's drawing (the same drawing again leaves them as they are).
        for (const Area& p : record->pending.list)
            if (p.live) PutBack(*record, p.rect);
        pendingAreas_ -= record->pending.live;
        record->pending.Reset(height_);
        for (const Area& a : record->changed.list) {
            if (!a.live) continue;
            if (a.kept) record->pending.Add(a);
            else PutBack(*record, a.rect);
        }
        pendingAreas_ += record->pending.live;
        record->changed.Reset(height_);
    } else {
        if (!record) {
            // A free slot, or the one used longest ago.
            record = &records[0];
            for (int i = 0; i < kRememberedStorages; ++i) {
                if (!records[i].storage) {
                    record = &records[i];
                    break;
                }
                if (records[i].used < record->used) record = &records[i];
            }
            Forget(*record);
            record->storage = pixels_.get();
            ++remembered_;
        }
        pendingAreas_ -= record->pending.live;
        record->pending.Reset(height_);
        record->changed.Reset(height_);
        record->cover = c;
        record->lost = false;
        PutBack(*record, Rect{0, 0, width_, height_});
    }
    record->used = ++rememberTick;
}

Surface::Surface(std::int32_t width, std::int32_t height) : Surface(width, height, Uninitialized{}) {
    std::fill_n(pixels_.get(), StorageSize(), 0u);
}

Surface::Surface(std::int32_t width, std::int32_t height, Uninitialized)
    : width_(std::max(0, width)),
      height_(std::max(0, height)),
      pitch_(width_),
      pixels_(std::make_unique_for_overwrite<std::uint32_t[]>(PixelCount(pitch_, height_))) {}

Surface::Surface(std::int32_t width, std::int32_t height, RowsApart)
    : width_(std::max(0, width)), height_(std::max(0, height)), pitch_(PaddedPitch(width_)) {
    // Zeroed padding too: whole-storage copies read it.
    pixels_ = std::make_unique<std::uint32_t[]>(PixelCount(pitch_, height_));
}

Surface::Surface(const Surface& other)
    : width_(other.width_), height_(other.height_), pitch_(other.pitch_), colorKey_(other.colorKey_) {
    pixels_ = std::make_unique_for_overwrite<std::uint32_t[]>(StorageSize());
    std::copy_n(other.Pixels(), StorageSize(), pixels_.get());
}

Surface::Surface(Surface&& other) noexcept { *this = std::move(other); }

Surface& Surface::operator=(const Surface& other) {
    if (this == &other) return *this;
    Surface copy(other);
    return *this = std::move(copy);
}

Surface& Surface::operator=(Surface&& other) noexcept {
    if (this == &other) return *this;
    Detach();
    other.Settle();
    other.Detach();
    StorageGoes();
    other.StorageGoes();
    width_ = other.width_;
    height_ = other.height_;
    pitch_ = other.pitch_;
    pixels_ = std::move(other.pixels_);
    colorKey_ = other.colorKey_;
    spans_ = std::move(other.spans_);
    other.width_ = other.height_ = other.pitch_ = 0;
    return *this;
}

Surface::~Surface() {
    Detach();
    StorageGoes();
    if (rememberer == this) {
        Remembered* records = Records();
        for (int i = 0; i < kRememberedStorages; ++i) Forget(records[i]);
        rememberer = nullptr;
    }
}

void Surface::TakeBack() const {
    Surface* holder = borrower_;
    std::copy_n(holder->pixels_.get(), StorageSize(), pixels_.get());
    if (remembered_) Noted(nullptr);
    holder->lender_ = nullptr;
    borrower_ = nullptr;
}

void Surface::EndLoanAsHolder() const {
    if (lender_) lender_->TakeBack();
}

void Surface::Overwrite() {
    if (borrower_) {
        borrower_->lender_ = nullptr;
        borrower_ = nullptr;
    }
    if (lender_) EndLoanAsHolder();
    spans_.reset();
    if (remembered_) Noted(nullptr);
}

void Surface::Detach() {
    // A holder that goes pays the picture back; a lender that goes leaves
    // the holder its copy.
    if (lender_) EndLoanAsHolder();
    if (borrower_) {
        borrower_->lender_ = nullptr;
        borrower_ = nullptr;
    }
}

void Surface::LendPixels(Surface& holder) {
    if (&holder == this) return;
    Settle();
    holder.Detach();
    if (holder.width_ != width_ || holder.height_ != height_ || holder.pitch_ != pitch_ || !holder.pixels_) {
        holder.StorageGoes();
        holder.width_ = width_;
        holder.height_ = height_;
        holder.pitch_ = pitch_;
        holder.pixels_ = std::make_unique<std::uint32_t[]>(StorageSize());
    }
    std::swap(pixels_, holder.pixels_);
    StorageSwapped();
    holder.StorageSwapped();
    holder.spans_.reset();
    spans_.reset();
    borrower_ = &holder;
    holder.lender_ = this;
}

std::uint32_t Surface::PixelAt(std::int32_t x, std::int32_t y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
    return Row(y)[x];
}

void Surface::SetPixel(std::int32_t x, std::int32_t y, std::uint32_t pixel) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    PixelsIn(Rect{x, y, x + 1, y + 1})[static_cast<std::size_t>(y) * pitch_ + x] = pixel;
}

void Surface::Fill(std::uint32_t pixel) {
    if (this == rememberer) {
        DrawCover(Cover{nullptr, Rect{}, 0, 0, pixel});
        return;
    }
    Overwrite();
    std::fill_n(pixels_.get(), StorageSize(), pixel);
}

void Surface::FillRect(const Rect& r, std::uint32_t pixel) {
    const std::int32_t l = std::max(r.left, 0), t = std::max(r.top, 0);
    const std::int32_t rr = std::min(r.right, width_), b = std::min(r.bottom, height_);
    if (l <= 0 && t <= 0 && rr >= width_ && b >= height_) {
        Fill(pixel);
        return;
    }
    if (rr <= l || b <= t) return;
    std::uint32_t* p = PixelsIn(Rect{l, t, rr, b});
    for (std::int32_t y = t; y < b; ++y) std::fill(p + static_cast<std::size_t>(y) * pitch_ + l, p + static_cast<std::size_t>(y) * pitch_ + rr, pixel);
}

const Surface::Spans& Surface::SpansFor(std::uint32_t key) const {
    if (spans_ && spans_->key == key) return *spans_;
    Settle();
    auto made = std::make_unique<Spans>();
    made->key = key;
    made->rowStart.reserve(static_cast<std::size_t>(height_) + 1);
    struct Run {
        std::int32_t begin, end;
        bool opaque;
    };
    std::vector<Run> runs;
    for (std::int32_t y = 0; y < height_; ++y) {
        made->rowStart.push_back(static_cast<std::uint32_t>(made->spans.size()));
        const std::uint32_t* row = pixels_.get() + static_cast<std::size_t>(y) * pitch_;
        runs.clear();
        for (std::int32_t x = 0; x < width_;) {
            const bool opaque = (row[x] & 0xFFFFFFu) != key;
            std::int32_t e = x + 1;
            while (e < width_ && ((row[e] & 0xFFFFFFu) != key) == opaque) ++e;
            runs.push_back(Run{x, e, opaque});
            x = e;
        }
        // Transparent runs at the ends are skipped; opaque runs with short
        // gaps between them join into one stretch with the key test.
        bool open = false;
        for (const Run& r : runs) {
            if (!r.opaque) continue;
            if (open && r.begin - made->spans.back().end < kJoinGap) {
                made->spans.back().end = r.end;
                made->spans.back().mixed = true;
                continue;
            }
            made->spans.push_back(Span{r.begin, r.end, false});
            open = true;
        }
    }
    made->rowStart.push_back(static_cast<std::uint32_t>(made->spans.size()));
    bool single = true;
    for (std::int32_t y = 0; y < height_ && single; ++y) {
        const std::uint32_t first = made->rowStart[y], last = made->rowStart[y + 1];
        single = last - first <= 1 && (first == last || !made->spans[first].mixed);
    }
    if (single) {
        made->single.resize(static_cast<std::size_t>(height_));
        for (std::int32_t y = 0; y < height_; ++y)
            if (made->rowStart[y] < made->rowStart[y + 1]) {
                const Span& sp = made->spans[made->rowStart[y]];
                made->single[y] = RowRun{sp.begin, sp.end - sp.begin};
            }
    }
    spans_ = std::move(made);
    return *spans_;
}

void Surface::Blit(std::int32_t dx, std::int32_t dy, const Surface& src, const Rect& s, BlitOptions o) {
    if (s.left < 0 || s.top < 0 || s.right > src.width_ || s.bottom > src.height_) return;
    if (s.right <= s.left || s.bottom <= s.top) return;
    const std::int32_t w = s.right - s.left, h = s.bottom - s.top;
    const bool keyed = o.useColorKey && src.colorKey_.has_value();
    const std::uint32_t key = keyed ? PixelFromColorref(*src.colorKey_) & 0xFFFFFFu : 0;
    // Clip the destination; the matching source pixels follow from the mirroring.
    const std::int32_t x0 = std::max(0, -dx), y0 = std::max(0, -dy);
    const std::int32_t x1 = std::min(w, width_ - dx), y1 = std::min(h, height_ - dy);
    if (x1 <= x0 || y1 <= y0) return;
    // From itself: as from a copy of what it held.
    if (&src == this) {
        const Surface copy(src);
        Blit(dx, dy, copy, s, o);
        return;
    }
    const Spans* spans = keyed && !o.mirrorLeftRight ? &src.SpansFor(key) : nullptr;
    const std::uint32_t* const srcPixels = src.Pixels();
    auto sourceRow = [&](std::int32_t y) { return s.top + (o.mirrorUpDown ? h - 1 - y : y); };

    // Whether the blit leaves no pixel of its destination as it was: a
    // plain copy always, a keyed one when every row drawn lies in one
    // opaque span of the source.
    auto opaque = [&] {
        if (!keyed) return true;
        if (!spans) return false;
        const std::int32_t a = s.left + x0, b = s.left + x1;
        for (std::int32_t y = y0; y < y1; ++y) {
            const std::int32_t sy = sourceRow(y);
            const std::uint32_t first = spans->rowStart[sy], last = spans->rowStart[sy + 1];
            bool whole = false;
            for (std::uint32_t k = first; k < last && !whole; ++k) {
                const Span& sp = spans->spans[k];
                whole = !sp.mixed && sp.begin <= a && sp.end >= b;
            }
            if (!whole) return false;
        }
        return true;
    };
    // A blit over the whole surface that leaves no pixel as it was makes a
    // lent picture needless.
    const bool covers = dx + x0 == 0 && dy + y0 == 0 && dx + x1 == width_ && dy + y1 == height_ && opaque();
    if (covers && !keyed && !o.mirrorLeftRight && !o.mirrorUpDown && this == rememberer) {
        DrawCover(Cover{&src, s, dx, dy, 0});
        return;
    }
    if (covers) {
        Overwrite();
    } else if (this == rememberer && remembered_) {
        const std::uint32_t look = (keyed ? 1u : 0u) | (o.mirrorLeftRight ? 2u : 0u) | (o.mirrorUpDown ? 4u : 0u);
        if (Shows(Kept{&src, 0, s, dx, dy, look}, Rect{dx + x0, dy + y0, dx + x1, dy + y1}, opaque)) return;
    } else {
        ChangeIn(Rect{dx + x0, dy + y0, dx + x1, dy + y1});
    }
    std::uint32_t* const pixels = pixels_.get();

    if (!o.mirrorLeftRight && !keyed) {
        const std::size_t n = static_cast<std::size_t>(x1 - x0);
        for (std::int32_t y = y0; y < y1; ++y) {
            const std::uint32_t* srow = srcPixels + static_cast<std::size_t>(sourceRow(y)) * src.pitch_ + s.left + x0;
            CopyPixels(pixels + static_cast<std::size_t>(dy + y) * pitch_ + dx + x0, srow, n);
        }
        return;
    }
    if (!o.mirrorLeftRight) {
        const std::int32_t sy0 = sourceRow(y0);
        KeyedRows k;
        k.dst = pixels + static_cast<std::size_t>(dy + y0) * pitch_ + dx + x0;
        k.dstPitch = pitch_;
        k.src = srcPixels + static_cast<std::size_t>(sy0) * src.pitch_;
        k.srcStep = o.mirrorUpDown ? -static_cast<std::ptrdiff_t>(src.pitch_) : src.pitch_;
        k.rowStart = spans->rowStart.data() + sy0;
        k.rowStep = o.mirrorUpDown ? -1 : 1;
        k.spans = spans->spans.data();
        const bool wholeWidth = s.left + x0 == 0 && s.left + x1 == src.width_;
        k.single = wholeWidth && !spans->single.empty() ? spans->single.data() + sy0 : nullptr;
        k.rows = y1 - y0;
        k.from = s.left + x0;
        k.to = s.left + x1;
        k.key = key;
        DrawKeyedRows(k);
        return;
    }
    for (std::int32_t y = y0; y < y1; ++y) {
        const std::int32_t sy = sourceRow(y);
        const std::uint32_t* srow = srcPixels + static_cast<std::size_t>(sy) * src.pitch_;
        std::uint32_t* drow = pixels + static_cast<std::size_t>(dy + y) * pitch_;
        for (std::int32_t x = x0; x < x1; ++x) {
            const std::int32_t sx = s.left + w - 1 - x;
            const std::uint32_t p = srow[sx];
            if (keyed && (p & 0xFFFFFFu) == key) continue;
            drow[dx + x] = p;
        }
    }
}

void Surface::DrawLine(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, std::uint32_t pixel) {
    const std::int64_t longest = std::max(std::llabs(static_cast<std::int64_t>(x2) - x1),
                                          std::llabs(static_cast<std::int64_t>(y2) - y1));
    if (longest > 4 * (static_cast<std::int64_t>(width_) + height_) + 16) {
        // A line far longer than the surface: clip it to a frame one pixel
        // outside the surface first, so that drawing costs the visible part only.
        double t0 = 0.0, t1 = 1.0;
        const double px = x1, py = y1, dxf = static_cast<double>(x2) - x1, dyf = static_cast<double>(y2) - y1;
        auto clip = [&](double p, double q) {
            if (p == 0) return q >= 0;
            const double r = q / p;
            if (p < 0) {
                if (r > t1) return false;
                t0 = std::max(t0, r);
            } else {
                if (r < t0) return false;
                t1 = std::min(t1, r);
            }
            return true;
        };
        if (!clip(-dxf, px + 1) || !clip(dxf, width_ - px) || !clip(-dyf, py + 1) || !clip(dyf, height_ - py)) return;
        const auto cx1 = static_cast<std::int32_t>(std::lround(px + t0 * dxf));
        const auto cy1 = static_cast<std::int32_t>(std::lround(py + t0 * dyf));
        const auto cx2 = static_cast<std::int32_t>(std::lround(px + t1 * dxf));
        const auto cy2 = static_cast<std::int32_t>(std::lround(py + t1 * dyf));
        DrawLine(cx1, cy1, cx2, cy2, pixel);
        if (t1 < 1.0) SetPixel(cx2, cy2, pixel);  // the true end lies beyond it
        return;
    }
    // Bresenham from the start, stopping before the end point.
    const std::int64_t dx = std::llabs(static_cast<std::int64_t>(x2) - x1);
    const std::int64_t dy = -std::llabs(static_cast<std::int64_t>(y2) - y1);
    const std::int32_t sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
    std::int64_t err = dx + dy;
    std::int64_t x = x1, y = y1;
    // Long lines far outside the surface: stop once no further pixel can land on it.
    const std::int64_t steps = std::max(dx, -dy);
    // Every pixel drawn lies in the box of the two ends.
    const auto clampX = [&](std::int64_t v) { return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, 0, width_)); };
    const auto clampY = [&](std::int64_t v) { return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, 0, height_)); };
    const Rect box{clampX(std::min(x1, x2)), clampY(std::min(y1, y2)), clampX(std::int64_t{std::max(x1, x2)} + 1),
                   clampY(std::int64_t{std::max(y1, y2)} + 1)};
    std::uint32_t* const p = steps > 0 ? PixelsIn(box) : nullptr;
    for (std::int64_t i = 0; i < steps; ++i) {
        if (x >= 0 && y >= 0 && x < width_ && y < height_) p[y * pitch_ + x] = pixel;
        const std::int64_t e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

void Surface::DrawPolyline(const std::int32_t* xs, const std::int32_t* ys, std::int32_t count, std::uint32_t pixel) {
    for (std::int32_t i = 1; i < count; ++i) DrawLine(xs[i - 1], ys[i - 1], xs[i], ys[i], pixel);
}

void Surface::DrawEllipse(const Rect& box, std::uint32_t pixel) {
    const std::int64_t w = static_cast<std::int64_t>(box.right) - box.left;
    const std::int64_t h = static_cast<std::int64_t>(box.bottom) - box.top;
    if (w <= 0 || h <= 0) return;
    const double rx = (w - 1) / 2.0, ry = (h - 1) / 2.0;
    const double cx = box.left + rx, cy = box.top + ry;
    const std::int64_t mirrorX = static_cast<std::int64_t>(box.left) + box.right - 1;
    const std::int64_t mirrorY = static_cast<std::int64_t>(box.top) + box.bottom - 1;
    // The outline stays inside its box.
    const Rect inside{static_cast<std::int32_t>(std::clamp<std::int64_t>(box.left, 0, width_)),
                      static_cast<std::int32_t>(std::clamp<std::int64_t>(box.top, 0, height_)),
                      static_cast<std::int32_t>(std::clamp<std::int64_t>(box.right, 0, width_)),
                      static_cast<std::int32_t>(std::clamp<std::int64_t>(box.bottom, 0, height_))};
    std::uint32_t* const p = PixelsIn(inside);
    auto plot = [&](std::int64_t x, std::int64_t y) {
        if (x >= 0 && y >= 0 && x < width_ && y < height_) p[y * pitch_ + x] = pixel;
    };
    // One point per column and one per row, mirrored, so that the outline has
    // no gaps and is symmetric in its box.
    const std::int64_t x0 = std::max<std::int64_t>(box.left, -1), x1 = std::min<std::int64_t>(box.right - 1, width_);
    for (std::int64_t x = x0; x <= x1; ++x) {
        const double t = rx > 0 ? (x - cx) / rx : 0.0;
        if (t * t > 1.0) continue;
        const double dy = ry * std::sqrt(std::max(0.0, 1.0 - t * t));
        const std::int64_t top = static_cast<std::int64_t>(std::floor(cy - dy + 0.5));
        plot(x, top);
        plot(x, mirrorY - top);
    }
    const std::int64_t y0 = std::max<std::int64_t>(box.top, -1), y1 = std::min<std::int64_t>(box.bottom - 1, height_);
    for (std::int64_t y = y0; y <= y1; ++y) {
        const double t = ry > 0 ? (y - cy) / ry : 0.0;
        if (t * t > 1.0) continue;
        const double dx = rx * std::sqrt(std::max(0.0, 1.0 - t * t));
        const std::int64_t left = static_cast<std::int64_t>(std::floor(cx - dx + 0.5));
        plot(left, y);
        plot(mirrorX - left, y);
    }
}

void Surface::FillOutsideRect(const Rect& hole, std::uint32_t pixel) {
    if (hole.right <= hole.left || hole.bottom <= hole.top) {
        Fill(pixel);
        return;
    }
    for (std::int32_t y = 0; y < height_; ++y) {
        std::uint32_t* row = Row(y);
        if (y < hole.top || y >= hole.bottom) {
            std::fill(row, row + width_, pixel);
            continue;
        }
        const std::int32_t l = std::clamp(hole.left, 0, width_), r = std::clamp(hole.right, 0, width_);
        std::fill(row, row + l, pixel);
        std::fill(row + r, row + width_, pixel);
    }
}

bool Surface::InsideEllipse(const Rect& box, std::int32_t x, std::int32_t y) {
    const double w = static_cast<double>(box.right) - box.left, h = static_cast<double>(box.bottom) - box.top;
    if (w <= 0 || h <= 0) return false;
    const double nx = (x + 0.5 - (box.left + w / 2.0)) / (w / 2.0);
    const double ny = (y + 0.5 - (box.top + h / 2.0)) / (h / 2.0);
    return nx * nx + ny * ny <= 1.0;
}

void Surface::FillOutsideEllipse(const Rect& box, std::uint32_t pixel) {
    if (box.right <= box.left || box.bottom <= box.top) {
        Fill(pixel);
        return;
    }
    for (std::int32_t y = 0; y < height_; ++y) {
        std::uint32_t* row = Row(y);
        for (std::int32_t x = 0; x < width_; ++x)
            if (!InsideEllipse(box, x, y)) row[x] = pixel;
    }
}

}  // namespace platform
