// The advertising package across threads: the network client's worker, ads ended from a native
// thread, and an app start while the worker is still answering. (The thread sanitizer run takes
// the tests named Threads.*.)
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/MainThread.h"
#include "engine/PlayerPrefs.h"
#include "sdk/ads/AdLoader.h"
#include "sdk/ads/AdsPackage.h"

using sdk::ads::AdCreative;
using sdk::ads::AdFormat;
using sdk::ads::AdLoader;
using sdk::ads::AdRequest;
using sdk::ads::AdsPackage;

namespace {

void Frame(engine::Engine& e, int n = 1) {
    for (int i = 0; i < n; ++i) e.Frame(1.f / 60.f);
}

// The tests check IsRewardedReady after a single frame, which depends on the load delay being
// zero.
sdk::ads::AdsSettings Quick() {
    sdk::ads::AdsSettings settings;
    settings.loadDelay = 0;
    return settings;
}

TEST(Threads, LoaderAnswersEveryRequestOnItsWorkerInRequestOrder) {
    std::mutex mutex;
    // The worker writes the vector and the test reads it, so both take this mutex. The captured
    // locals sit outside the loader's block so that they outlive its last callback.
    std::vector<int> answered;
    std::atomic<int> onCaller{0};
    const auto caller = std::this_thread::get_id();
    {
        AdLoader loader([&](int id, std::optional<AdCreative> creative) {
            if (std::this_thread::get_id() == caller) ++onCaller;
            std::lock_guard lock(mutex);
            answered.push_back(creative ? id : -id);
        });
        for (int id = 1; id <= 200; ++id) {
            AdRequest request;
            request.id = id;
            request.format = AdFormat::Rewarded;
            // Ids divisible by 3 ask for no ad and are recorded as negative, so one vector shows
            // both order and outcome: 1, 2, -3, 4, 5, -6.
            request.willFill = id % 3 != 0;
            loader.Load(request);
        }
        // The loader is still alive here, so all 200 answers must have come through WaitIdle and
        // not through its destructor.
        loader.WaitIdle();
        std::lock_guard lock(mutex);
        ASSERT_EQ(answered.size(), 200u);
        for (int id = 1; id <= 200; ++id) EXPECT_EQ(answered[id - 1], id % 3 != 0 ? id : -id);
    }
    EXPECT_EQ(onCaller.load(), 0);
}

TEST(Threads, AnAdEndedFromANativeThreadIsReportedOnTheMainThread) {
    engine::PlayerPrefs::Close();
    engine::Engine e;
    AdsPackage::Initialise(Quick());
    AdsPackage::AttachTo(engine::GameObject::Create("Host"));
    std::vector<bool> heardOnMain;
    AdsPackage::RewardedAdCompleted().Subscribe([&](const std::string&, const std::string&) {
        heardOnMain.push_back(engine::MainThread::IsMainThread());
    });
    Frame(e);
    ASSERT_TRUE(AdsPackage::IsRewardedReady());
    AdsPackage::ShowRewarded();

    std::thread native([] { AdsPackage::FinishAd(); });
    // After the join FinishAd has surely returned, so an ad that still shows means its end was put
    // off to a later frame, not that the thread was late.
    native.join();
    EXPECT_TRUE(AdsPackage::IsShowingFullScreen()) << "nothing in the scene is touched off the main thread";
    Frame(e, 3);
    EXPECT_FALSE(AdsPackage::IsShowingFullScreen());
    // One element means the end was reported once, and its value that the report came on the main
    // thread.
    EXPECT_EQ(heardOnMain, std::vector<bool>{true});
}

TEST(Threads, ANewAppStartWhileTheWorkerIsAnsweringDropsTheOldRunsAnswers) {
    engine::PlayerPrefs::Close();
    for (int run = 0; run < 20; ++run) {
        // Each pass destroys its engine at the closing brace after one frame, without waiting for
        // the worker, while the package is reached through static calls and meets the next engine
        // in the next pass.
        auto e = std::make_unique<engine::Engine>();
        AdsPackage::Initialise(Quick());
        AdsPackage::AttachTo(engine::GameObject::Create("Host"));
        AdsPackage::ShowBanner(sdk::ads::BannerPosition::Bottom);
        Frame(*e);
        // The next start comes while answers may still be on their way.
    }
    engine::Engine e;
    AdsPackage::Initialise(Quick());
    Frame(e);
    auto requests = AdsPackage::Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests.front().id, 1) << "a new run counts its own requests";
    EXPECT_TRUE(AdsPackage::IsRewardedReady());
    EXPECT_FALSE(AdsPackage::IsBannerVisible()) << "no banner of an earlier run";
}

}  // namespace
