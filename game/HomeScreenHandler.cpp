#include "game/HomeScreenHandler.h"

#include <string>

#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/PlayerPrefs.h"
#include "engine/StaticResets.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Toggle.h"
#include "game/PrefsHandler.h"
#include "game/Services.h"
#include "plugin/OrvoPluginConfig.h"

using engine::PlayerPrefs;

bool HomeScreenHandler::FirstTime = false;

KESTRUN_STATIC_RESET(HomeScreenHandler, [] { HomeScreenHandler::FirstTime = false; });

namespace {

void SetLayer(engine::GameObject* popUp, const char* layer) {
    if (!popUp) return;
    engine::Canvas* canvas = popUp->GetComponent<engine::Canvas>();
    if (!canvas) canvas = popUp->GetComponentInChildren<engine::Canvas>(true);
    if (!canvas) {
        engine::Debug::LogWarning("HomeScreenHandler: pop-up '" + popUp->name + "' has no canvas");
        return;
    }
    canvas->sortingLayerName = layer;
}

}  // namespace

void HomeScreenHandler::Start() {
    if (!PlayerPrefs::HasKey("FirstOpen")) {
        SetLayer(privacyPopUp.Get(), "PopUp");
    } else if (!FirstTime) {
        PlayerPrefs::SetInt("FirstOpen", 2);
        PlayerPrefs::Save();
    }
    Services::HideBanner();
    if (!PlayerPrefs::HasKey(PrefsHandler::LAST_PLAYER_LEVEL)) {
        PlayerPrefs::SetInt(PrefsHandler::LAST_PLAYER_LEVEL, 1);
        PlayerPrefs::Save();
    }
}

void HomeScreenHandler::PrivacyPolicyClicked() {
    engine::Application::OpenURL(OrvoPlugin::OrvoPluginConfig::PRIVACY_POLICY_URL());
}

void HomeScreenHandler::IAgreeClicked() {
    SetLayer(privacyPopUp.Get(), "Hidden");
    PlayerPrefs::SetInt("FirstOpen", 1);
    PlayerPrefs::Save();
    FirstTime = true;
}

void HomeScreenHandler::ShowPersonalizedAdsPopUp(engine::Toggle* toggle) {
    SetLayer(personalizedAdsPopUp.Get(), "PopUp");
    Services::PlaySfx("Select");
    if (!toggle) return;
    // The switch only shows the stored choice here; it does not store anything.
    bool on = !PlayerPrefs::HasKey("PA") || PlayerPrefs::GetInt("PA", 0) == 1;
    toggle->SetIsOnWithoutNotify(on);
}

void HomeScreenHandler::HidePersonalizedAdsPopUp() {
    SetLayer(personalizedAdsPopUp.Get(), "Hidden");
}

void HomeScreenHandler::TogglePersonalizedAdsSettings(bool status) {
    // A choice never made reads as personalised (the switch shows on and requests are
    // personalised), so switching off stores the refusal; switching off what is off stores nothing.
    if (PlayerPrefs::GetInt("PA", 1) != 1 && !status) return;
    PlayerPrefs::SetInt("PA", status ? 1 : 0);
    PlayerPrefs::Save();
    // A new ads facade builds its requests from the new "PA" (and shows its banner).
    Services::ResetAdManager();
    Services::HideBanner();
    engine::Debug::Log(std::string("PA ads toggled!") + (status ? "True" : "False"));
}
