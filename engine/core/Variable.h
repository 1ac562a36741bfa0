#pragma once
// The engine's script value, which is also a text box on the screen: it holds
// a number, an object reference or a string; rebuilds its display text when
// the value changes; lays it out in its frame, draws it with its own font and
// colour, scrolls it, and reveals or scrambles it with a text effect.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Behavior.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/Geometry.h"
#include "engine/core/String.h"
#include "engine/platform/Surface.h"
#include "engine/platform/TextDevice.h"

class Map;
class Sprite;
class Stream;

using Colorref = platform::Colorref;

enum VariableKind : std::uint32_t { kNumberValue = 0, kObjectValue = 1, kStringValue = 2 };

enum DisplayType : std::uint32_t {
    RespectingWords = 0,
    ConsecutiveCharacters = 1,
    HorizontalScrolling = 2,
    VerticalScrolling = 3,
    HVScrolling = 4,
    NotAText = 5,
};

enum TextEffect : std::uint32_t {
    NoEffect = 0,
    CharacterByCharacterEffect = 1,
    LineByLineEffect = 2,
    ASCIIEffect = 3,
    RandomDecoding = 4,
    SequentialDecoding = 5,
};

class Variable : public node {
    KEL_DECLARE_CLASS(Variable)
public:
    Variable();
    explicit Variable(int n);
    Variable(const Variable& other);
    ~Variable() override;
    // Copies the value and the display text only.
    Variable& operator=(const Variable& other);

    node* Clone() const override;
    void Load(Stream& stream) override;
    void Save(Stream& stream) const override;

    void InitDefaults();
    void CopyFrom(const Variable& other);

    void SetName(const char* name);
    const char* GetName() const { return name.c_str(); }
    void SetUserDataClass(std::int32_t index);

    // Values (each rebuilds the display text).
    void SetDouble(double x);
    void SetFloat(float x);
    void SetInt(std::int32_t n);
    void SetString(const char* s);
    Variable& SubtractFloat(float x);
    Variable PostIncrement();
    bool LoadTextFile(const char* fileName);

    bool EqualsInt(std::int32_t n) const;
    bool LessThanInt(std::int32_t n) const;
    bool LessOrEqualInt(std::int32_t n) const;
    bool GreaterThanInt(std::int32_t n) const;
    bool GreaterOrEqualInt(std::int32_t n) const;
    std::int32_t ToInt() const;
    const char* ValueToText();
    // The display text ("" when there is none).
    const char* GetText() const { return text ? text : ""; }

    void SetIntegerDisplay(std::uint8_t on) { integerDisplay = on; }
    void SetPaused(std::uint8_t on) { paused = on; }
    void SetHidden(std::uint8_t on) { hidden = on; }
    void SetMapFlag(std::uint8_t on) { afterSprites = on; }

    // ---- layout and drawing ----
    void DrawMapText();
    void DrawScreenText();
    void DrawText();
    void SetFrame(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom);
    void SetMap(const char* mapName);
    void CentreOnScreen();
    void FollowSprite(Sprite* sprite, std::int32_t hotPoint);
    void SetWorldCoordinates(std::uint8_t on) { worldCoordinates = on; }
    void SetScreenFixed(std::uint8_t on) { screenFixed = on; }
    void SetBorder(std::uint8_t on) { border = on; }
    void SetBorderColor(Colorref c) { borderColor = c; }
    void SetLineSpacing(std::int32_t v) { lineSpacing = v; }
    void SetCharSpacing(std::int32_t v) { charSpacing = v; }
    void SetLeftMargin(std::int32_t v) { leftMargin = v; }
    void SetTopMargin(std::int32_t v) { topMargin = v; }
    void SetKeepLeadingSpaces(std::uint8_t on) { keepLeadingSpaces = on; }
    void SetDisplayEnabled(std::uint8_t on) { displayEnabled = on; }
    bool IsDisplayEnabled() const { return displayEnabled != 0; }
    void SetDisplayType(std::uint32_t type);
    void CountLines();
    void MeasureWidestLine();
    void MeasureHeightVertical();
    void MeasureHeightHV();
    void DrawBorder(Colorref colour);
    // A character as the next draw places it, in screen coordinates.
    struct PlacedCharacter {
        std::int32_t x = 0;
        std::int32_t y = 0;
        char c = 0;
        std::int32_t line = 0;
        bool operator==(const PlacedCharacter&) const = default;
    };
    // The characters the text would draw now (the lines per page and the line
    // count are recomputed as a draw does; no effect step, no input).
    std::vector<PlacedCharacter> PlaceCharacters();

    // ---- scrolling ----
    void ScrollWithMouse();
    void ScrollHorizontallyWithKeys();
    void ScrollVerticallyWithKeys();
    void DrawScrollArrows();
    void DrawRightArrow(Colorref colour);
    void DrawLeftArrow(Colorref colour);
    void DrawUpArrow(Colorref colour);
    void DrawDownArrow(Colorref colour);
    void SetScrollRightKey(std::uint32_t k) { scrollRightKey = k; }
    void SetScrollLeftKey(std::uint32_t k) { scrollLeftKey = k; }
    void SetScrollUpKey(std::uint32_t k) { scrollUpKey = k; }
    void SetScrollDownKey(std::uint32_t k) { scrollDownKey = k; }
    void SetHorizontalScrollStep(std::int32_t s) { horizontalScrollStep = s; }
    void SetVerticalScrollStep(std::int32_t s) { verticalScrollStep = s; }
    void SetHorizontalScrollPerPress(std::uint8_t on) { horizontalScrollPerPress = on; }
    void SetVerticalScrollPerPress(std::uint8_t on) { verticalScrollPerPress = on; }
    void SetScrollbarSize(std::int32_t size) { arrowSize = size & ~3; }
    void SetArrowColor(Colorref c) { arrowColor = c; }

    // ---- fonts ----
    void SetColor(Colorref c);
    void SetFontName(const char* faceName);
    void SetFontWidth(std::int32_t points);
    void SetFontHeight(float points);
    void SetFontWeight(std::uint32_t weight);
    void SetItalic(std::uint8_t on);
    void SetStrikeOut(std::uint8_t on);
    void SetUnderline(std::uint8_t on);
    // As SetColor then SetFontName, and as SetFontWeight, SetFontWidth then
    // SetFontHeight, each with the font built once rather than at every step.
    void SetColorAndFontName(Colorref c, const char* faceName);
    void SetFontSize(std::uint32_t weight, std::int32_t widthPoints, float heightPoints);
    // Rebuilds the whole font description, the font and the character extents.
    void RebuildFont();

    // ---- effects ----
    void SetEffect(std::uint32_t kind);
    void SetEffectTiming(std::int32_t period, std::int32_t steps);
    void PrepareEffect();
    void StepEffect();
    void SetTypingSound(const char* name);
    void PlayTypingSound();
    bool IsPending(std::int32_t position) const;
    void RemovePending(std::int32_t index);
    std::int32_t PickPending();

    // ---- fields ----
    std::uint32_t valueKind = kObjectValue;
    union {
        double number;
        node* object;
        char* string;
    };
    std::uint8_t integerDisplay = 1;
    std::uint8_t paused = 0;
    char valueText[50] = {};
    Map* map = nullptr;
    // The name of a map a loaded record named and the level lacks, kept for
    // the text's next save.
    String mapName;
    std::uint32_t reserved1 = 0;
    std::uint8_t worldCoordinates = 0;
    String name;
    std::uint8_t displayEnabled = 1;
    platform::FontDescription logFont;
    std::unique_ptr<platform::Font> font;
    // The drawn characters' coverage, kept from frame to frame.
    platform::TextCoverage coverage;
    String fontName;
    std::int32_t fontWidth = 6;
    float fontHeight = 16.0f;
    std::int32_t fontWeight = 100;
    std::uint32_t italic = 0;
    std::uint32_t strikeOut = 0;
    std::uint32_t underline = 0;
    Colorref color = 0x0070A7BC;
    Rect screenFrame;
    Colorref borderColor = 0x00FF00FF;
    Colorref arrowColor = 0x00FF00FF;
    std::uint8_t border = 0;
    std::int32_t horizontalScroll = 0;
    std::int32_t verticalScroll = 0;
    std::int32_t horizontalScrollStep = 1;
    std::int32_t verticalScrollStep = 1;
    std::uint8_t keepLeadingSpaces = 0;
    std::uint32_t textLength = 0;
    std::int32_t widestLine = 0;
    std::int32_t textHeight = 0;
    std::int32_t lineCount = 0;
    char* text = nullptr;
    Rect frame;
    std::int32_t linesPerPage = 0;
    std::int32_t lineSpacing = 0;
    std::int32_t charSpacing = 0;
    std::int32_t leftMargin = 0;
    std::int32_t topMargin = 0;
    std::int32_t arrowSize = 16;
    std::int32_t arrowInsetX = 1;
    std::int32_t arrowInsetY = 1;
    Rect rightArrowRect;
    Rect leftArrowRect;
    Rect upArrowRect;
    Rect downArrowRect;
    std::uint8_t reserved2 = 0;
    std::uint8_t effectFinished = 1;
    std::int32_t frameWidth = 0;
    std::int32_t frameHeight = 0;
    std::int32_t pen = 0;
    platform::TextSize charExtents[256] = {};
    std::uint32_t displayType = NotAText;
    std::uint32_t effect = NoEffect;
    std::uint32_t scrollRightKey = 0x4D;
    std::uint32_t scrollLeftKey = 0x4B;
    std::uint32_t scrollUpKey = 0x4C;
    std::uint32_t scrollDownKey = 0x50;
    std::uint8_t horizontalScrollPerPress = 0;
    std::uint8_t verticalScrollPerPress = 0;
    std::uint8_t screenFixed = 1;
    std::int32_t maxHorizontalScroll = 1;
    std::int32_t maxVerticalScroll = 1;
    std::uint8_t afterSprites = 0;
    std::uint8_t hidden = 0;
    char* fullText = nullptr;
    std::int32_t effectPeriod = 0;
    std::int32_t effectCountdown = 0;
    std::int32_t effectSteps = 0;
    std::int32_t effectStepsLeft = 0;
    std::int32_t revealed = 0;
    std::int32_t pageChars = 0;
    std::int32_t linesRevealed = 0;
    node* typingSound = nullptr;
    // A typing sound named by a loaded record: looked up in the level when it
    // first plays, since the record's own sounds come after its texts.
    String typingSoundName;
    std::int32_t* pending = nullptr;
    std::uint8_t allDecoded = 0;
    std::int32_t userDataClass = -1;
    Behavior behavior{BehaviorCarrier::kText};

private:
    void RebuildText(bool scrollAndEffect = true);
    void FreeValueString();
    void SetDisplayText(const char* source, std::uint32_t length);
    void ReplaceFullText(char* newText);
    void FreePending();
    void BuildPendingList();
    // One pass of the line layout rules over the display text.
    struct LayoutRules {
        bool wrap = false;         // wrapping types (else clipping types)
        bool wordTest = false;     // words move whole to the next line
        bool skipLeading = false;  // leading spaces of a line are dropped
        std::int32_t start = 0;    // index of the first character
        std::int32_t limit = 0;    // characters from the text's start
        std::int32_t maxLines = 0;
        std::int32_t skipPerLine = 0;  // characters skipped at each line's start
    };
    struct LayoutResult {
        std::int32_t index = 0;  // the index reached
        std::int32_t line = 0;   // the line reached
    };
    using PlaceFunction = std::function<void(std::int32_t line, std::int32_t left, char c)>;
    LayoutResult Layout(const LayoutRules& rules, const PlaceFunction* place);
    // Lays out the visible lines for the current display type and scroll and
    // hands each drawn character's screen position to sink.
    void PlaceText(const std::function<void(const PlacedCharacter&)>& sink);
    std::int32_t CountPageChars();
    std::int32_t ComputeLinesPerPage() const;
    bool Wraps() const;
    // Frame coordinates to world coordinates, as borders and arrows use them.
    void FrameToWorld(std::int64_t x, std::int64_t y, float* wx, float* wy);
    Rect WorldRectOf(std::int64_t l, std::int64_t t, std::int64_t r, std::int64_t b);
    void WorldLine(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1, Colorref colour);
    void FinishEffect();
    void Scramble(bool onlyPending, bool playSound);
    void DecodeOne(bool sequential);
    enum FontPart : unsigned {
        kFontHeight = 1,
        kFontWidth = 2,
        kFontWeight = 4,
        kFontFace = 8,
        kFontItalic = 16,
        kFontStrikeOut = 32,
        kFontUnderline = 64,
        kAllFontParts = 127,
    };
    void FillFontDescription();
    void RebuildFontParts(unsigned parts);
};

// The first Variable of the current level with that name (with case), or null.
Variable* FindVariable(const char* name);

// The default Variable that a VariableRef designates for a name the level lacks.
Variable& DefaultVariable();

// A handle to a level's Variable by name that never designates null.
class VariableRef {
public:
    explicit VariableRef(const char* name);
    Variable* operator->() const { return variable_; }
    Variable& operator*() const { return *variable_; }
    Variable* Get() const { return variable_; }

private:
    Variable* variable_;
};

// Scrambling characters of the text effects: A to Y, a to y, 0 to 9.
char RandomUppercaseLetter();
char RandomLowercaseLetter();
char RandomDigit();

// Appends each Variable of the current level that has a map to its map's
// text array, after emptying every map's array.
void RegisterTextsWithMaps();
