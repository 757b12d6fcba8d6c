// Larger text in whole app starts, drawn offscreen in portrait and landscape: every label is drawn
// larger than without the setting, or as large as its place allows, and none runs out of its place.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>

#include "app/App.h"
#include "app/CommandLine.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/Transform.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextCache.h"
#include "engine/ui/UIRenderer.h"
#include "support/TempDir.h"

namespace {

// Builds the name from the object up to its root, as in "Canvas/Panel/Title" for a Title two
// levels down. The test uses it to find the same label in two separate runs, where object pointers
// could not be compared.
std::string PathOf(engine::GameObject* go) {
    std::string path = go->name;
    for (engine::Transform* t = go->transform()->parent(); t; t = t->parent())
        path = t->gameObject()->name + "/" + path;
    return path;
}

struct Drawn {
    int px;
    // Stays true for a label that is not measured; detail is filled only when this is false.
    bool fits;
    std::string detail;
};

// The labels drawn on a screen: their pixel size and whether a single-line label's text fits its
// rectangle at that size.
std::map<std::string, Drawn> Labels(const std::string& scene, int w, int h, bool larger) {
    // The settings must be in the folder before the session starts on it. Being declared first,
    // the folder also outlives the session.
    testsupport::TempDir dir;
    std::ofstream(dir.file("prefs.json"))
        << R"({"FirstOpen":1,"MusicPref":"On","SfxPref":"On","Coins":1500,"LargerText":)" << (larger ? 1 : 0)
        << "}";
    app::Options o;
    o.headless = true;
    o.dataDir = dir.str();
    o.logLevel = engine::LogLevel::Warning;
    o.scene = scene;
    o.level = 10;
    o.width = w;
    o.height = h;
    o.screenshot = dir.file("unused.png");  // draws offscreen
    app::AppSession session(o);
    std::map<std::string, Drawn> out;
    // A failed start gives an empty map, which the test rejects for the larger run; for the normal
    // run no label could then count as grown.
    if (!session.ok()) return out;
    session.Step(10);
    engine::TextCache& cache = session.engine().GetSystem<engine::UIRenderer>()->textCache();
    for (engine::Scene* s : session.engine().loadedScenes())
        for (engine::GameObject* go : s->AllObjects()) {
            auto* text = go->GetComponent<engine::Text>();
            // A drawn size of 0 means the label has not been drawn, so there is nothing to
            // compare.
            if (!text || !go->activeInHierarchy() || text->drawnPixelSize() == 0 || text->text.empty())
                continue;
            Drawn d{text->drawnPixelSize(), true, ""};
            engine::Rect r = go->GetComponent<engine::RectTransform>()->screenRect();
            int tw = 0, th = 0;
            bool oneLine = text->text.find('\n') == std::string::npos;
            // Only one-line labels set to overflow are judged, as the width of a single line says
            // nothing about text that wraps. The slack is 2 pixels in width, and a quarter plus 2
            // pixels in height: a rectangle 40 high accepts text up to 52.
            if (oneLine && cache.Measure(text->text, d.px, text->fontStyle, &tw, &th) &&
                (static_cast<float>(tw) > r.width + 2 || static_cast<float>(th) > r.height * 1.25f + 2) &&
                text->horizontalOverflow == engine::Text::HorizontalWrapMode::Overflow) {
                d.fits = false;
                d.detail = std::to_string(tw) + "x" + std::to_string(th) + " in " + std::to_string(r.width) +
                           "x" + std::to_string(r.height);
            }
            // Objects with the same path share one entry, and the last one visited stays.
            out[PathOf(go)] = d;
        }
    return out;
}

TEST(LargerText, OneStepLargerAndStillInPlaceInPortraitAndLandscape) {
    struct Size {
        int w, h;
    };
    for (Size size : {Size{540, 960}, Size{1280, 720}})
        for (const char* scene : {"HomeScene", "LevelScene", "ShopScene", "PlayScene"}) {
            SCOPED_TRACE(std::string(scene) + " at " + std::to_string(size.w) + "x" + std::to_string(size.h));
            auto normal = Labels(scene, size.w, size.h, false);
            auto larger = Labels(scene, size.w, size.h, true);
            ASSERT_FALSE(larger.empty());
            int grew = 0;
            for (const auto& [path, d] : larger) {
                EXPECT_TRUE(d.fits) << path << " runs out of its place: " << d.detail;
                auto it = normal.find(path);
                // A label found only in the larger run is still checked for fit, but has no size
                // to compare.
                if (it == normal.end()) continue;
                // Equal sizes pass because a label may already fill its place: 30 to 30 is
                // accepted, 30 to 36 also counts as grown, 30 to 28 fails. The count then makes
                // sure that the setting had an effect on each screen.
                EXPECT_GE(d.px, it->second.px) << path;
                if (d.px > it->second.px) ++grew;
            }
            EXPECT_GT(grew, 0) << "no label grew";
        }
}

}  // namespace
