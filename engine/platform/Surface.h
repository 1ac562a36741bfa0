#pragma once
// A software drawing surface: 32-bit XRGB pixels in memory (0x00RRGGBB per
// pixel). The back buffer, sprite frames and map images are all Surfaces, and
// every drawing operation of the engine writes into one; both backends only
// present the back buffer, so a headless image is exactly what a window shows.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "engine/platform/Rect.h"

namespace platform {

// The engine's colours are COLORREF values: 0x00BBGGRR.
using Colorref = std::uint32_t;

constexpr std::uint32_t PixelFromColorref(Colorref c) {
    return ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
}
constexpr Colorref ColorrefFromPixel(std::uint32_t p) {
    return ((p & 0xFFu) << 16) | (p & 0xFF00u) | ((p >> 16) & 0xFFu);
}

class Surface {
public:
    // For surfaces whose every pixel is written at once (decoders): no zero fill first.
    struct Uninitialized {};
    // For a surface drawn on a great deal (the back buffer): where a row's
    // length is a multiple of 1 KB its rows are set a cache line apart, so
    // that the rows of a sprite drawn on it do not all fall in the same few
    // cache sets. Its pixels are then Pitch() apart, not Width().
    struct RowsApart {};

    Surface() = default;
    Surface(std::int32_t width, std::int32_t height);
    Surface(std::int32_t width, std::int32_t height, Uninitialized);
    Surface(std::int32_t width, std::int32_t height, RowsApart);
    Surface(const Surface& other);
    Surface(Surface&& other) noexcept;
    Surface& operator=(const Surface& other);
    Surface& operator=(Surface&& other) noexcept;
    ~Surface();

    std::int32_t Width() const { return width_; }
    std::int32_t Height() const { return height_; }
    bool IsEmpty() const { return width_ <= 0 || height_ <= 0; }
    // Pixels from one row to the next: the width, or more on a surface made
    // with RowsApart. Whoever walks the pixels by hand steps rows by it.
    std::int32_t Pitch() const { return pitch_; }
    // The words of storage, padding included.
    std::size_t StorageSize() const { return static_cast<std::size_t>(pitch_) * static_cast<std::size_t>(height_); }

    // Every access to the pixels takes back a picture lent out (LendPixels).
    // Writing through them counts as a change anywhere (see RememberChanges).
    std::uint32_t* Pixels() {
        Change();
        return pixels_.get();
    }
    // The same, for a change that stays inside area.
    std::uint32_t* PixelsIn(const Rect& area) {
        ChangeIn(area);
        return pixels_.get();
    }
    // The same, for a text (one composition of it, `drawing`, in one colour)
    // blended inside box; null when the remembering surface already shows
    // that text there over the picture it starts its frames with, so that
    // drawing it again is not needed.
    std::uint32_t* PixelsForText(const Rect& box, std::uint64_t drawing, std::uint32_t colour);
    const std::uint32_t* Pixels() const {
        Settle();
        return pixels_.get();
    }
    std::uint32_t* Row(std::int32_t y) { return Pixels() + static_cast<std::size_t>(y) * pitch_; }
    const std::uint32_t* Row(std::int32_t y) const { return Pixels() + static_cast<std::size_t>(y) * pitch_; }
    // The pixel at (x, y), or 0 outside the surface.
    std::uint32_t PixelAt(std::int32_t x, std::int32_t y) const;
    void SetPixel(std::int32_t x, std::int32_t y, std::uint32_t pixel);

    // Source colour key (a COLORREF; only its 24 colour bits are compared).
    void SetColorKey(std::optional<Colorref> key) {
        colorKey_ = key;
        spans_.reset();
        if (keptSource_) KeptSourceChanges();
    }

    // For the back buffer, which every frame starts with the same picture
    // blitted (or the same colour filled) over all of it: it remembers, for
    // each of its last two storages, what that picture was and where it was
    // drawn on since; the next blit of the same picture over all of it then
    // copies only those places back. A sprite or text drawn alone over that
    // picture is left in place until the next frame has drawn what comes
    // there: drawn again the same, it is not drawn at all. The result is the
    // same picture: a change of a source, a write through Pixels() or a
    // change made while another surface holds the storage makes the next
    // such blit whole, and any read puts back what has not come again. One
    // surface at a time remembers; the last to ask does.
    void RememberChanges();
    std::optional<Colorref> ColorKey() const { return colorKey_; }

    void Fill(std::uint32_t pixel);
    // Clipped to the surface; an empty or inverted rectangle fills nothing.
    void FillRect(const Rect& r, std::uint32_t pixel);

    struct BlitOptions {
        bool useColorKey = false;
        bool mirrorLeftRight = false;
        bool mirrorUpDown = false;
    };
    // Copies src's rectangle to (dx, dy), same size, clipped to this surface;
    // a source rectangle not inside src draws nothing. A keyed blit skips the
    // source's transparent runs and copies its opaque ones whole (the runs of
    // each row are found once per picture and key).
    void Blit(std::int32_t dx, std::int32_t dy, const Surface& src, const Rect& srcRect, BlitOptions options);
    void Blit(std::int32_t dx, std::int32_t dy, const Surface& src, BlitOptions options) {
        Blit(dx, dy, src, Rect{0, 0, src.Width(), src.Height()}, options);
    }

    // The picture handed to holder without a copy: holder gets these pixels
    // (as the same size), this surface gets holder's old storage and owes its
    // picture back. The first look at this surface's pixels copies the picture
    // back, unless that look overwrites every pixel (a full fill or an opaque
    // blit over all of it), which makes the copy needless. Changing holder or
    // letting it go also pays the picture back first.
    void LendPixels(Surface& holder);
    bool IsLent() const { return borrower_ != nullptr; }
    // Where the pixels are now, without taking anything back (to tell whether
    // a pointer taken earlier is still the surface's).
    const void* Storage() const { return pixels_.get(); }

    // GDI-style drawing, shared by both backends. Coordinates are pixels of
    // this surface; everything is clipped to it.

    // A one-pixel line from (x1, y1) to (x2, y2); the end pixel is not drawn.
    void DrawLine(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, std::uint32_t pixel);
    // Connected lines through the points (each end pixel left to the next
    // segment, the last one not drawn). Repeat the first point to close it.
    void DrawPolyline(const std::int32_t* xs, const std::int32_t* ys, std::int32_t count, std::uint32_t pixel);
    // The outline of the ellipse inscribed in the box [left, right) x [top, bottom).
    // An empty or inverted box draws nothing.
    void DrawEllipse(const Rect& box, std::uint32_t pixel);
    // Whole surface minus a rectangular hole; an empty or inverted hole fills all.
    void FillOutsideRect(const Rect& hole, std::uint32_t pixel);
    // Whole surface minus the elliptic region of the box; an empty or inverted box fills all.
    void FillOutsideEllipse(const Rect& box, std::uint32_t pixel);
    // True when pixel (x, y) lies in the elliptic region of the box.
    static bool InsideEllipse(const Rect& box, std::int32_t x, std::int32_t y);

private:
    // The runs of one row for a key: opaque runs are copied, mixed stretches
    // (short runs of both kinds) selected pixel by pixel, the rest skipped.
    struct Span {
        std::int32_t begin = 0, end = 0;
        bool mixed = false;
    };
    // The one opaque run of a row (count 0: none).
    struct RowRun {
        std::int32_t begin = 0, count = 0;
    };
    struct Spans {
        std::uint32_t key = 0;
        std::vector<std::uint32_t> rowStart;  // height + 1 offsets into spans
        std::vector<Span> spans;
        // Filled when no row has more than one span and none is mixed (a
        // disc, a box, most shapes): a whole-width blit then copies each
        // row's run without walking spans.
        std::vector<RowRun> single;
    };
    const Spans& SpansFor(std::uint32_t key) const;
    struct KeyedRows;
    static void DrawKeyedRows(const KeyedRows& rows);

    // Before a read: a lent picture comes back, and what the remembering
    // surface has not put back yet is put back.
    void Settle() const {
        if (borrower_) TakeBack();
        if (pendingAreas_ && this == Rememberer()) PutBackPending();
    }
    void TakeBack() const;
    // Before a change: a lent picture comes back, and what was derived from
    // the pixels goes.
    void Change() {
        if (borrower_) TakeBack();
        if (lender_) EndLoanAsHolder();
        spans_.reset();
        if (remembered_) Noted(nullptr);
    }
    void ChangeIn(const Rect& area) {
        if (borrower_) TakeBack();
        if (lender_) EndLoanAsHolder();
        spans_.reset();
        if (remembered_) Noted(&area);
    }
    // What the remembered pictures learn of a change of this surface's
    // pixels (inside area, or anywhere when null), of its storage going
    // away, or of its storage changing places with another's.
    void Noted(const Rect* area) const;
    void StorageGoes() const;
    void StorageSwapped() const;
    // A blit or fill over all of the remembering surface.
    struct Cover;
    struct Kept;
    struct Area;
    struct Areas;
    struct Remembered;
    static Remembered* Records();
    static const Surface* Rememberer();
    static void Forget(Remembered& record);
    static void PutBack(const Remembered& record, const Rect& area);
    // Before a drawing over area (clipped): what the last frame left there
    // is put back. Of a pending area it meets, only the part under the
    // drawing is put back now, none of it when the drawing is opaque; a
    // large rest stays pending, to be put back when something else meets
    // it or the picture is read.
    static void PutBackUnder(Remembered& record, const Rect& area, bool opaque);
    void PutBackPending() const;
    static void PutBackPending(Remembered& record);
    static void AddChanged(Remembered& record, const Rect& area, const Kept* what);
    void DrawCover(const Cover& cover);
    // For a drawing whose pixels over area follow from `what` and the cover
    // under it alone: true when the storage shows it there already;
    // otherwise the area is changed (ChangeIn), and kept in mind if drawn
    // alone over the cover. An opaque drawing leaves no pixel of the area
    // as it was, so what it covers need not be put back first: `opaque`
    // says whether it is, asked only when the drawing is drawn.
    template <typename Opaque>
    bool Shows(const Kept& what, const Rect& area, Opaque opaque);
    // Kept drawings from this surface are no longer what they were.
    void KeptSourceChanges() const;
    // Any remembered picture is known; areas wait to be put back.
    static inline int remembered_ = 0;
    static inline int pendingAreas_ = 0;
    mutable bool keptSource_ = false;  // some kept area was drawn from this surface
    // Before a change that overwrites every pixel: a lent picture is not needed.
    void Overwrite();
    // On the holder's side: the lender gets its picture before this one changes.
    void EndLoanAsHolder() const;
    // Ends every loan this surface takes part in (before it goes or is replaced).
    void Detach();

    std::int32_t width_ = 0;
    std::int32_t height_ = 0;
    std::int32_t pitch_ = 0;
    mutable std::unique_ptr<std::uint32_t[]> pixels_;
    std::optional<Colorref> colorKey_;
    mutable std::unique_ptr<Spans> spans_;
    mutable Surface* borrower_ = nullptr;  // holds this surface's picture
    mutable Surface* lender_ = nullptr;    // whose picture this surface holds
};

}  // namespace platform
