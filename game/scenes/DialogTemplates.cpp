/*
 * Builds the plugin's four dialogs out of the game's own widgets and registers them with the
 * plugin. Each builder returns a prefab: a name and a function that makes the canvas through
 * DialogCanvas, adds the plugin component that runs the dialog, and fills the panel. Button
 * listeners call that component's methods, and where it needs labels, buttons or stars to work on,
 * the builder puts them in its fields. Install hands the prefabs to PluginResources on the hub.
 */
#include "game/scenes/DialogTemplates.h"

#include <string>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/render/SpriteLibrary.h"
#include "engine/ui/InputField.h"
#include "game/GameTexts.h"
#include "game/scenes/ShellWidgets.h"
#include "plugin/ui/feedback/Feedback.h"
#include "plugin/ui/feedback/RateUs.h"
#include "plugin/ui/rateus/RateUsDialog.h"
#include "plugin/PluginResources.h"
#include "plugin/ui/parentalgate/ParentalGate.h"

namespace game {

namespace {
using W = ShellWidgets;
using engine::GameObject;
using engine::RectTransform;
using engine::Vec2;

// A dialog's canvas: like the game's pop-ups, but shown at once and above them.
GameObject* DialogCanvas(const std::string& name, Vec2 size, const std::string& title,
                         RectTransform** panel) {
    // PopUp has to write the new panel into *panel: the builders pass in a null pointer and use it
    // right after this call.
    GameObject* canvas =
        W::PopUp(engine::SceneManager::GetActiveScene(), name, size, title, panel, DialogTemplates::kOrder);
    // StorePurchase puts its action panel on this same layer while a pop-up shows. "Dim" is looked
    // up by name below and the result used directly, so that child has to keep its name.
    canvas->GetComponent<engine::Canvas>()->sortingLayerName = "PopUp";
    // A dialog may open over one of the game's pop-ups: its dimming hides that one well.
    canvas->transform()->Find("Dim")->gameObject()->GetComponent<engine::Image>()->color = {0.01f, 0.0f,
                                                                                            0.04f, 0.93f};
    return canvas;
}
}  // namespace

// Asks a question that is answered on a keypad. In the layout, the pair before a position is an
// anchor: {0.5, 1} is the middle of the panel's top edge, so negative y goes down from it, and
// {0.5, 0} is the bottom edge, with positive y going up.
engine::Prefab DialogTemplates::ParentalGate() {
    return {
        "ParentalGate", [] {
            namespace PG = OrvoPlugin::UI::Parentalgate;
            RectTransform* panel = nullptr;
            GameObject* root = DialogCanvas("ParentalGate", {920, 1400}, "FOR GROWN-UPS", &panel);
            auto* gate = root->AddComponent<PG::ParentalGate>();
            // Listeners hold a weak reference and test it when called, since a raw pointer would
            // dangle if the component were destroyed before its button. The other dialogs do the
            // same.
            engine::WeakRef<PG::ParentalGate> ref(gate);
            engine::Transform* box = panel->transform();

            gate->message = W::Label("Message", box, "Ask a grown-up to answer.", 40, {0.5f, 1}, {0, -200},
                                     {800, 70}, W::kMuted);
            // Unlike the message, the question and answer labels are not assigned to the gate
            // here: each starts empty and carries its own component, QuestionText or AnswerText.
            W::Label("Question", box, "", 54, {0.5f, 1}, {0, -310}, {820, 140}, W::kText,
                     engine::TextAnchor::MiddleCenter, true)
                ->gameObject()
                ->AddComponent<PG::QuestionText>();
            RectTransform* field = W::Rect("AnswerField", box, {0.5f, 1}, {0, -450}, {420, 110});
            W::Panel("Frame", field->transform(), {0.5f, 0.5f}, {0, 0}, {420, 110})->raycastTarget = false;
            W::Label("Answer", field->transform(), "", 64, {0.5f, 0.5f}, {0, 0}, {380, 100}, W::kAmber,
                     engine::TextAnchor::MiddleCenter, true)
                ->gameObject()
                ->AddComponent<PG::AnswerText>();

            // Keypad: 1 to 9 in three rows, 0 below the middle column.
            RectTransform* keys = W::Rect("Keys", box, {0.5f, 0.5f}, {0, -170}, {600, 620});
            for (int digit = 0; digit <= 9; ++digit) {
                // 0 is placed by hand, as the formula would give it row 0, column -1. Digit 5 gets
                // row 1, column 1, and digit 9 row 2, column 2.
                int row = digit == 0 ? 3 : (digit - 1) / 3, col = digit == 0 ? 1 : (digit - 1) % 3;
                // Column 1 is the centre, so x is -200, 0 or 200, and y falls by 155 a row from
                // 230: 5 sits at (0, 75), 0 at (0, -235).
                Vec2 at{(col - 1) * 200.f, 230 - row * 155.f};
                // No click handler is passed, because PGButton goes on the object this call makes;
                // its listener follows below. Pressed takes no argument, so the digit is left in
                // the button's name and label.
                engine::Button* key =
                    W::PillButton(std::to_string(digit), keys->transform(), std::to_string(digit), "",
                                  {0.5f, 0.5f}, at, {170, 130}, W::kCyan, nullptr);
                auto* pg = key->gameObject()->AddComponent<PG::PGButton>();
                engine::WeakRef<PG::PGButton> pgRef(pg);
                key->onClick.AddListener([pgRef] {
                    if (auto* b = pgRef.Get()) b->Pressed();
                });
            }
            W::PillButton("CancelButton", box, "CANCEL", "", {0.5f, 0}, {0, 110}, {380, 130},
                          {0.55f, 0.58f, 0.72f, 1}, [ref] {
                              if (auto* g = ref.Get()) g->Exit();
                          });
            return root;
        }};
}

engine::Prefab DialogTemplates::RateUsDialog() {
    return {"RateUsDialog", [] {
                namespace RU = OrvoPlugin::UI::RateUs;
                RectTransform* panel = nullptr;
                GameObject* root = DialogCanvas("RateUsDialog", {900, 820}, "", &panel);
                auto* dialog = root->AddComponent<RU::RateUsDialog>();
                dialog->rateUsDialog = panel->transform();
                engine::WeakRef<RU::RateUsDialog> ref(dialog);
                engine::Transform* box = panel->transform();
                // The two buttons come first: their labels are the dialog's first two texts.
                W::PillButton("RateNowButton", box, "", "", {0.5f, 0}, {0, 290}, {560, 150}, W::kLime, [ref] {
                    if (auto* d = ref.Get()) d->RateNow();
                });
                W::PillButton("LaterButton", box, "", "", {0.5f, 0}, {0, 120}, {420, 120},
                              {0.55f, 0.58f, 0.72f, 1}, [ref] {
                                  if (auto* d = ref.Get()) d->Later();
                              });
                // Labels made empty have no Text until now: give the buttons theirs.
                for (const char* name : {"RateNowButton", "LaterButton"}) {
                    engine::Transform* button = box->Find(name);
                    // Font and width follow the button's size: heights 150 and 120 give font sizes
                    // 54 and 43 (43.2 cut to an int), and 40 off the width leaves 520 and 380.
                    const float h = button->gameObject()->GetComponent<RectTransform>()->sizeDelta().y;
                    W::Label("Label", button, "", static_cast<int>(h * 0.36f), {0.5f, 0.5f}, {0, 0},
                             {button->gameObject()->GetComponent<RectTransform>()->sizeDelta().x - 40, h},
                             W::kInk, engine::TextAnchor::MiddleCenter, true);
                }
                // DialogCanvas was given no title, because it runs before the buttons are made.
                W::GlowTitle("Title", box, "ENJOYING KESTRUN?", 62, {0.5f, 1}, {0, -110}, {820, 110},
                             W::kMagenta);
                RectTransform* stars = W::Rect("Stars", box, {0.5f, 1}, {0, -250}, {500, 100});
                for (int i = 0; i < 5; ++i)
                    W::Picture("Star" + std::to_string(i), stars->transform(), "StarFilled", {0.5f, 0.5f},
                               {(i - 2) * 95.f, 0}, {84, 84}, W::kAmber)
                        ->raycastTarget = false;
                W::Label("Body", box, "If you like the game, please take a moment to rate it.", 42, {0.5f, 1},
                         {0, -400}, {780, 150}, W::kText);
                return root;
            }};
}

// Offers five stars to tap and two buttons that start disabled. Nothing here enables them; RateUs
// gets hold of them through its feedback and submit fields.
engine::Prefab DialogTemplates::RateUsStar() {
    return {
        "RateUsStar", [] {
            namespace FB = OrvoPlugin::UI::Feedback;
            RectTransform* panel = nullptr;
            GameObject* root = DialogCanvas("RateUsStar", {920, 900}, "", &panel);
            auto* dialog = root->AddComponent<FB::RateUs>();
            engine::WeakRef<FB::RateUs> ref(dialog);
            // The dimmed screen behind the panel closes the dialog.
            auto* behind = root->transform()->Find("Dim")->gameObject()->AddComponent<engine::Button>();
            // Without this the whole dimmed screen could change tint under the pointer or a press.
            behind->transition = engine::Selectable::Transition::None;
            behind->onClick.AddListener([ref] {
                if (auto* d = ref.Get()) d->Background();
            });
            engine::Transform* box = panel->transform();
            // The panel itself takes taps, so they do not reach the area behind it.
            panel->gameObject()->GetComponent<engine::Image>()->raycastTarget = true;
            dialog->title = W::Label("Title", box, "", 60, {0.5f, 1}, {0, -120}, {820, 120}, W::kText,
                                     engine::TextAnchor::MiddleCenter, true);
            dialog->tapText = W::Label("TapText", box, "", 40, {0.5f, 1}, {0, -240}, {800, 110}, W::kMuted);
            dialog->hollowStar = engine::SpriteLibrary::Get("StarEmpty");
            dialog->ratedStar = engine::SpriteLibrary::Get("StarFilled");
            RectTransform* stars = W::Rect("Stars", box, {0.5f, 0.5f}, {0, 40}, {800, 160});
            for (int i = 0; i < 5; ++i) {
                // Star i sits at (i - 2) * 155, from -310 to 310, which leaves 15 between pictures
                // 140 wide.
                engine::Image* star = W::Picture("Star" + std::to_string(i), stars->transform(), "StarEmpty",
                                                 {0.5f, 0.5f}, {(i - 2) * 155.f, 0}, {140, 140}, W::kAmber);
                auto* tap = star->gameObject()->AddComponent<engine::Button>();
                tap->colors.highlightedColor = {1.1f, 1.1f, 1.1f, 1};
                // i is copied into the listener, since a reference to the loop variable would be
                // dead by the time of a tap. Star receives 0 for the leftmost star and 4 for the
                // rightmost.
                tap->onClick.AddListener([ref, i] {
                    if (auto* d = ref.Get()) d->Star(i);
                });
                // Added from left to right, so stars[i] is the picture whose tap calls Star(i).
                dialog->stars.push_back(star);
            }
            // Light buttons with muted labels until a star is chosen, then enabledColor.
            auto button = [&](const char* name, Vec2 at, void (FB::RateUs::*action)()) {
                // One helper makes both buttons, told apart by the member function to call. It
                // captures by reference, as it runs only inside the builder; the listener outlives
                // the builder and so copies ref and action.
                engine::Button* b = W::PillButton(name, box, "", "", {0.5f, 0}, at, {380, 140},
                                                  {0.9f, 0.93f, 1, 1}, [ref, action] {
                                                      if (auto* d = ref.Get()) (d->*action)();
                                                  });
                b->interactable = false;
                W::Label("Label", b->transform(), "", 46, {0.5f, 0.5f}, {0, 0}, {340, 140},
                         {0.45f, 0.47f, 0.55f, 1}, engine::TextAnchor::MiddleCenter, true);
                return b;
            };
            // Centres 410 apart and a width of 380 leave a gap of 30 between the two buttons.
            dialog->feedback = button("FeedbackButton", {-205, 130}, &FB::RateUs::Feedback);
            dialog->submit = button("SubmitButton", {205, 130}, &FB::RateUs::Submit);
            return root;
        }};
}

engine::Prefab DialogTemplates::Feedback() {
    return {
        "Feedback", [] {
            namespace FB = OrvoPlugin::UI::Feedback;
            RectTransform* panel = nullptr;
            GameObject* root = DialogCanvas("Feedback", {940, 760}, "FEEDBACK", &panel);
            auto* form = root->AddComponent<FB::Feedback>();
            engine::WeakRef<FB::Feedback> ref(form);
            engine::Transform* box = panel->transform();
            RectTransform* fieldBox = W::Rect("FieldBox", box, {0.5f, 0.5f}, {0, 60}, {820, 130});
            W::Panel("Frame", fieldBox->transform(), {0.5f, 0.5f}, {0, 0}, {820, 130})->raycastTarget = false;
            // The field draws after its frame, inside the frame's glowing rim.
            RectTransform* fieldRect =
                W::Rect("Field", fieldBox->transform(), {0.5f, 0.5f}, {0, 0}, {780, 120});
            auto* field = fieldRect->gameObject()->AddComponent<engine::InputField>();
            field->padding = 20;
            field->fontSize = 44;
            field->color = W::kText;
            field->caretColor = W::kCyan;
            field->placeholder = GameTexts::Localize("Tell us what you think...");
            field->placeholderColor = {W::kMuted.r, W::kMuted.g, W::kMuted.b, 0.8f};
            field->characterLimit = 500;
            form->feedback = field;
            form->status = W::Label("Status", box, "", 38, {0.5f, 0.5f}, {0, -55}, {820, 70}, W::kAmber);
            form->send = W::PillButton("SendButton", box, "SEND", "", {0.5f, 0}, {0, 130}, {440, 140},
                                       W::kLime, [ref] {
                                           if (auto* f = ref.Get()) f->Send();
                                       });
            // Enter in the field and the SEND button lead to the same Send. The text passed in is
            // ignored, since the component has the field itself.
            field->onSubmit.AddListener([ref](const std::string&) {
                if (auto* f = ref.Get()) f->Send();
            });
            W::RoundButton("CloseButton", box, "IconClose", {1, 1}, {-70, -70}, 100, W::kMagenta, [ref] {
                if (auto* f = ref.Get()) f->Close();
            });
            return root;
        }};
}

// Does nothing without a hub or without PluginResources on it, so that component has to be added
// before this call.
void DialogTemplates::Install(GameObject* hub) {
    auto* resources = hub ? hub->GetComponent<OrvoPlugin::PluginResources>() : nullptr;
    if (!resources) return;
    engine::Transform* parent = hub->transform();
    // The builder calls return prefabs, not live dialogs; a further dialog needs its own builder
    // and a line here that fills its PluginResources field.
    resources->RateUsDialog = OrvoPlugin::DialogTemplate::Make(parent, RateUsDialog());
    resources->ParentalGate = OrvoPlugin::DialogTemplate::Make(parent, ParentalGate());
    resources->Feedback = OrvoPlugin::DialogTemplate::Make(parent, Feedback());
    resources->RateUsStar = OrvoPlugin::DialogTemplate::Make(parent, RateUsStar());
}

}  // namespace game
