/*
 * Runs a file dialog as a nested event loop inside Ask, which returns once the user has confirmed
 * or the dialog is cancelled. Each pass offers the waiting SDL events to the game's window
 * handling first and then to Dear ImGui, and redraws the last picture with the dialog on top.
 * DialogRun keeps the state between frames and leaves the judging of typed names to FileBrowser,
 * whose outcome ends the dialog, changes folder or raises a question. WindowTakeover brackets the
 * loop and restores the window after ImGui has been shut down.
 */
#include "engine/platform/sdl/SdlFileDialogs.h"

#include <SDL.h>
#include <imgui.h>
#include <imgui_impl_sdl.h>
#include <imgui_impl_sdlrenderer.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/platform/FileBrowser.h"
#include "engine/platform/InputDevice.h"
#include "engine/platform/sdl/SdlVideo.h"

namespace platform {
namespace {

constexpr const char* kOverwriteTitle = "Confirm Save As";

enum class Popup { None, Overwrite, Refusal };

// One run of the dialog: what is shown and typed, and how it ended.
class DialogRun {
public:
    // title_ is declared before refusalTitle_ and so is set first, which the concatenation needs.
    // ImGui shows the text before ### and takes the identity from ### on: "Open###refusal" reads
    // "Open" yet does not clash with the dialog's own window.
    explicit DialogRun(const FileDialogRequest& request)
        : browser_(request),
          title_(request.save ? "Save As" : "Open"),
          refusalTitle_(std::string(title_) + "###refusal") {}

    bool Done() const { return done_; }
    bool Confirmed() const { return confirmed_; }
    const std::string& Answer() const { return answer_; }
    void Cancel() { done_ = true; }

    // Keys the dialog itself answers, before the widgets see a frame.
    void Key(SDL_Keycode key) {
        // Only flags are set, so several presses between two frames count as one.
        if (key == SDLK_ESCAPE) escape_ = true;
        if (key == SDLK_RETURN || key == SDLK_KP_ENTER) enter_ = true;
    }

    void Frame() {
        const ImGuiIO& io = ImGui::GetIO();
        const ImGuiStyle& style = ImGui::GetStyle();
        const ImVec2 display = io.DisplaySize;
        // At most 560 by 380, with 8 pixels free on each side when the window is smaller: a 320 by
        // 200 display gives 304 by 184. Below the minimum of 160 by 120 the dialog may overhang
        // the display.
        const ImVec2 size(std::max(160.0f, std::min(560.0f, display.x - 16)),
                          std::max(120.0f, std::min(380.0f, display.y - 16)));
        ImGui::SetNextWindowPos(ImVec2(display.x * 0.5f, display.y * 0.5f), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
        ImGui::SetNextWindowSize(size, ImGuiCond_Always);
        const ImGuiWindowFlags flags = ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                                       ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings;
        ImGui::Begin(title_, nullptr, flags);

        // This frame's Enter and Escape belong to the question shown when it
        // began, else to the dialog.
        const bool questionUp = popup_ != Popup::None;
        // An Enter that opens a question in this frame cannot also answer it: questionUp was read
        // before Submit runs, so popupEnter_ stays false until a later press.
        popupEscape_ = questionUp && escape_;
        popupEnter_ = questionUp && enter_;
        if (!questionUp && escape_) done_ = true;
        bool submit = !questionUp && enter_;
        escape_ = enter_ = false;
        std::string enterFolder;

        if (ImGui::Button("Up")) enterFolder = "..";
        ImGui::SameLine();
        ImGui::AlignTextToFramePadding();
        ImGui::TextUnformatted(browser_.Directory().c_str());

        // Room kept under the list for two framed rows (name and buttons) and the line with the
        // file type. The negative height below makes the list fill whatever is left above it.
        const float footer =
            ImGui::GetFrameHeightWithSpacing() * 2 + ImGui::GetTextLineHeightWithSpacing() + style.ItemSpacing.y;
        ImGui::BeginChild("##entries", ImVec2(0, -footer), true);
        if (browser_.ListFailed()) ImGui::TextDisabled("This folder cannot be read.");
        const auto& entries = browser_.Entries();
        for (int i = 0; i < static_cast<int>(entries.size()); ++i) {
            const FileBrowserEntry& entry = entries[static_cast<std::size_t>(i)];
            const std::string label = entry.folder && entry.name != ".." ? entry.name + "/" : entry.name;
            // The row number is the widget's identity, so it does not depend on the label's text.
            ImGui::PushID(i);
            if (ImGui::Selectable(label.c_str(), selected_ == i, ImGuiSelectableFlags_AllowDoubleClick)) {
                selected_ = i;
                if (!entry.folder) SetName(entry.name);
                // Both actions are only noted here and carried out after the list is drawn, so the
                // entries do not change under the loop.
                if (ImGui::IsMouseDoubleClicked(0)) {
                    if (entry.folder)
                        enterFolder = entry.name;
                    else
                        submit = true;
                }
            }
            ImGui::PopID();
        }
        ImGui::EndChild();

        ImGui::AlignTextToFramePadding();
        ImGui::TextUnformatted("File name:");
        ImGui::SameLine();
        ImGui::SetNextItemWidth(-1);
        // The focus request waits while a popup is up and is served in the first frame after it
        // closes.
        if (focusName_ && popup_ == Popup::None) {
            ImGui::SetKeyboardFocusHere();
            focusName_ = false;
        }
        ImGui::InputText("##name", name_, sizeof name_);
        ImGui::Text("Files of type: %s", browser_.Request().filterName.c_str());
        if (ImGui::Button("OK", ImVec2(90, 0))) submit = true;
        ImGui::SameLine();
        if (ImGui::Button("Cancel", ImVec2(90, 0))) done_ = true;

        // Before the popups, inside the dialog's window: a question opened
        // here is found by the popup code below.
        if (!done_ && !enterFolder.empty()) {
            // A folder change goes before a submit, and a cancel in the same frame before both.
            // selected_ is an index into the old list, so it is dropped.
            browser_.Enter(enterFolder);
            selected_ = -1;
            focusName_ = true;
        } else if (!done_ && submit) {
            Submit();
        }
        Popups();
        ImGui::End();
    }

private:
    void SetName(const std::string& name) {
        // Names longer than 1023 bytes are cut to leave room for the terminating zero.
        const std::size_t n = std::min(name.size(), sizeof name_ - 1);
        std::memcpy(name_, name.data(), n);
        name_[n] = 0;
    }

    // Lets the browser judge the typed text. Only Accept ends the dialog here; the other outcomes
    // leave it up, two of them with a popup that Popups draws in this same frame.
    void Submit() {
        const BrowseResult r = browser_.Submit(name_);
        switch (r.outcome) {
            case BrowseOutcome::Nothing:
                break;
            case BrowseOutcome::OpenedFolder:
                // The text has been used up by opening the folder; left in place, the next Enter
                // would submit it again there.
                name_[0] = 0;
                selected_ = -1;
                focusName_ = true;
                break;
            case BrowseOutcome::Accept:
                answer_ = r.path;
                confirmed_ = done_ = true;
                break;
            case BrowseOutcome::AskOverwrite:
                // The path is held apart from answer_ until the user says Yes, so a No leaves no
                // answer behind.
                pending_ = r.path;
                message_ = r.message;
                popup_ = Popup::Overwrite;
                ImGui::OpenPopup(kOverwriteTitle);
                break;
            case BrowseOutcome::Refused:
                message_ = r.message;
                popup_ = Popup::Refusal;
                ImGui::OpenPopup(refusalTitle_.c_str());
                break;
        }
    }

    void Popups() {
        const ImGuiWindowFlags flags = ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings;
        // Replacing a file is never the default: Enter and Escape keep it.
        if (ImGui::BeginPopupModal(kOverwriteTitle, nullptr, flags)) {
            ImGui::TextUnformatted(message_.c_str());
            const bool yes = ImGui::Button("Yes", ImVec2(90, 0));
            ImGui::SameLine();
            const bool no = ImGui::Button("No", ImVec2(90, 0)) || popupEscape_ || popupEnter_;
            if (yes) {
                answer_ = pending_;
                confirmed_ = done_ = true;
            }
            if (yes || no) {
                // popup_ mirrors ImGui's open popup and must be cleared along with it, or Frame
                // would go on withholding Enter and Escape from the dialog.
                popup_ = Popup::None;
                focusName_ = true;
                ImGui::CloseCurrentPopup();
            }
            ImGui::EndPopup();
        }
        if (ImGui::BeginPopupModal(refusalTitle_.c_str(), nullptr, flags)) {
            ImGui::TextUnformatted(message_.c_str());
            if (ImGui::Button("OK", ImVec2(90, 0)) || popupEscape_ || popupEnter_) {
                popup_ = Popup::None;
                focusName_ = true;
                ImGui::CloseCurrentPopup();
            }
            ImGui::EndPopup();
        }
    }

    FileBrowser browser_;
    const char* title_;
    std::string refusalTitle_;  // titled like the dialog, named apart from it
    char name_[1024] = {};
    int selected_ = -1;
    bool focusName_ = true;
    bool escape_ = false, enter_ = false;
    bool popupEscape_ = false, popupEnter_ = false;
    Popup popup_ = Popup::None;
    std::string pending_, message_, answer_;
    bool done_ = false, confirmed_ = false;
};

// The window taken over for the dialog's duration and given back as it was.
class WindowTakeover {
public:
    explicit WindowTakeover(SdlVideo& video) : video_(video) {
        video_.BeginModalUi();
        // The dialog works in window pixels. With a logical size set, SDL would scale both the
        // drawing and the mouse positions.
        video_.BeginOverlay();
        relativeMouse_ = SDL_GetRelativeMouseMode();
        if (relativeMouse_) SDL_SetRelativeMouseMode(SDL_FALSE);
        cursorShown_ = SDL_ShowCursor(SDL_QUERY);
        SDL_ShowCursor(SDL_ENABLE);
        textInput_ = SDL_IsTextInputActive();
        // Without text input SDL sends no SDL_TEXTINPUT events, and the name field would get no
        // characters.
        SDL_StartTextInput();
    }
    ~WindowTakeover() {
        // Stopped only if the dialog started it, so a text entry the game had running goes on.
        if (!textInput_) SDL_StopTextInput();
        SDL_ShowCursor(cursorShown_);
        // Pump remembers the last mode it set and skips the call when nothing changed, so it would
        // not notice that the dialog had switched the mode off.
        if (relativeMouse_) SDL_SetRelativeMouseMode(SDL_TRUE);
        video_.EndOverlay();
        // The keys pressed and released in the dialog never reached the
        // game: it starts from nothing held, as after losing the focus.
        KeyboardDevice().Lose();
        MouseDevice().Lose();
        video_.EndModalUi();
    }

private:
    SdlVideo& video_;
    SDL_bool relativeMouse_ = SDL_FALSE;
    int cursorShown_ = SDL_ENABLE;
    SDL_bool textInput_ = SDL_FALSE;
};

}  // namespace

bool SdlFileDialogs::Ask(const FileDialogRequest& request, std::string* path) {
    SDL_Window* window = video_.Window();
    SDL_Renderer* renderer = video_.Renderer();
    // running_ also turns away a second Ask made from inside the loop, for instance by onFrame.
    if (running_ || !window || !renderer) {
        std::fprintf(stderr, "sdl: the file dialog needs the game's window\n");
        return false;
    }
    running_ = true;
    DialogRun run(request);
    {
        // The inner block ends the takeover before Ask returns, on top of a context that is
        // already gone; run lives outside it because its answer is read afterwards.
        WindowTakeover takeover(video_);
        IMGUI_CHECKVERSION();
        ImGuiContext* context = ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        // Null names keep ImGui from writing its settings and log files.
        io.IniFilename = nullptr;
        io.LogFilename = nullptr;
        ImGui::StyleColorsDark();
        ImGui_ImplSDL2_InitForSDLRenderer(window);
        ImGui_ImplSDLRenderer_Init(renderer);

        for (int frame = 0; !run.Done(); ++frame) {
            if (onFrame) onFrame(frame);
            SDL_Event e;
            // Redrawn a few times a second for the caret; at once on input.
            bool got = SDL_WaitEventTimeout(&e, 50) != 0;
            // The first event comes from the wait, the others are drained without waiting, so all
            // pending input goes into one frame. After a timeout the loop is skipped and the frame
            // is still drawn.
            for (; got; got = SDL_PollEvent(&e) != 0) {
                if (video_.HandleModalEvent(e) || e.type == SDL_RENDER_DEVICE_RESET ||
                    e.type == SDL_RENDER_TARGETS_RESET) {
                    run.Cancel();  // the game sees the close (or the lost picture) next
                    continue;
                }
                if (e.type == SDL_KEYDOWN) {
                    const SDL_Keycode key = e.key.keysym.sym;
                    // These presses are kept from ImGui, so a focused widget cannot act on the
                    // same key that Frame handles.
                    if (key == SDLK_ESCAPE || key == SDLK_RETURN || key == SDLK_KP_ENTER) {
                        run.Key(key);
                        continue;
                    }
                }
                ImGui_ImplSDL2_ProcessEvent(&e);
            }
            // A signal does not come through SDL's queue, so it is polled on each pass.
            if (video_.TakeCloseSignal()) run.Cancel();
            if (run.Done()) break;

            // The backends go first: they supply the display size, time and input that
            // ImGui::NewFrame reads.
            ImGui_ImplSDLRenderer_NewFrame();
            ImGui_ImplSDL2_NewFrame();
            ImGui::NewFrame();
            run.Frame();
            ImGui::Render();
            // The whole target is cleared each time, as its contents are undefined after a present
            // and the picture may leave bars at the edges.
            SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
            SDL_RenderClear(renderer);
            video_.DrawLastPicture();
            ImGui_ImplSDLRenderer_RenderDrawData(ImGui::GetDrawData());
            SDL_RenderPresent(renderer);
        }

        // Both backends keep their data in the context, so they are shut down before it is
        // destroyed.
        ImGui_ImplSDLRenderer_Shutdown();
        ImGui_ImplSDL2_Shutdown();
        ImGui::DestroyContext(context);
    }
    running_ = false;
    // A cancelled dialog leaves *path untouched.
    if (!run.Confirmed()) return false;
    *path = run.Answer();
    return true;
}

void SdlFileDialogs::ShowError(const std::string& caption, const std::string& text) {
    // Needs neither a renderer nor the loop above, so it also works before a mode is set.
    video_.ShowMessageBox(caption, text, MessageIcon::Stop);
}

}  // namespace platform
