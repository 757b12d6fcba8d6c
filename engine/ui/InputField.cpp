/*
 * Edits one line of UTF-8 text from queued input events and draws it clipped and scrolled inside
 * its rectangle. A single weak reference shared by the fields says which one has the focus, and
 * Update does nothing for the others. For the focused field, Update first looks for a press
 * outside, then feeds the frame's events to the editing methods, which change text_ and caret_ and
 * report edits through Changed(). The unfinished composition is kept apart from text_ and merged
 * in only while drawing. caret_ is a byte offset that must stay at a character start or at the end
 * of the text.
 */
#include "engine/ui/InputField.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/input/InputSystem.h"
#include "engine/input/Screen.h"
#include "engine/render/Graphics.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TextCache.h"

namespace engine {

namespace {
WeakRef<InputField> g_focused;

bool IsContinuation(unsigned char c) {
    // Bytes after the first one of a multi-byte UTF-8 character have the bit pattern 10xxxxxx.
    return (c & 0xC0) == 0x80;
}

Uint8 To8(float v) {
    return static_cast<Uint8>(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f);
}

// The longest prefix of text with at most n characters, never ending inside a character.
std::string FirstCharacters(const std::string& text, size_t n) {
    size_t i = 0, count = 0;
    while (i < text.size()) {
        // The limit is tested at the first byte of a character, so the trailing bytes of the last
        // one kept still get in: for "aéb" and n = 2 the loop stops at byte 3, after both bytes of
        // é.
        if (!IsContinuation(static_cast<unsigned char>(text[i]))) {
            if (count == n) break;
            ++count;
        }
        ++i;
    }
    return text.substr(0, i);
}

// Lets focus and editing work without SDL's video subsystem; only the platform calls are skipped
// then.
bool VideoRunning() {
    return SDL_WasInit(SDL_INIT_VIDEO) != 0;
}
}  // namespace

size_t InputField::CharacterCount(const std::string& utf8) {
    size_t n = 0;
    for (unsigned char c : utf8) n += !IsContinuation(c);
    return n;
}

InputField* InputField::focused() {
    return g_focused.Get();
}

bool InputField::isFocused() const {
    return g_focused.Get() == this;
}

void InputField::ActivateInputField() {
    if (!interactable || isFocused()) return;
    // The old field must go first: DeactivateInputField returns early once g_focused points
    // elsewhere, which would leave its composition behind, and its SDL_StopTextInput must come
    // before the start below.
    if (InputField* other = focused()) other->DeactivateInputField();
    g_focused = this;
    // Restarts the blink, so the caret is visible from the moment of focus.
    focusTime_ = Time::unscaledTimeAsDouble();
    if (VideoRunning()) {
        SDL_StartTextInput();
        Rect r = rectTransform()->screenRect();
        // SDL places the input method's window (and an on-screen keyboard) by a rectangle with
        // the origin at the top left.
        SDL_Rect at{static_cast<int>(r.x), static_cast<int>(Screen::height() - r.y - r.height),
                    static_cast<int>(r.width), static_cast<int>(r.height)};
        SDL_SetTextInputRect(&at);
    }
}

void InputField::DeactivateInputField() {
    if (!isFocused()) return;
    g_focused.Reset();
    composition_.clear();
    if (VideoRunning()) SDL_StopTextInput();
}

void InputField::SetText(const std::string& value) {
    text_ = characterLimit > 0 ? FirstCharacters(value, static_cast<size_t>(characterLimit)) : value;
    caret_ = text_.size();
    // Reported even when the new text equals the old one.
    Changed();
}

void InputField::Insert(const std::string& typed) {
    std::string add = typed;
    if (characterLimit > 0) {
        // With a limit of 5 and 3 characters present, typing 4 keeps the first 2. When nothing
        // fits, the method ends without a change report.
        size_t have = CharacterCount(text_), limit = static_cast<size_t>(characterLimit);
        add = have >= limit ? std::string() : FirstCharacters(add, limit - have);
    }
    if (add.empty()) return;
    text_.insert(caret_, add);
    caret_ += add.size();
    Changed();
}

void InputField::Backspace() {
    if (caret_ == 0) return;
    // Steps back to the first byte of the previous character: with the caret at 2 behind a
    // two-byte é, start goes from 1 to 0 and both bytes are erased.
    size_t start = caret_ - 1;
    while (start > 0 && IsContinuation(static_cast<unsigned char>(text_[start]))) --start;
    text_.erase(start, caret_ - start);
    caret_ = start;
    Changed();
}

void InputField::DeleteForward() {
    if (caret_ >= text_.size()) return;
    size_t end = caret_ + 1;
    while (end < text_.size() && IsContinuation(static_cast<unsigned char>(text_[end]))) ++end;
    text_.erase(caret_, end - caret_);
    Changed();
}

void InputField::MoveCaret(int characters) {
    // One pass of the for loop is one character: the do body leaves the current byte, then the
    // while skips continuation bytes. Counts beyond either end of the text stop there.
    for (; characters > 0 && caret_ < text_.size(); --characters) do
            ++caret_;
        while (caret_ < text_.size() && IsContinuation(static_cast<unsigned char>(text_[caret_])));
    for (; characters < 0 && caret_ > 0; ++characters) do
            --caret_;
        while (caret_ > 0 && IsContinuation(static_cast<unsigned char>(text_[caret_])));
}

void InputField::Paste(const std::string& clipboard) {
    std::string line;
    for (char c : clipboard) {
        // Dropping the carriage return makes a CR LF pair one space instead of two.
        if (c == '\r') continue;
        line += (c == '\n' || c == '\t') ? ' ' : c;
    }
    Insert(line);
}

void InputField::Changed() {
    focusTime_ = Time::unscaledTimeAsDouble();  // the caret shows at once after an edit
    onValueChanged.Invoke(text_);
}

void InputField::OnPointerDown(PointerEventData&) {
    ActivateInputField();
}

bool InputField::PressedElsewhere() const {
    InputSystem* input = InputSystem::current();
    EventSystem* events = EventSystem::current();
    if (!input || !events) return false;
    for (const InputEvent& e : input->frameEvents()) {
        if (e.type != InputEvent::Type::PointerDown) continue;
        GameObject* hit = events->RaycastUI(e.position);
        bool onMe = false;
        // The ray may hit a child of the field, so the parents are searched too. A press that hits
        // no UI leaves t null and counts as elsewhere.
        for (Transform* t = hit ? hit->transform() : nullptr; t; t = t->parent())
            if (t == transform()) onMe = true;
        if (!onMe) return true;
    }
    return false;
}

void InputField::ApplyTextInput() {
    InputSystem* input = InputSystem::current();
    if (!input) return;
    for (const TextInputEvent& e : input->textInput()) {
        switch (e.kind) {
            case TextInputEvent::Kind::Text:
                // Committed text replaces the composition it grew from; keeping both would show it
                // twice.
                composition_.clear();
                Insert(e.text);
                break;
            case TextInputEvent::Kind::Composition:
                composition_ = e.text;
                break;
            case TextInputEvent::Kind::Key:
                if (e.key == SDLK_BACKSPACE)
                    Backspace();
                else if (e.key == SDLK_DELETE)
                    DeleteForward();
                else if (e.key == SDLK_LEFT)
                    MoveCaret(-1);
                else if (e.key == SDLK_RIGHT)
                    MoveCaret(1);
                else if (e.key == SDLK_HOME)
                    MoveCaretToStart();
                else if (e.key == SDLK_END)
                    MoveCaretToEnd();
                else if (e.key == SDLK_RETURN)
                    onSubmit.Invoke(text_);
                else if (e.key == SDLK_v && e.ctrl && VideoRunning() && SDL_HasClipboardText()) {
                    // SDL allocates this copy, so it must be released with SDL_free, after Paste
                    // has read it.
                    char* clip = SDL_GetClipboardText();
                    if (clip) Paste(clip);
                    SDL_free(clip);
                }
                break;
        }
        // The frame's remaining events are dropped, so they do not edit a field that has lost the
        // focus.
        if (!isFocused()) return;  // a listener took the focus away
    }
}

void InputField::Update() {
    if (!isFocused()) return;
    // Checked before the text input, so keys from the same frame as a press elsewhere are not
    // applied.
    if (!interactable || PressedElsewhere()) {
        DeactivateInputField();
        return;
    }
    ApplyTextInput();
}

void InputField::OnDisable() {
    // Without this a disabled field would keep the focus and leave the platform's text input on.
    DeactivateInputField();
}

void InputField::OnDestroy() {
    DeactivateInputField();
}

void InputField::Draw(UIDrawContext& ctx) {
    SDL_Renderer* r = ctx.graphics.sdl();
    const int px = static_cast<int>(std::lround(fontSize * ctx.scale));
    if (!r || px < 1) return;
    const float pad = padding * ctx.scale;
    const float innerW = std::max(1.f, ctx.rect.w - 2 * pad);
    const bool empty = text_.empty() && composition_.empty();
    // The composition is shown at the caret, between the two halves of the committed text.
    const std::string shown =
        empty ? placeholder : text_.substr(0, caret_) + composition_ + text_.substr(caret_);
    const Color c = DrawColor(ctx.alpha);
    // Multiplying by c.a makes the placeholder fade together with the field.
    const Color use =
        empty ? Color{placeholderColor.r, placeholderColor.g, placeholderColor.b, placeholderColor.a * c.a}
              : c;

    // Where the caret sits in the shown text, and the scroll that keeps it inside the field.
    int caretX = 0, composedX = 0, h = 0;
    if (!empty) {
        ctx.textCache.Measure(text_.substr(0, caret_), px, fontStyle, &caretX, &h);
        if (!composition_.empty())
            ctx.textCache.Measure(text_.substr(0, caret_) + composition_, px, fontStyle, &composedX, &h);
    }
    const float endX = static_cast<float>(std::max(caretX, composedX));
    // With an inner width of 300 and the end at 340, the view scrolls to 40; moving the caret back
    // to 20 then pulls it to 20. In between, scroll_ stays put, so the text does not slide at
    // every caret step.
    if (endX - scroll_ > innerW) scroll_ = endX - innerW;
    if (static_cast<float>(caretX) < scroll_) scroll_ = static_cast<float>(caretX);
    if (empty) scroll_ = 0;

    SDL_Rect oldClip;
    SDL_RenderGetClipRect(r, &oldClip);
    const bool hadClip = SDL_RenderIsClipEnabled(r);
    SDL_Rect clip{static_cast<int>(std::floor(ctx.rect.x + pad)), static_cast<int>(std::floor(ctx.rect.y)),
                  static_cast<int>(std::ceil(innerW)) + 1, static_cast<int>(std::ceil(ctx.rect.h))};
    // Intersecting keeps the text inside a clip already set by the caller, which is put back at
    // the end.
    if (hadClip) SDL_IntersectRect(&clip, &oldClip, &clip);
    SDL_RenderSetClipRect(r, &clip);

    float textTop = ctx.rect.y;
    if (!shown.empty() && use.a > 0) {
        TextCache::Request q;
        q.text = shown;
        q.pixelSize = px;
        q.style = fontStyle;
        // The text is requested opaque; transparency is applied below through the texture's alpha
        // modulation.
        q.color = {To8(use.r), To8(use.g), To8(use.b), 255};
        if (const TextCache::Entry* e = ctx.textCache.Get(r, q, Time::frameCount())) {
            textTop = std::round(ctx.rect.y + (ctx.rect.h - e->height) / 2);
            SDL_FRect dst{std::round(ctx.rect.x + pad - scroll_), textTop, static_cast<float>(e->width),
                          static_cast<float>(e->height)};
            SDL_SetTextureAlphaMod(e->texture, To8(use.a));
            SDL_RenderCopyF(r, e->texture, nullptr, &dst);
            h = e->height;
        }
    }
    // Reached, for example, by an empty field without a placeholder: the caret still needs a line
    // height, so sample letters supply one.
    if (h == 0) {
        int w = 0;
        ctx.textCache.Measure("Ag", px, fontStyle, &w, &h);
        textTop = std::round(ctx.rect.y + (ctx.rect.h - h) / 2);
    }
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
    if (!composition_.empty()) {
        // The composition is underlined until the input method commits it.
        SDL_SetRenderDrawColor(r, To8(c.r), To8(c.g), To8(c.b), To8(c.a));
        SDL_FRect line{ctx.rect.x + pad - scroll_ + caretX, textTop + h - 2 * ctx.scale,
                       static_cast<float>(composedX - caretX), std::max(1.f, 2 * ctx.scale)};
        SDL_RenderFillRectF(r, &line);
    }
    // One-second period, visible in the first half: 0.3 s after the last edit it shows, at 0.7 s
    // it is hidden, at 1.2 s it shows again.
    const bool blinkOn = std::fmod(Time::unscaledTimeAsDouble() - focusTime_, 1.0) < 0.5;
    if (isFocused() && blinkOn) {
        SDL_SetRenderDrawColor(r, To8(caretColor.r), To8(caretColor.g), To8(caretColor.b),
                               To8(caretColor.a * c.a));
        // During a composition the caret stands at the composition's end, not at the insertion
        // point in text_.
        float x = ctx.rect.x + pad - scroll_ + static_cast<float>(composition_.empty() ? caretX : composedX);
        SDL_FRect caret{std::round(x), textTop + h * 0.1f, std::max(2.f, 3 * ctx.scale), h * 0.8f};
        SDL_RenderFillRectF(r, &caret);
    }
    // A null rectangle turns clipping off, which restores the state of a renderer that had none.
    if (hadClip)
        SDL_RenderSetClipRect(r, &oldClip);
    else
        SDL_RenderSetClipRect(r, nullptr);
}

}  // namespace engine
