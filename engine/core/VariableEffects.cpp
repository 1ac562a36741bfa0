// The five text effects, which reveal or scramble the first page of a text
// over a number of frames, and their typing sound.
#include <algorithm>
#include <cstring>

#include "engine/core/AudioServices.h"
#include "engine/core/Random.h"
#include "engine/core/Variable.h"

namespace {
bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool IsLower(char c) { return c >= 'a' && c <= 'z'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
// Only plain ASCII counts, so accented letters and punctuation stay readable in Scramble and do
// not use up a turn in DecodeOne.
bool IsAlnum(char c) { return IsUpper(c) || IsLower(c) || IsDigit(c); }

// The count is clamped to 0..strlen(s): asking for 5 characters of "abc" copies 3, and a negative
// count gives an empty string. The caller owns the array and must free it with delete[].
char* CopyPrefix(const char* s, std::int32_t n) {
    const std::int32_t length = static_cast<std::int32_t>(std::strlen(s));
    if (n > length) n = length;
    if (n < 0) n = 0;
    char* out = new char[static_cast<std::size_t>(n) + 1];
    std::memcpy(out, s, static_cast<std::size_t>(n));
    out[n] = 0;
    return out;
}
}  // namespace

char RandomUppercaseLetter() { return static_cast<char>('A' + TextRandom().NextInt(25)); }
char RandomLowercaseLetter() { return static_cast<char>('a' + TextRandom().NextInt(25)); }
char RandomDigit() { return static_cast<char>('0' + TextRandom().NextInt(10)); }

// An unknown kind changes nothing. If an effect is still under way, the partial text is dropped
// and the full text put back first, because PrepareEffect counts and copies from text.
void Variable::SetEffect(std::uint32_t kind) {
    if (kind < CharacterByCharacterEffect || kind > SequentialDecoding) return;
    effect = kind;
    effectFinished = 0;
    if (!text) return;
    if (fullText) {
        delete[] text;
        text = fullText;
        fullText = nullptr;
    }
    PrepareEffect();
}

// The period is the number of StepEffect calls from one change to the next. With a period of 0 no
// effect starts or advances; the scrambling and decoding effects also need a step count other than
// 0.
void Variable::SetEffectTiming(std::int32_t period, std::int32_t steps) {
    effectPeriod = effectCountdown = period;
    effectSteps = effectStepsLeft = steps;
}

// An unknown name leaves the current sound in place.
void Variable::SetTypingSound(const char* soundName) {
    if (node* sound = Audio().FindSoundByName(soundName)) {
        typingSound = sound;
        typingSoundName.Clear();
    }
}

// The lookup by stored name waits until the first sound is due and is tried again on later calls
// until it succeeds.
void Variable::PlayTypingSound() {
    if (!typingSound && !typingSoundName.IsEmpty()) typingSound = Audio().FindSoundByName(typingSoundName.c_str());
    if (typingSound) Audio().PlaySound(typingSound);
}

// Runs Layout without a place function to find how many characters the first page takes up,
// newlines and skipped spaces included. Layout writes the pen, so the old value is saved and put
// back.
std::int32_t Variable::CountPageChars() {
    if (!text) return 0;
    LayoutRules r;
    r.wrap = Wraps();
    r.wordTest = displayType == RespectingWords || displayType == VerticalScrolling;
    r.skipLeading = true;
    r.limit = static_cast<std::int32_t>(std::strlen(text));
    r.maxLines = linesPerPage;
    const std::int32_t keep = pen;
    const std::int32_t index = Layout(r, nullptr).index;
    pen = keep;
    return index;
}

// Moves or copies the text into fullText, from which StepEffect then builds what is shown.
// linesPerPage is computed first because CountPageChars uses it as its line limit.
void Variable::PrepareEffect() {
    if (displayType > HVScrolling) return;
    linesPerPage = ComputeLinesPerPage();
    const bool period = effectPeriod != 0, steps = effectSteps != 0;
    switch (effect) {
        case CharacterByCharacterEffect:
            if (!period) return;
            ReplaceFullText(nullptr);
            FreePending();
            // This has to come before text is handed to fullText, since CountPageChars returns 0
            // without a text.
            pageChars = CountPageChars();
            effectCountdown = effectPeriod;
            revealed = 0;
            fullText = text;
            text = nullptr;
            break;
        case LineByLineEffect:
            if (!period) return;
            ReplaceFullText(nullptr);
            FreePending();
            effectCountdown = effectPeriod;
            revealed = 0;
            linesRevealed = 0;
            fullText = text;
            text = nullptr;
            break;
        case ASCIIEffect:
            if (!period || !steps) return;
            ReplaceFullText(nullptr);
            FreePending();
            pageChars = CountPageChars();
            effectCountdown = effectPeriod;
            effectStepsLeft = effectSteps;
            fullText = text;
            text = nullptr;
            break;
        case RandomDecoding:
        case SequentialDecoding: {
            if (!period || !steps) return;
            ReplaceFullText(nullptr);
            pageChars = CountPageChars();
            effectCountdown = effectPeriod;
            effectStepsLeft = effectSteps;
            allDecoded = 0;
            // Decoding keeps text as a buffer of its own and gives fullText a copy, so each can be
            // freed separately.
            if (text) {
                const std::size_t length = std::strlen(text);
                fullText = new char[length + 1];
                std::memcpy(fullText, text, length + 1);
                // The display keeps its buffer; the page starts out blank.
                std::memset(text, 0, std::min<std::size_t>(static_cast<std::size_t>(pageChars) + 1, length + 1));
            }
            BuildPendingList();
            break;
        }
        default: return;
    }
    if (!fullText) revealed = 0;
}

// Gives the full text back to text, and clears fullText so that the buffer has one owner. Setting
// effectFinished stops DrawText from stepping the effect and lets it read scroll input and draw
// the arrows.
void Variable::FinishEffect() {
    delete[] text;
    text = fullText;
    fullText = nullptr;
    textLength = text ? static_cast<std::uint32_t>(std::strlen(text)) : 0;
    if (textLength == 0) {
        delete[] text;
        text = nullptr;
    }
    effectFinished = 1;
}

// The list holds text positions and ends at the first -1.
bool Variable::IsPending(std::int32_t position) const {
    if (pageChars < 1 || !pending) return false;
    for (std::int32_t i = 0; i < pageChars && pending[i] != -1; ++i)
        if (pending[i] == position) return true;
    return false;
}

// Shifts the later entries down by one, terminator included: with pageChars 3, removing index 0
// from 0, 1, 2, -1 leaves 1, 2, -1. Because pending[j + 1] is read, the list needs pageChars + 1
// entries.
void Variable::RemovePending(std::int32_t index) {
    if (!pending || index < 0) return;
    for (std::int32_t j = index; j < pageChars; ++j) pending[j] = pending[j + 1];
}

// Returns a random index into the list, not a text position. An empty or absent list marks the
// text as decoded and returns -1, on which DecodeOne stops.
std::int32_t Variable::PickPending() {
    std::int32_t n = 0;
    if (pending)
        while (n <= pageChars && pending[n] != -1) ++n;
    if (n == 0) {
        allDecoded = 1;
        return -1;
    }
    return TextRandom().NextInt(n);
}

// Each call starts from a fresh copy of the page, so characters that have left the pending list
// show their true value again. Letters keep their case and digits stay digits.
void Variable::Scramble(bool onlyPending, bool playSound) {
    delete[] text;
    text = CopyPrefix(fullText, pageChars);
    for (std::int32_t i = 0; text[i]; ++i) {
        const char c = text[i];
        if (playSound && c != '\n') PlayTypingSound();
        if (onlyPending && !IsPending(i)) continue;
        if (IsUpper(c))
            text[i] = RandomUppercaseLetter();
        else if (IsLower(c))
            text[i] = RandomLowercaseLetter();
        else if (IsDigit(c))
            text[i] = RandomDigit();
    }
}

// Releases entries until one letter or digit has been freed; spaces and punctuation on the way
// cost no extra turn. For "a, b" with the list 0, 1, 2, 3, -1, the first sequential call frees "a"
// and the second frees the comma, the space and "b". An empty list sets allDecoded, which
// StepEffect acts on at its next period.
void Variable::DecodeOne(bool sequential) {
    const std::int32_t length = static_cast<std::int32_t>(std::strlen(fullText));
    for (;;) {
        std::int32_t entry = 0;
        if (sequential) {
            if (!pending || pending[0] == -1) {
                allDecoded = 1;
                return;
            }
        } else {
            entry = PickPending();
            if (entry < 0) return;
        }
        const std::int32_t position = pending[entry];
        // A position outside the text ends the decoding, which also keeps the read of fullText
        // below in bounds.
        if (position < 0 || position >= length) {
            allDecoded = 1;
            return;
        }
        const char c = fullText[position];
        RemovePending(entry);
        if (IsAlnum(c)) {
            if (sequential) PlayTypingSound();
            return;
        }
    }
}

void Variable::StepEffect() {
    // True once per period: with a period of 3, the third call reaches 0. Whoever acts on it must
    // refill effectCountdown.
    const auto countDown = [this] {
        if (effectCountdown > 0) --effectCountdown;
        return effectCountdown == 0;
    };
    switch (effect) {
        case CharacterByCharacterEffect: {
            if (!effectPeriod || !fullText) return;
            // Tested before the countdown, so the effect ends on the call after the last character
            // without waiting another period.
            if (revealed >= pageChars) {
                pageChars = 0;
                FinishEffect();
                return;
            }
            if (!countDown()) return;
            const char c = revealed < static_cast<std::int32_t>(std::strlen(fullText)) ? fullText[revealed] : 0;
            if (c != '\n' && c != ' ' && c != 0) PlayTypingSound();
            ++revealed;
            delete[] text;
            text = CopyPrefix(fullText, revealed);
            effectCountdown = effectPeriod;
            break;
        }
        case LineByLineEffect: {
            if (!effectPeriod || !fullText) return;
            if (linesRevealed >= linesPerPage) {
                FinishEffect();
                return;
            }
            if (!countDown()) return;
            const std::int32_t length = static_cast<std::int32_t>(std::strlen(fullText));
            // When the text is shorter than the page, one empty line is counted per period until
            // linesPerPage is reached.
            if (revealed >= length) {
                ++linesRevealed;
            } else {
                while (revealed < length && fullText[revealed] != '\n') ++revealed;
                if (revealed < length) {
                    ++revealed;  // the newline
                    ++linesRevealed;
                    // A newline at the very end opens one more, empty line: "ab\n" counts as 2
                    // lines in a single step.
                    if (revealed == length) ++linesRevealed;
                } else {
                    ++linesRevealed;
                }
            }
            delete[] text;
            text = CopyPrefix(fullText, revealed);
            PlayTypingSound();
            effectCountdown = effectPeriod;
            break;
        }
        case ASCIIEffect:
            if (!effectPeriod || !effectSteps || !fullText) return;
            if (!countDown()) return;
            // With a period of 2 and 3 steps, the page is scrambled on calls 2, 4 and 6 and the
            // true text appears on call 8.
            if (effectStepsLeft <= 0) {
                FinishEffect();
                PlayTypingSound();
                return;
            }
            Scramble(false, true);
            effectCountdown = effectPeriod;
            --effectStepsLeft;
            break;
        case RandomDecoding:
        case SequentialDecoding: {
            if (!effectPeriod || !effectSteps || !fullText) return;
            if (!countDown()) return;
            effectCountdown = effectPeriod;
            if (allDecoded) {
                FinishEffect();
                PlayTypingSound();
                return;
            }
            Scramble(true, false);
            if (effectStepsLeft > 0) --effectStepsLeft;
            // Only every effectSteps-th scramble releases a character. Scramble has already run by
            // then, so the released character shows from the next period on.
            if (effectStepsLeft == 0) {
                effectStepsLeft = effectSteps;
                DecodeOne(effect == SequentialDecoding);
            }
            break;
        }
        default: break;
    }
}
