#include "sdk/ads/AdsPackage.h"

#include "sdk/ads/AdTexts.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <memory>
#include <mutex>

#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/MainThread.h"
#include "engine/StaticResets.h"
#include "engine/Time.h"
#include "engine/audio/AudioSystem.h"
#include "engine/input/Input.h"
#include "engine/input/InputSystem.h"
#include "sdk/ads/AdLoader.h"
#include "sdk/ads/AdSlot.h"
#include "sdk/ads/AdsRuntime.h"

namespace sdk::ads {

namespace {

// The full-screen ad on screen.
struct Shown {
    AdFormat format;
    AdCreative creative;
    std::string placement;
    double shownAt;
};

// Answers of the network client, from its worker thread, waiting for the main thread.
struct Inbox {
    struct Answer {
        int requestId;
        std::optional<AdCreative> creative;
    };
    std::mutex mutex;
    std::vector<Answer> answers;
};

struct PackageState {
    // Tells events of an earlier app start from this one's.
    int generation = 0;
    bool initialised = false;
    AdsSettings settings;
    int nextRequestId = 1;
    AdEvent rewardedCompleted{"rewarded-ad-completed"};
    AdEvent rewardedSkipped{"rewarded-ad-skipped"};
    AdEvent interstitialCompleted{"interstitial-ad-completed"};
    AdSlot banner{AdFormat::Banner, AdsPackage::kBannerPlacement};
    AdSlot interstitial{AdFormat::Interstitial, AdsPackage::kInterstitialPlacement};
    AdSlot rewarded{AdFormat::Rewarded, AdsPackage::kRewardedPlacement};
    bool bannerWanted = false;
    BannerPosition bannerPosition = BannerPosition::Bottom;
    std::optional<Shown> shown;
    std::deque<AdRequest> requests;
    engine::WeakRef<AdsRuntime> runtime;
    // One per app start: a worker of an earlier start cannot reach this one's.
    std::shared_ptr<Inbox> inbox = std::make_shared<Inbox>();
    std::unique_ptr<AdLoader> loader;
    bool draining = false;
};

// Who holds the input while a full-screen ad is on screen.
const char kInputOwner = 0;

// Held by pointer so an app start replaces it whole (see ResetState).
std::unique_ptr<PackageState>& StateHolder() {
    static std::unique_ptr<PackageState> state = std::make_unique<PackageState>();
    return state;
}

PackageState& State() {
    return *StateHolder();
}

double Now() {
    return engine::Time::unscaledTimeAsDouble();
}

AdView* View() {
    AdsRuntime* runtime = State().runtime.Get();
    return runtime ? runtime->view() : nullptr;
}

AdSlot* SlotFor(int requestId) {
    PackageState& s = State();
    for (AdSlot* slot : {&s.banner, &s.interstitial, &s.rewarded})
        if (slot->requestId() == requestId) return slot;
    return nullptr;
}

void SyncBanner();

void OnAnswer(int requestId, std::optional<AdCreative> creative) {
    AdSlot* slot = SlotFor(requestId);
    bool filled = creative.has_value();
    if (!slot || !slot->Answered(requestId, std::move(creative), Now())) return;  // stock dropped meanwhile
    engine::Debug::LogDebug(std::string("Ads: ") + AdFormatName(slot->format()) + " request " +
                            std::to_string(requestId) + (filled ? " filled" : " not filled"));
    if (slot->format() == AdFormat::Banner) SyncBanner();
}

// Applies every answer that has come in.
void DrainAnswers() {
    PackageState& s = State();
    if (s.draining) return;
    s.draining = true;
    std::vector<Inbox::Answer> answers;
    {
        std::lock_guard lock(s.inbox->mutex);
        answers.swap(s.inbox->answers);
    }
    for (auto& a : answers) OnAnswer(a.requestId, std::move(a.creative));
    s.draining = false;
}

// An ad whose load time is over is on hand at that frame, even when the game runs faster than
// real time (headless runs, tests) and the worker has not been scheduled yet: then the main
// thread waits for its answer, which takes the worker microseconds. So when an ad becomes ready
// depends on the frame clock only, and runs with the same input stay the same.
void Settle(AdSlot& slot) {
    PackageState& s = State();
    if (!slot.IsOverdue(Now(), engine::Time::frameCount())) return;
    if (s.loader) s.loader->WaitIdle();
    DrainAnswers();
}

bool IsReady(AdSlot& slot) {
    Settle(slot);
    return slot.IsReady(Now(), engine::Time::frameCount());
}

void SyncBanner() {
    PackageState& s = State();
    AdView* view = View();
    if (!view) return;
    bool visible = s.bannerWanted && IsReady(s.banner);
    view->SetBanner(visible ? s.banner.creative() : nullptr, s.bannerPosition);
}

void Send(AdSlot& slot) {
    PackageState& s = State();
    if (!s.loader) {
        std::weak_ptr<Inbox> weakInbox = s.inbox;
        s.loader = std::make_unique<AdLoader>([weakInbox](int id, std::optional<AdCreative> creative) {
            std::shared_ptr<Inbox> inbox = weakInbox.lock();
            if (!inbox) return;
            {
                std::lock_guard lock(inbox->mutex);
                inbox->answers.push_back({id, std::move(creative)});
            }
            engine::MainThread::Post([weakInbox] {
                if (weakInbox.lock() == State().inbox) DrainAnswers();
            });
        });
    }
    int id = s.nextRequestId++;
    AdRequest request =
        AdRequest::Build(id, slot.format(), s.settings.network, slot.placement(), s.settings.fill.Draw());
    s.requests.push_back(request);
    while (s.requests.size() > AdsPackage::kKeptRequests) s.requests.pop_front();
    slot.Requested(id, Now() + s.settings.loadDelay, engine::Time::frameCount());
    s.loader->Load(std::move(request));
}

void RequestMissing() {
    PackageState& s = State();
    if (!s.initialised) return;
    double now = Now();
    if (s.bannerWanted && s.banner.WantsRequest(now)) Send(s.banner);
    if (s.interstitial.WantsRequest(now)) Send(s.interstitial);
    if (s.rewarded.WantsRequest(now)) Send(s.rewarded);
}

float CloseDelay(const AdsSettings& settings) {
    return std::min(settings.interstitialCloseDelay, settings.adLength);
}

// A countdown shows whole seconds, rounded up: "Reward in 5" right after the start.
int SecondsLeft(double left) {
    return std::max(1, static_cast<int>(std::ceil(left - 1e-6)));
}

void UpdateCountdown() {
    PackageState& s = State();
    AdView* view = View();
    if (!view || !s.shown) return;
    double elapsed = Now() - s.shown->shownAt;
    if (s.shown->format == AdFormat::Rewarded) {
        view->UpdateFullScreen(
            AdTexts::Format("Reward in {0}", std::to_string(SecondsLeft(s.settings.adLength - elapsed))),
            true);
        return;
    }
    double closeDelay = CloseDelay(s.settings);
    if (elapsed < closeDelay - 1e-6) {
        view->UpdateFullScreen(
            AdTexts::Format("Close in {0}", std::to_string(SecondsLeft(closeDelay - elapsed))), false);
    } else {
        view->UpdateFullScreen("", true);
    }
}

AdEvent& EventFor(AdFormat format, bool completed) {
    PackageState& s = State();
    if (format == AdFormat::Interstitial) return s.interstitialCompleted;
    return completed ? s.rewardedCompleted : s.rewardedSkipped;
}

void EndShown(bool completed) {
    PackageState& s = State();
    if (!s.shown) return;
    Shown ad = std::move(*s.shown);
    s.shown.reset();
    (ad.format == AdFormat::Rewarded ? s.rewarded : s.interstitial).EndShow();
    if (AdView* view = View()) view->HideFullScreen();
    engine::AudioSystem::SetDucked(false);
    engine::Input::Ungrab(&kInputOwner);
    engine::Debug::LogDebug(std::string("Ads: ") + AdFormatName(ad.format) + " ad from " +
                            ad.creative.network + (completed ? " played to the end" : " closed early"));
    // The event comes on the next frame, never inside the close call, like a real package's
    // callback that arrives through the engine's main-thread queue.
    int generation = s.generation;
    engine::MainThread::Post(
        [generation, format = ad.format, completed, network = ad.creative.network, placement = ad.placement] {
            if (generation != State().generation) return;
            EventFor(format, completed).Invoke(network, placement);
        });
    RequestMissing();
}

void ShowFullScreen(AdFormat format, const std::string& placement) {
    PackageState& s = State();
    const char* name = AdFormatName(format);
    if (!s.initialised) {
        engine::Debug::LogWarning(std::string("Ads: Show ") + name + " before Initialise; nothing shown");
        return;
    }
    if (s.shown) {
        engine::Debug::LogWarning(std::string("Ads: a full-screen ad is on screen; the ") + name +
                                  " ad is not shown");
        return;
    }
    AdSlot& slot = format == AdFormat::Rewarded ? s.rewarded : s.interstitial;
    if (!IsReady(slot) || !slot.creative()) {
        engine::Debug::LogWarning(std::string("Ads: no ") + name + " ad ready; nothing shown");
        return;
    }
    slot.BeginShow();
    s.shown = Shown{format, *slot.creative(), placement, Now()};
    engine::Debug::LogDebug(std::string("Ads: showing ") + name + " ad from " + s.shown->creative.network +
                            " (" + placement + ")");
    engine::AudioSystem::SetDucked(true);
    // The ad owns the input while it is on screen: the game under it sees no keys, no wheel
    // and no touches (its own overlay takes every tap).
    engine::Input::Grab(&kInputOwner);
    if (AdView* view = View()) view->ShowFullScreen(s.shown->creative);
    UpdateCountdown();
}

void ResetState() {
    PackageState& s = State();
    // Stops the worker first, so no answer of the old run can be posted after this.
    s.loader.reset();
    int generation = s.generation + 1;
    // A fresh object rather than an assignment from a temporary: the same effect, and GCC's
    // optimiser does not misread the temporary's strings as uninitialised.
    auto fresh = std::make_unique<PackageState>();
    fresh->generation = generation;
    StateHolder() = std::move(fresh);
}

KESTRUN_STATIC_RESET(AdsPackage, [] { ResetState(); });

}  // namespace

void AdsPackage::Initialise(const AdsSettings& settings) {
    PackageState& s = State();
    bool again = s.initialised;
    s.settings = settings;
    s.initialised = true;
    if (again) {
        // Ads in stock were asked for under the old settings and the old consent choice.
        s.banner.Reset();
        s.interstitial.Reset();
        s.rewarded.Reset();
        SyncBanner();
    }
    engine::Debug::Log(std::string("Ads: ") + (again ? "restarted" : "started") + " (network " +
                       settings.network + ", fill " + settings.fill.ToString() + ")");
    RequestMissing();
}

bool AdsPackage::IsInitialised() {
    return State().initialised;
}

const AdsSettings& AdsPackage::settings() {
    return State().settings;
}

AdsRuntime* AdsPackage::AttachTo(engine::GameObject* host) {
    PackageState& s = State();
    if (!host) {
        engine::Debug::LogError("Ads: the package's component needs an object to live on");
        return nullptr;
    }
    if (AdsRuntime* live = s.runtime.Get(); live && !live->IsDestroyRequested()) {
        if (live->gameObject() != host)
            engine::Debug::LogWarning("Ads: the package's component already lives on '" +
                                      live->gameObject()->name + "'; it stays there");
        return live;
    }
    AdsRuntime* runtime = host->GetComponent<AdsRuntime>();
    if (!runtime) runtime = host->AddComponent<AdsRuntime>();
    s.runtime = runtime;
    SyncBanner();
    return runtime;
}

AdsRuntime* AdsPackage::runtime() {
    return State().runtime.Get();
}

AdEvent& AdsPackage::RewardedAdCompleted() {
    return State().rewardedCompleted;
}
AdEvent& AdsPackage::RewardedAdSkipped() {
    return State().rewardedSkipped;
}
AdEvent& AdsPackage::InterstitialAdCompleted() {
    return State().interstitialCompleted;
}

void AdsPackage::ShowBanner(BannerPosition position) {
    PackageState& s = State();
    s.bannerWanted = true;
    s.bannerPosition = position;
    RequestMissing();
    SyncBanner();
}

void AdsPackage::HideBanner() {
    State().bannerWanted = false;
    SyncBanner();
}

void AdsPackage::DestroyBanner() {
    PackageState& s = State();
    s.bannerWanted = false;
    s.banner.Reset();
    if (AdView* view = View()) view->DestroyBanner();
}

bool AdsPackage::IsBannerVisible() {
    PackageState& s = State();
    return s.bannerWanted && IsReady(s.banner);
}

BannerPosition AdsPackage::bannerPosition() {
    return State().bannerPosition;
}

bool AdsPackage::IsInterstitialReady() {
    PackageState& s = State();
    return s.initialised && !s.shown && IsReady(s.interstitial);
}

bool AdsPackage::IsRewardedReady() {
    PackageState& s = State();
    return s.initialised && !s.shown && IsReady(s.rewarded);
}

void AdsPackage::ShowInterstitial(const std::string& placement) {
    ShowFullScreen(AdFormat::Interstitial, placement);
}

void AdsPackage::ShowRewarded(const std::string& placement) {
    ShowFullScreen(AdFormat::Rewarded, placement);
}

std::optional<AdFormat> AdsPackage::ShownAd() {
    const auto& shown = State().shown;
    if (!shown) return std::nullopt;
    return shown->format;
}

float AdsPackage::ShownAdTime() {
    const auto& shown = State().shown;
    return shown ? static_cast<float>(Now() - shown->shownAt) : 0.f;
}

bool AdsPackage::CloseAd() {
    if (!engine::MainThread::IsMainThread()) {
        engine::MainThread::Post([] { CloseAd(); });
        return false;
    }
    PackageState& s = State();
    if (!s.shown) return false;
    double elapsed = Now() - s.shown->shownAt;
    if (s.shown->format == AdFormat::Interstitial) {
        if (elapsed < CloseDelay(s.settings) - 1e-6) return false;
        EndShown(true);
        return true;
    }
    EndShown(elapsed >= s.settings.adLength - 1e-6);
    return true;
}

void AdsPackage::FinishAd() {
    if (!engine::MainThread::IsMainThread()) {
        engine::MainThread::Post([] { FinishAd(); });
        return;
    }
    EndShown(true);
}

std::vector<AdRequest> AdsPackage::Requests() {
    const auto& requests = State().requests;
    return {requests.begin(), requests.end()};
}

void AdsPackage::Tick() {
    PackageState& s = State();
    for (AdSlot* slot : {&s.interstitial, &s.rewarded}) Settle(*slot);
    // The back key (Android's back arrives as Escape) does what the close button does.
    if (s.shown)
        if (engine::InputSystem* in = engine::InputSystem::current();
            in && in->keyDown(static_cast<int>(engine::KeyCode::Escape)))
            CloseAd();
    if (s.shown) {
        if (Now() - s.shown->shownAt >= s.settings.adLength - 1e-6) {
            EndShown(true);
        } else {
            UpdateCountdown();
        }
    }
    RequestMissing();
    SyncBanner();
}

bool AdsPackage::IsPackageObject(const engine::GameObject* go) {
    return go && go->tag == kObjectTag;
}

}  // namespace sdk::ads
