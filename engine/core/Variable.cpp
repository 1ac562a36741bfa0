// Variable values: kinds, conversions, operators, the display text, copies,
// lookup by name and the save record.
#include "engine/core/Variable.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

#include "engine/core/AudioServices.h"
#include "engine/core/EngineGlobals.h"
#include "engine/core/Random.h"
#include "engine/core/Stream.h"
#include "engine/core/TextWorld.h"
#include "engine/platform/Clock.h"
#include "engine/platform/Files.h"

KEL_DEFINE_CLASS(Variable, "Variable")

namespace {

// Longer than any text a frame could show: no text file.
constexpr std::size_t kMaxTextFileBytes = 4u << 20;

// Copies exactly n bytes and adds the terminator, so the source needs none and a prefix of a
// longer text can be taken. The caller owns the result and releases it with delete[].
char* Duplicate(const char* s, std::size_t n) {
    char* copy = new char[n + 1];
    std::memcpy(copy, s, n);
    copy[n] = 0;
    return copy;
}
// Null stays null, so a missing string is not turned into an allocated empty one.
char* Duplicate(const char* s) { return s ? Duplicate(s, std::strlen(s)) : nullptr; }

// Truncation toward zero; values beyond the 32-bit range saturate and NaN gives 0.
std::int32_t Truncate(double x) {
    // NaN fails both range comparisons below and would reach the cast, which is undefined for it,
    // so it is caught first. In range, 2.9 gives 2 and -2.9 gives -2.
    if (std::isnan(x)) return 0;
    if (x >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
    if (x <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(x);
}

// A name in a 32-byte zero-padded field (at most 31 characters kept).
void WriteNameField(Stream& stream, const char* name) {
    // The field starts as zeros and at most 31 bytes are copied, so the last byte stays 0 even for
    // a longer name, and no stray stack bytes reach the record.
    char field[32] = {};
    if (name) std::strncpy(field, name, 31);
    stream.WriteBytes(field, 32);
}
// A name of at most 31 characters, zero-padded, as written: anything else
// could not be written back as read and fails the stream.
bool ReadNameField(Stream& stream, char (&out)[33]) {
    // The 33rd byte is never read into, so strlen stops inside the array even when all 32 bytes of
    // the record are non-zero; that case gives length 32 and is refused below.
    std::memset(out, 0, sizeof out);
    if (!stream.ReadBytes(out, 32)) return false;
    const std::size_t length = std::strlen(out);
    // Bytes after the terminator must be zero too: "ab", a zero, then "c" has length 2 but fails,
    // because WriteNameField would write it back without the "c".
    if (length > 31 || std::any_of(out + length, out + 32, [](char c) { return c != 0; })) {
        stream.MarkFailed();
        return false;
    }
    return true;
}

// These two drop the result of the read; Load goes on through its fields and asks the stream once,
// at its end, whether anything failed.
void ReadU32Into(Stream& s, std::uint32_t* v) { s.ReadU32(v); }
void ReadI32Into(Stream& s, std::int32_t* v) { s.ReadI32(v); }

}  // namespace

// InitDefaults does all the work, so the other constructors go through it as well before they set
// a value.
Variable::Variable() : object(nullptr) { InitDefaults(); }

Variable::Variable(int n) : Variable() {
    valueKind = kNumberValue;
    number = static_cast<double>(n);
    RebuildText(false);
}

// The base part starts fresh instead of being copied from the other node. InitDefaults has to come
// before CopyFrom, which frees the buffers that the members point to and would otherwise free
// garbage.
Variable::Variable(const Variable& other) : node(), object(nullptr) {
    InitDefaults();
    CopyFrom(other);
}

// Only the character and position buffers are released here. The object, map and typingSound
// pointers are borrowed and are left alone.
Variable::~Variable() {
    delete[] text;
    delete[] fullText;
    delete[] pending;
    FreeValueString();
}

node* Variable::Clone() const { return new Variable(*this); }

// Sets the owned pointers to null without freeing them, so it is meant for a Variable that holds
// no buffers yet, as in the constructors.
void Variable::InitDefaults() {
    valueKind = kObjectValue;
    object = nullptr;
    integerDisplay = 1;
    paused = 0;
    std::memset(valueText, 0, sizeof valueText);
    map = nullptr;
    mapName.Clear();
    reserved1 = 0;
    worldCoordinates = 0;
    displayEnabled = 1;
    font.reset();
    fontName = "Arial";
    fontWidth = 6;
    fontHeight = 16.0f;
    fontWeight = 100;
    italic = strikeOut = underline = 0;
    color = 0x0070A7BC;
    screenFrame = Rect{};
    borderColor = 0x00FF00FF;
    arrowColor = 0x00FF00FF;
    border = 0;
    horizontalScroll = verticalScroll = 0;
    horizontalScrollStep = verticalScrollStep = 1;
    keepLeadingSpaces = 0;
    textLength = 0;
    widestLine = textHeight = lineCount = 0;
    text = nullptr;
    frame = Rect{};
    linesPerPage = 0;
    lineSpacing = charSpacing = leftMargin = topMargin = 0;
    arrowSize = 16;
    arrowInsetX = arrowInsetY = 1;
    rightArrowRect = leftArrowRect = upArrowRect = downArrowRect = Rect{};
    reserved2 = 0;
    effectFinished = 1;
    frameWidth = frameHeight = 0;
    pen = 0;
    for (auto& e : charExtents) e = platform::TextSize{};
    displayType = NotAText;
    effect = NoEffect;
    scrollRightKey = 0x4D;
    scrollLeftKey = 0x4B;
    scrollUpKey = 0x4C;
    scrollDownKey = 0x50;
    horizontalScrollPerPress = verticalScrollPerPress = 0;
    screenFixed = 1;
    maxHorizontalScroll = maxVerticalScroll = 1;
    afterSprites = 0;
    hidden = 0;
    fullText = nullptr;
    effectPeriod = effectCountdown = effectSteps = effectStepsLeft = 0;
    revealed = pageChars = linesRevealed = 0;
    typingSound = nullptr;
    typingSoundName.Clear();
    pending = nullptr;
    allDecoded = 0;
    userDataClass = -1;
    // Each construction seeds the text generator again from whole seconds, so Variables made
    // within the same second pass it the same seed.
    TextRandom().SetSeed(static_cast<std::int32_t>(platform::GetClock().CalendarSeconds()));
    FillFontDescription();
}

void Variable::FreeValueString() {
    // The string shares its storage with the number and the object, so the kind decides whether
    // there is anything to delete. Callers must run this before they change valueKind, or the old
    // string leaks or another value is deleted as a pointer.
    if (valueKind == kStringValue) {
        delete[] string;
        string = nullptr;
    }
}

// The old text is freed before the source is copied, so the source must not point into it. A zero
// length or a null source leaves no text, and textLength is not touched here.
void Variable::SetDisplayText(const char* source, std::uint32_t length) {
    delete[] text;
    text = length != 0 && source ? Duplicate(source, length) : nullptr;
}

// Takes ownership of newText, which must come from new[] or be null.
void Variable::ReplaceFullText(char* newText) {
    delete[] fullText;
    fullText = newText;
}

void Variable::FreePending() {
    delete[] pending;
    pending = nullptr;
}

// Lists every position of the page and ends with -1: pageChars 3 gives 0, 1, 2, -1. A zero or
// negative count gives the terminator alone.
void Variable::BuildPendingList() {
    FreePending();
    const std::int32_t n = pageChars > 0 ? pageChars : 0;
    pending = new std::int32_t[static_cast<std::size_t>(n) + 1];
    for (std::int32_t i = 0; i < n; ++i) pending[i] = i;
    pending[n] = -1;
}

void Variable::RebuildText(bool scrollAndEffect) {
    delete[] text;
    text = nullptr;
    // The pointer leads into valueText or the value's own string, both of which change later, so
    // the display text is a copy. An empty value leaves text null, which GetText shows as "".
    const char* value = ValueToText();
    textLength = static_cast<std::uint32_t>(std::strlen(value));
    if (textLength != 0) text = Duplicate(value, textLength);
    if (scrollAndEffect && displayType != NotAText) {
        horizontalScroll = verticalScroll = 0;
        // An effect still under way works on the old text and is prepared again for the new one; a
        // finished effect is not restarted.
        if (!effectFinished) PrepareEffect();
    }
}

void Variable::CopyFrom(const Variable& other) {
    // Copying onto itself would free the string and the texts before they are read.
    if (&other == this) return;
    // This must precede the change of valueKind, which tells whether the union holds a string to
    // free. Each Variable then has its own copy of a string, while an object reference is shared.
    FreeValueString();
    valueKind = other.valueKind;
    if (valueKind == kStringValue)
        string = Duplicate(other.string);
    else if (valueKind == kNumberValue)
        number = other.number;
    else
        object = other.object;
    behavior = other.behavior;
    integerDisplay = other.integerDisplay;
    paused = other.paused;

    delete[] text;
    text = nullptr;
    ReplaceFullText(nullptr);
    textLength = other.textLength;
    // With a length of 0 both texts stay null, whatever buffers the source holds.
    if (textLength != 0) {
        if (other.text) text = Duplicate(other.text);
        if (other.fullText) fullText = Duplicate(other.fullText);
    }
    // A source without a map leaves the map held here in place, whereas mapName is taken in either
    // case.
    if (other.map) map = other.map;
    mapName = other.mapName;
    name = other.name;

    // The user data is cloned, so the two Variables do not share it. The class index stays -1 when
    // the source has no data, even if the source names a class.
    SetUserData(nullptr);
    userDataClass = -1;
    if (node* data = other.GetUserData()) {
        SetUserData(data->Clone());
        userDataClass = other.userDataClass;
    }

    // A plain value has no layout, font or effect worth copying. The target then keeps its own
    // display settings, so a text box that receives a plain value remains a text box.
    if (other.displayType == NotAText) return;
    displayType = other.displayType;
    effect = other.effect;
    frame = other.frame;
    screenFrame = other.screenFrame;
    frameWidth = other.frameWidth;
    frameHeight = other.frameHeight;
    widestLine = other.widestLine;
    textHeight = other.textHeight;
    lineCount = other.lineCount;
    linesPerPage = other.linesPerPage;
    pen = other.pen;
    lineSpacing = other.lineSpacing;
    charSpacing = other.charSpacing;
    leftMargin = other.leftMargin;
    topMargin = other.topMargin;
    keepLeadingSpaces = other.keepLeadingSpaces;
    arrowSize = other.arrowSize;
    arrowInsetX = other.arrowInsetX;
    arrowInsetY = other.arrowInsetY;
    arrowColor = other.arrowColor;
    rightArrowRect = other.rightArrowRect;
    leftArrowRect = other.leftArrowRect;
    upArrowRect = other.upArrowRect;
    downArrowRect = other.downArrowRect;
    effectPeriod = other.effectPeriod;
    effectCountdown = other.effectCountdown;
    effectSteps = other.effectSteps;
    effectStepsLeft = other.effectStepsLeft;
    revealed = other.revealed;
    pageChars = other.pageChars;
    linesRevealed = other.linesRevealed;
    typingSound = other.typingSound;
    typingSoundName = other.typingSoundName;
    horizontalScroll = other.horizontalScroll;
    verticalScroll = other.verticalScroll;
    horizontalScrollStep = other.horizontalScrollStep;
    verticalScrollStep = other.verticalScrollStep;
    maxHorizontalScroll = other.maxHorizontalScroll;
    maxVerticalScroll = other.maxVerticalScroll;
    scrollRightKey = other.scrollRightKey;
    scrollLeftKey = other.scrollLeftKey;
    scrollUpKey = other.scrollUpKey;
    scrollDownKey = other.scrollDownKey;
    horizontalScrollPerPress = other.horizontalScrollPerPress;
    verticalScrollPerPress = other.verticalScrollPerPress;
    color = other.color;
    borderColor = other.borderColor;
    border = other.border;
    fontName = other.fontName;
    fontWidth = other.fontWidth;
    fontHeight = other.fontHeight;
    fontWeight = other.fontWeight;
    italic = other.italic;
    strikeOut = other.strikeOut;
    underline = other.underline;
    logFont = other.logFont;
    std::copy(std::begin(other.charExtents), std::end(other.charExtents), charExtents);
    displayEnabled = other.displayEnabled;
    hidden = other.hidden;
    afterSprites = other.afterSprites;
    screenFixed = other.screenFixed;
    worldCoordinates = other.worldCoordinates;
    reserved1 = other.reserved1;
    reserved2 = other.reserved2;
    effectFinished = other.effectFinished;
    allDecoded = other.allDecoded;
    FreePending();
    if (other.pending && fullText) {
        // The copied page count bounds the entries that the source holds.
        std::int32_t n = 0;
        while (n < other.pageChars && other.pending[n] != -1) ++n;
        // The array is sized for the whole page, not just for the entries left, and the rest is
        // filled with -1. With pageChars 5 and a source list of 1, 4, -1 the copy holds 1, 4 and
        // four times -1.
        pending = new std::int32_t[static_cast<std::size_t>(other.pageChars > 0 ? other.pageChars : 0) + 1];
        for (std::int32_t i = 0; i < n; ++i) pending[i] = other.pending[i];
        for (std::int32_t i = n; i <= (other.pageChars > 0 ? other.pageChars : 0); ++i) pending[i] = -1;
    }
    // Its own font from the copied description (the one held before goes).
    font = platform::Font::Create(logFont);
}

Variable& Variable::operator=(const Variable& other) {
    // Without this test the string would be freed just before it is duplicated.
    if (&other == this) return *this;
    FreeValueString();
    valueKind = other.valueKind;
    if (valueKind == kStringValue)
        string = Duplicate(other.string);
    else if (valueKind == kNumberValue)
        number = other.number;
    else
        object = other.object;
    delete[] text;
    text = nullptr;
    textLength = other.textLength;
    if (textLength != 0 && other.text) text = Duplicate(other.text);
    // The test looks at this Variable's own display type, since assignment leaves the layout,
    // name, map and behavior as they were. A text box goes back to its scroll origin for the new
    // text.
    if (displayType != NotAText) {
        horizontalScroll = verticalScroll = 0;
        if (!effectFinished) PrepareEffect();
    }
    return *this;
}

void Variable::SetName(const char* newName) {
    if (newName) name = newName;
}

void Variable::SetUserDataClass(std::int32_t index) {
    // An index out of range changes nothing. Otherwise the class index and the data are replaced
    // together, because the save record holds them as a pair.
    if (index < 0 || index > UserDataClassLastIndex) return;
    SetUserData(nullptr);
    userDataClass = index;
    SetUserData(CloneUserData(index));
}

// SetFloat and SetInt come through here as well; a double holds every float and every 32-bit
// integer exactly.
void Variable::SetDouble(double x) {
    FreeValueString();
    valueKind = kNumberValue;
    number = x;
    RebuildText();
}

void Variable::SetFloat(float x) { SetDouble(static_cast<double>(x)); }
void Variable::SetInt(std::int32_t n) { SetDouble(static_cast<double>(n)); }

void Variable::SetString(const char* s) {
    // The old string goes before s is copied, so s must not point into this Variable's own string,
    // as the result of ValueToText does for a string value. The result of GetText is a separate
    // buffer and is still valid here.
    FreeValueString();
    valueKind = kStringValue;
    string = Duplicate(s);
    RebuildText();
}

Variable& Variable::SubtractFloat(float x) {
    // A string or an object is left unchanged, but its text is rebuilt all the same.
    if (valueKind == kNumberValue) number -= static_cast<double>(x);
    RebuildText();
    return *this;
}

Variable Variable::PostIncrement() {
    if (valueKind != kNumberValue) {
        RebuildText();
        return Variable();
    }
    // The old number is stored without building a display text, so GetText on the result gives ""
    // while ValueToText still formats it. For a value that is not a number, the result is a
    // default Variable, a null object reference.
    Variable old;
    old.valueKind = kNumberValue;
    old.number = number;
    number += 1.0;
    RebuildText();
    return old;
}

// The fraction is dropped before comparing, so 2.7 equals 2 and -0.5 equals 0. A value that is not
// a number equals no integer.
bool Variable::EqualsInt(std::int32_t n) const { return valueKind == kNumberValue && Truncate(number) == n; }
bool Variable::LessThanInt(std::int32_t n) const { return valueKind == kNumberValue && Truncate(number) < n; }
bool Variable::LessOrEqualInt(std::int32_t n) const { return LessThanInt(n) || EqualsInt(n); }
// This and the next test negate the ones above, so for a string or an object, where those are
// false, both of these are true for any n.
bool Variable::GreaterThanInt(std::int32_t n) const { return !LessOrEqualInt(n); }
bool Variable::GreaterOrEqualInt(std::int32_t n) const { return !LessThanInt(n); }
std::int32_t Variable::ToInt() const { return valueKind == kNumberValue ? Truncate(number) : 0; }

// The result belongs to this Variable: the next call may overwrite valueText, and the next change
// of value frees the string. With integerDisplay on, 2.7 reads "3" because the format rounds,
// although ToInt gives 2; with it off, it reads "2.700000".
const char* Variable::ValueToText() {
    switch (valueKind) {
        case kNumberValue:
            // Bounded: a very large number keeps its first 49 characters.
            std::snprintf(valueText, sizeof valueText, integerDisplay ? "%.0f" : "%f", number);
            return valueText;
        case kObjectValue:
            // Upper-case hexadecimal at full pointer width.
            std::snprintf(valueText, sizeof valueText, "%0*" PRIXPTR, static_cast<int>(2 * sizeof(void*)),
                          reinterpret_cast<std::uintptr_t>(object));
            return valueText;
        case kStringValue:
            return string ? string : "";
        default:
            return "";
    }
}

bool Variable::LoadTextFile(const char* fileName) {
    if (!fileName) return false;
    // Relative to the current directory; folder separators and letter case
    // are matched as for every content path (ResolvePath). Only a regular
    // file of a text's size: a folder, a device or a huge file of that name
    // is no text.
    const auto bytes = platform::ReadFileBytes(platform::ResolvePath(fileName), kMaxTextFileBytes);
    if (!bytes) return false;
    // Text mode: a carriage return before a line feed is dropped; a tab becomes 16 spaces.
    std::string out;
    // No byte has been seen yet; -1 cannot equal one.
    int previous = -1;
    bool any = false;
    for (const std::uint8_t c : *bytes) {
        any = true;
        // A carriage return is held back until the next byte shows whether it belongs to a line
        // end: "a\r\nb" becomes "a\nb", while "a\rb" keeps its return.
        if (previous == '\r' && c != '\n') out.push_back('\r');
        previous = c;
        if (c == '\r') continue;
        if (c == '\t')
            out.append(16, ' ');
        else
            out.push_back(static_cast<char>(c));
    }
    // A return at the very end has no following byte to release it, so it is added here.
    if (previous == '\r') out.push_back('\r');
    // An empty file counts as a failure and leaves the current value alone. A file that starts
    // with a zero byte succeeds and gives an empty string.
    if (!any) return false;
    // The text ends at its first zero byte, as a C string would.
    out.resize(std::strlen(out.c_str()));
    // Nothing of the old value is touched before this point, so every failure above leaves it
    // whole.
    delete[] text;
    text = out.empty() ? nullptr : Duplicate(out.c_str(), out.size());
    FreeValueString();
    valueKind = kStringValue;
    // The value and the display text are separate buffers, since each is freed on its own.
    string = text ? Duplicate(text) : nullptr;
    horizontalScroll = verticalScroll = 0;
    textLength = static_cast<std::uint32_t>(out.size());
    if (displayType != NotAText && !effectFinished) PrepareEffect();
    return true;
}

// ---- lookup ----

Variable* FindVariable(const char* name) {
    if (!name) return nullptr;
    NodeList* list = GetTextWorld().LevelVariables();
    if (!list) return nullptr;
    // The list may end in a node that reports IsEnd as well as in null. Nodes of other types cast
    // to null and are passed over.
    for (node* n = list->First(); n && !n->IsEnd(); n = n->Next()) {
        auto* v = dynamic_cast<Variable*>(n);
        if (v && v->name.Equals(name)) return v;
    }
    return nullptr;
}

// All failed lookups share this one instance, so a value set through one unknown name is read back
// through another.
Variable& DefaultVariable() {
    static Variable* instance = new Variable();  // lives for the whole run
    return *instance;
}

// The lookup happens once, here. The handle keeps the pointer and does not search again, so it is
// good only while that Variable exists.
VariableRef::VariableRef(const char* name) : variable_(FindVariable(name)) {
    if (!variable_) variable_ = &DefaultVariable();
}

void RegisterTextsWithMaps() {
    TextWorld& world = GetTextWorld();
    // Emptying comes before the early return, so a level without a variable list leaves no old
    // entries, and repeated calls add no duplicates.
    world.ResetMapTextLists();
    NodeList* list = world.LevelVariables();
    if (!list) return;
    for (node* n = list->First(); n && !n->IsEnd(); n = n->Next())
        if (auto* v = dynamic_cast<Variable*>(n); v && v->map) world.AddMapText(v->map, v);
}

// ---- save record ----

void Variable::Save(Stream& s) const {
    // The record carries no field names, so Load must read the same fields in the same order and
    // widths; a field added here needs its counterpart there.
    behavior.Save(s);
    name.Save(s);
    s.WriteU32(valueKind);
    switch (valueKind) {
        case kNumberValue: s.WriteDouble(number); break;
        case kObjectValue: s.WriteObject(object); break;
        case kStringValue: {
            // The length excludes the terminator. A null string and an empty one both write 0, and
            // both come back as null.
            const std::uint32_t n = string ? static_cast<std::uint32_t>(std::strlen(string)) : 0;
            s.WriteU32(n);
            if (n) s.WriteBytes(string, static_cast<std::int32_t>(n));
            break;
        }
        default: break;
    }
    s.WriteU8(integerDisplay);
    s.WriteU8(paused);
    s.WriteU32(reserved1);
    s.WriteBytes(valueText, 50);
    // A map is stored by name, since its address means nothing in another run. If the map was not
    // found at loading, the name kept from then is written again, so it survives a load and a
    // save.
    if (map || !mapName.IsEmpty()) {
        s.WriteU8(1);
        WriteNameField(s, map ? GetTextWorld().MapName(map) : mapName.c_str());
    } else {
        s.WriteU8(0);
    }
    s.WriteU8(worldCoordinates);
    s.WriteU8(displayEnabled);
    fontName.Save(s);
    s.WriteI32(fontWidth);
    s.WriteF32(fontHeight);
    s.WriteI32(fontWeight);
    s.WriteU32(italic);
    s.WriteU32(strikeOut);
    s.WriteU32(underline);
    s.WriteU32(color);
    s.WriteRect(screenFrame);
    s.WriteU32(borderColor);
    s.WriteU32(arrowColor);
    s.WriteU8(border);
    s.WriteI32(horizontalScroll);
    s.WriteI32(verticalScroll);
    s.WriteI32(horizontalScrollStep);
    s.WriteI32(verticalScrollStep);
    s.WriteU8(keepLeadingSpaces);
    s.WriteI32(widestLine);
    s.WriteI32(textHeight);
    s.WriteI32(lineCount);
    s.WriteRect(frame);
    s.WriteRect(rightArrowRect);
    s.WriteRect(leftArrowRect);
    s.WriteRect(upArrowRect);
    s.WriteRect(downArrowRect);
    s.WriteI32(linesPerPage);
    s.WriteI32(lineSpacing);
    s.WriteI32(charSpacing);
    s.WriteI32(leftMargin);
    s.WriteI32(topMargin);
    s.WriteI32(arrowSize);
    s.WriteI32(arrowInsetX);
    s.WriteI32(arrowInsetY);
    s.WriteU32(textLength);
    // Only the presence of the full text is written, not its characters: Load derives both texts
    // from the value, cut to the revealed count where an effect has begun.
    s.WriteU8(fullText ? 1 : 0);
    s.WriteI32(revealed);
    s.WriteI32(pageChars);
    s.WriteU32(displayType);
    s.WriteU32(effect);
    s.WriteU32(scrollRightKey);
    s.WriteU32(scrollLeftKey);
    s.WriteU32(scrollUpKey);
    s.WriteU32(scrollDownKey);
    s.WriteU8(horizontalScrollPerPress);
    s.WriteU8(verticalScrollPerPress);
    s.WriteU8(screenFixed);
    s.WriteI32(maxHorizontalScroll);
    s.WriteI32(maxVerticalScroll);
    s.WriteU8(afterSprites);
    s.WriteU8(hidden);
    s.WriteI32(effectPeriod);
    s.WriteI32(effectCountdown);
    s.WriteI32(effectSteps);
    s.WriteI32(effectStepsLeft);
    s.WriteI32(linesRevealed);
    if (typingSound || !typingSoundName.IsEmpty()) {
        s.WriteU8(1);
        WriteNameField(s, typingSound ? Audio().SoundName(typingSound) : typingSoundName.c_str());
    } else {
        s.WriteU8(0);
    }
    s.WriteU8(allDecoded);
    s.WriteU8(reserved2);
    s.WriteU8(effectFinished);
    s.WriteI32(frameWidth);
    s.WriteI32(frameHeight);
    s.WriteI32(pen);
    s.WriteI32(userDataClass);
    s.WriteObject(GetUserData());
}

void Variable::Load(Stream& s) {
    behavior.Load(s);
    name.Load(s);

    std::uint32_t kind = valueKind;
    s.ReadU32(&kind);
    // An unknown kind would leave the size of the next field undecided, so reading stops here,
    // before the current value is freed.
    if (kind > kStringValue) {
        s.MarkFailed();
        return;
    }
    // The old string is freed while valueKind still describes it; clearing the pointer afterwards
    // means a failed read leaves no stale address in the union.
    FreeValueString();
    valueKind = kind;
    object = nullptr;
    if (kind == kNumberValue) {
        number = 0.0;
        s.ReadDouble(&number);
    } else if (kind == kObjectValue) {
        // The reference is borrowed, unlike the user data read at the end, which this Variable
        // owns.
        s.ReadObject(&object, Stream::kBorrowed);
    } else {
        const std::uint32_t n = s.ReadCount(1);
        string = nullptr;
        if (n != 0) {
            // The extra byte and the zero fill keep the string terminated even if the read falls
            // short.
            string = new char[n + 1]();
            s.ReadBytes(string, static_cast<std::int32_t>(n));
        }
    }
    s.ReadU8(&integerDisplay);
    s.ReadU8(&paused);
    ReadU32Into(s, &reserved1);
    s.ReadBytes(valueText, 50);
    // The buffer ends in its terminator, as every formatting leaves it.
    if (valueText[49] != 0) s.MarkFailed();
    valueText[49] = 0;

    std::uint8_t hasMap = 0;
    s.ReadU8(&hasMap);
    map = nullptr;
    mapName.Clear();
    if (hasMap) {
        // A map the level lacks leaves the text without one; its name stays
        // for the text's next save.
        char field[33];
        if (ReadNameField(s, field)) map = GetTextWorld().FindMapByName(field);
        // After a failed read the field is still terminated by its 33rd byte, so it can be
        // assigned in that case too.
        if (!map) mapName = field;
    }
    s.ReadU8(&worldCoordinates);
    s.ReadU8(&displayEnabled);
    fontName.Load(s);
    ReadI32Into(s, &fontWidth);
    s.ReadF32(&fontHeight);
    ReadI32Into(s, &fontWeight);
    ReadU32Into(s, &italic);
    ReadU32Into(s, &strikeOut);
    ReadU32Into(s, &underline);
    ReadU32Into(s, &color);
    s.ReadRect(&screenFrame);
    ReadU32Into(s, &borderColor);
    ReadU32Into(s, &arrowColor);
    s.ReadU8(&border);
    ReadI32Into(s, &horizontalScroll);
    ReadI32Into(s, &verticalScroll);
    ReadI32Into(s, &horizontalScrollStep);
    ReadI32Into(s, &verticalScrollStep);
    s.ReadU8(&keepLeadingSpaces);
    ReadI32Into(s, &widestLine);
    ReadI32Into(s, &textHeight);
    ReadI32Into(s, &lineCount);
    s.ReadRect(&frame);
    s.ReadRect(&rightArrowRect);
    s.ReadRect(&leftArrowRect);
    s.ReadRect(&upArrowRect);
    s.ReadRect(&downArrowRect);
    ReadI32Into(s, &linesPerPage);
    ReadI32Into(s, &lineSpacing);
    ReadI32Into(s, &charSpacing);
    ReadI32Into(s, &leftMargin);
    ReadI32Into(s, &topMargin);
    ReadI32Into(s, &arrowSize);
    ReadI32Into(s, &arrowInsetX);
    ReadI32Into(s, &arrowInsetY);
    ReadU32Into(s, &textLength);

    // The formatting below writes into valueText; the record's bytes stand.
    char loadedValueText[sizeof valueText];
    std::memcpy(loadedValueText, valueText, sizeof valueText);
    std::uint8_t hasFullText = 0;
    s.ReadU8(&hasFullText);
    // The value, its kind and integerDisplay are already read at this point, and ValueToText needs
    // all of them to give the text that was saved.
    ReplaceFullText(hasFullText ? Duplicate(ValueToText()) : nullptr);
    ReadI32Into(s, &revealed);
    ReadI32Into(s, &pageChars);
    // The lengths and counts of the record are checked against the text that
    // the value gives: a record cannot make the text reach past its end, nor
    // hold a length other than its text's (it would not save back as read).
    {
        const char* value = fullText ? fullText : ValueToText();
        const std::int32_t length = static_cast<std::int32_t>(std::strlen(value));
        // A length of 0 is accepted without a full text, because a Variable may never have built
        // its display text: a new one has textLength 0 although its null object formats as a row
        // of zeros.
        const std::uint32_t derivedLength = textLength != 0 || fullText ? static_cast<std::uint32_t>(length) : 0u;
        if (revealed < 0 || revealed > length || pageChars < 0 || pageChars > length || textLength != derivedLength)
            s.MarkFailed();
        // Marking the stream does not stop this method, so the counts are also forced into range
        // before they are used as copy lengths.
        if (revealed < 0) revealed = 0;
        if (revealed > length) revealed = length;
        if (pageChars < 0) pageChars = 0;
        if (pageChars > length) pageChars = length;
        delete[] text;
        text = nullptr;
        // With the value "HELLO", a full text and revealed at 2, the display text becomes "HE"
        // while textLength stays 5. With nothing revealed, the whole text is taken.
        if (revealed != 0 && fullText) {
            text = Duplicate(fullText, static_cast<std::size_t>(revealed));
        } else if (textLength != 0) {
            text = length ? Duplicate(value, static_cast<std::size_t>(length)) : nullptr;
        }
        if (textLength != 0 || fullText) textLength = static_cast<std::uint32_t>(length);
    }
    std::memcpy(valueText, loadedValueText, sizeof valueText);
    ReadU32Into(s, &displayType);
    ReadU32Into(s, &effect);
    ReadU32Into(s, &scrollRightKey);
    ReadU32Into(s, &scrollLeftKey);
    ReadU32Into(s, &scrollUpKey);
    ReadU32Into(s, &scrollDownKey);
    s.ReadU8(&horizontalScrollPerPress);
    s.ReadU8(&verticalScrollPerPress);
    s.ReadU8(&screenFixed);
    ReadI32Into(s, &maxHorizontalScroll);
    ReadI32Into(s, &maxVerticalScroll);
    s.ReadU8(&afterSprites);
    s.ReadU8(&hidden);
    ReadI32Into(s, &effectPeriod);
    ReadI32Into(s, &effectCountdown);
    ReadI32Into(s, &effectSteps);
    ReadI32Into(s, &effectStepsLeft);
    ReadI32Into(s, &linesRevealed);

    std::uint8_t hasSound = 0;
    s.ReadU8(&hasSound);
    typingSound = nullptr;
    typingSoundName.Clear();
    if (hasSound) {
        // Not looked up now: the running level's sounds are not this record's.
        char soundName[33];
        if (ReadNameField(s, soundName)) typingSoundName = soundName;
    }
    FreePending();
    // The record does not hold the list of pending positions, so it is built anew with every
    // position of the page in it. That needs the effect, the full text and the checked pageChars,
    // all known by now.
    if ((effect == RandomDecoding || effect == SequentialDecoding) && fullText) BuildPendingList();

    s.ReadU8(&allDecoded);
    // A map found above gets this text in its array at once, with no need to wait for
    // RegisterTextsWithMaps.
    if (map) GetTextWorld().AddMapText(map, this);

    s.ReadU8(&reserved2);
    s.ReadU8(&effectFinished);
    ReadI32Into(s, &frameWidth);
    ReadI32Into(s, &frameHeight);
    ReadI32Into(s, &pen);
    ReadI32Into(s, &userDataClass);
    // Starting from null means that a failed read replaces the user data with none rather than
    // with a stray pointer.
    node* data = nullptr;
    s.ReadObject(&data, Stream::kOwned);
    SetUserData(data);
    // The font from the loaded fields, once they are all read, for a text
    // that is drawn (a plain value has none, as when it was made); a record
    // that failed is thrown away whole and needs none.
    if (!s.Failed() && displayType <= HVScrolling) RebuildFont();
}
