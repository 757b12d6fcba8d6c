/*
 * Builds and drives two pieces of UI under a host object: a banner strip and a full-screen ad with
 * a countdown and a close button. Each is built on first use as an inactive tree, its changing
 * parts are kept as weak references, and later calls fill those parts from an AdCreative and
 * switch the root on or off. The host owns the objects, so they can vanish before the view does,
 * and the builders return false once the host is gone. Clicks travel the other way, from the close
 * button through a weak handle to the callback given at construction.
 */
#include "sdk/ads/NeonAdView.h"

#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/render/SpriteLibrary.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "sdk/ads/AdTexts.h"
#include "sdk/ads/AdsPackage.h"

namespace sdk::ads {

namespace {

using engine::Color;
using engine::Image;
using engine::RectTransform;
using engine::Text;
using engine::TextAnchor;
using engine::Vec2;

// The UI draws nine-slice borders for sprites of 100 pixels per unit at one canvas unit a pixel;
// the generated interface art has 1 pixel per unit, so its borders are scaled to match.
constexpr float kUiPixelsPerUnit = 100;

// Near-black, for lettering on the accent-coloured buttons and for the countdown's outline.
constexpr Color kInk{0.03f, 0.03f, 0.08f, 1};
constexpr Color kShade{0.01f, 0.01f, 0.04f, 0.94f};
constexpr Color kSoftText{0.78f, 0.84f, 1.0f, 1};

Color WithAlpha(Color c, float a) {
    c.a = a;
    return c;
}

// A frame tinted towards the accent, so the neon rim of "Panel" takes the campaign's colour.
Color FrameTint(Color accent) {
    // At 0.6 a pure red accent gives (1, 0.4, 0.4): clearly tinted, but lighter than the accent
    // itself.
    return Color::Lerp(Color::white(), accent, 0.6f);
}

RectTransform* Element(const char* name, engine::Transform* parent, Vec2 position, Vec2 size) {
    RectTransform* rt = RectTransform::Create(name, parent);
    rt->SetSizeDelta(size);
    rt->SetAnchoredPosition(position);
    return rt;
}

// An empty sprite name leaves the sprite null, either for a plain fill such as the shade or for
// art that is set later. Images ignore taps by default; callers turn raycastTarget back on for the
// few that must catch them.
Image* AddImage(RectTransform* rt, const std::string& sprite, Color color, bool sliced = false) {
    auto* image = rt->gameObject()->AddComponent<Image>();
    image->sprite = sprite.empty() ? nullptr : engine::SpriteLibrary::Get(sprite);
    image->color = color;
    image->type = sliced ? Image::Type::Sliced : Image::Type::Simple;
    image->preserveAspect = !sliced;
    // The check on pixelsPerUnit keeps the division from running on zero. Art with 1 pixel per
    // unit gets a multiplier of 100 / 1 = 100.
    if (sliced && image->sprite && image->sprite->pixelsPerUnit > 0)
        image->pixelsPerUnitMultiplier = kUiPixelsPerUnit / image->sprite->pixelsPerUnit;
    image->raycastTarget = false;
    return image;
}

// Text never takes taps, so a label does not catch the touches meant for the image under it. The
// string is left to the caller.
Text* AddText(RectTransform* rt, int size, engine::FontStyle style, TextAnchor alignment, Color color) {
    auto* text = rt->gameObject()->AddComponent<Text>();
    text->fontSize = size;
    text->fontStyle = style;
    text->alignment = alignment;
    text->color = color;
    text->raycastTarget = false;
    return text;
}

// A root canvas under the host for one of the package's views; inactive until shown.
RectTransform* ViewRoot(const char* name, engine::GameObject* host, int sortingOrder) {
    RectTransform* rt = RectTransform::Create(name, host->transform());
    rt->gameObject()->tag = AdsPackage::kObjectTag;
    auto* canvas = rt->gameObject()->AddComponent<engine::Canvas>();
    canvas->sortingLayerName = "PopUp";
    canvas->sortingOrder = sortingOrder;
    canvas->screenMatchMode = engine::ScreenMatchMode::Expand;  // the whole card fits any window
    rt->gameObject()->SetActive(false);
    return rt;
}

}  // namespace

// The callback sits in a shared_ptr so that the button's listener can hold a weak handle to it; it
// expires together with the view.
NeonAdView::NeonAdView(engine::GameObject* host, std::function<void()> onClose)
    : host_(host), onClose_(std::make_shared<std::function<void()>>(std::move(onClose))) {}

// Can be called before every use: it returns at once while the root exists, and false only when
// the host is gone. The new root stays inactive until SetBanner has filled it.
bool NeonAdView::BuildBanner() {
    if (banner_.root) return true;
    engine::GameObject* host = host_.Get();
    if (!host) return false;
    RectTransform* root = ViewRoot(kBannerName, host, kBannerSortingOrder);
    banner_.root = root->gameObject();

    RectTransform* strip = Element("Strip", root->transform(), {0, 16}, {-32, 180});
    banner_.strip = strip;
    banner_.frame = AddImage(strip, "Panel", Color::white(), true);
    // Real banners take the taps that land on them; so does this one.
    banner_.frame.Get()->raycastTarget = true;

    // Anchors an element to the middle of the strip's left edge, so its x counts from there. The
    // icon, centred at 110 and 104 wide, covers 58 to 162 and ends before the text column at 220.
    auto leftEdge = [](RectTransform* rt) {
        rt->SetAnchors({0, 0.5f}, {0, 0.5f});
        return rt;
    };
    banner_.glow =
        AddImage(leftEdge(Element("Glow", strip->transform(), {110, 0}, {230, 230})), "Glow", Color{});
    banner_.icon = AddImage(leftEdge(Element("Icon", strip->transform(), {110, 0}, {104, 104})), "", Color{});
    RectTransform* mark = Element("AdMark", strip->transform(), {14, -12}, {52, 52});
    mark->SetAnchors({0, 1}, {0, 1});
    mark->SetPivot({0, 1});
    AddImage(mark, "IconAd", WithAlpha(Color::white(), 0.85f));

    RectTransform* title = Element("Title", strip->transform(), {}, {});
    title->SetAnchors({0, 0.5f}, {1, 1});
    title->SetOffsetMin({220, 0});
    title->SetOffsetMin({220, 4});
    title->SetOffsetMax({-270, -10});
    banner_.title = AddText(title, 50, engine::FontStyle::Bold, TextAnchor::MiddleLeft, Color::white());
    // A tagline may take two lines: both stay inside the strip's frame.
    RectTransform* tagline = Element("Tagline", strip->transform(), {}, {});
    // The lower half of the 180-unit strip ends at 90, so these offsets make a box from 26 to 98.
    // Its 72 units of height hold two lines of size 28.
    tagline->SetAnchors({0, 0}, {1, 0.5f});
    tagline->SetOffsetMin({220, 26});
    tagline->SetOffsetMax({-270, 8});
    banner_.tagline = AddText(tagline, 28, engine::FontStyle::Normal, TextAnchor::MiddleLeft, kSoftText);

    // Centred 140 in from the right edge and 230 wide, the button covers 25 to 255 from that edge.
    // The title and tagline stop at 270, which leaves a gap of 15.
    RectTransform* play = Element("Play", strip->transform(), {-140, 0}, {230, 104});
    play->SetAnchors({1, 0.5f}, {1, 0.5f});
    banner_.play = AddImage(play, "Button", Color::white(), true);
    RectTransform* label = Element("Label", play->transform(), {}, {});
    label->StretchToParent();
    AddText(label, 44, engine::FontStyle::Bold, TextAnchor::MiddleCenter, kInk)->text =
        AdTexts::Translate("PLAY");
    // Replaces the strip's provisional position and sets its anchors and pivot, so
    // banner_.position agrees with the layout from the start.
    PlaceBanner(BannerPosition::Bottom);
    return true;
}

// Anchors and pivot move to the same edge, so the offset of 16 is the gap between that edge and
// the strip; it is negative at the top because y grows upwards. The anchors span the full width,
// so the strip's size of -32 means 16 units free on either side.
void NeonAdView::PlaceBanner(BannerPosition position) {
    RectTransform* strip = banner_.strip.Get();
    if (!strip) return;
    banner_.position = position;
    if (position == BannerPosition::Top) {
        strip->SetAnchors({0, 1}, {1, 1});
        strip->SetPivot({0.5f, 1});
        strip->SetAnchoredPosition({0, -16});
    } else {
        strip->SetAnchors({0, 0}, {1, 0});
        strip->SetPivot({0.5f, 0});
        strip->SetAnchoredPosition({0, 16});
    }
}

// A null creative hides the banner but keeps its objects, and builds nothing if there is no banner
// yet. Otherwise the position and the content are compared separately, so the same ad can change
// edges without being filled in again.
void NeonAdView::SetBanner(const AdCreative* creative, BannerPosition position) {
    if (!creative) {
        if (engine::GameObject* root = banner_.root.Get(); root && root->activeSelf()) root->SetActive(false);
        return;
    }
    if (!BuildBanner()) return;
    if (banner_.position != position) PlaceBanner(position);
    // The request id stands for the whole content: as long as it is unchanged, repeated calls
    // leave sprites, colours and texts alone. A creative with changed content therefore needs a
    // new id to show up.
    if (banner_.requestId != creative->requestId) {
        banner_.requestId = creative->requestId;
        banner_.frame.Get()->color = FrameTint(creative->accent);
        banner_.glow.Get()->color = WithAlpha(creative->accent, 0.55f);
        banner_.icon.Get()->sprite = engine::SpriteLibrary::Get(creative->artSprite);
        banner_.icon.Get()->color = Color::white();
        banner_.play.Get()->color = creative->accent;
        banner_.title.Get()->text = creative->title;
        banner_.tagline.Get()->text = AdTexts::Translate(creative->tagline);
    }
    if (!banner_.root.Get()->activeSelf()) banner_.root.Get()->SetActive(true);
}

// Resetting the parts also forgets the request id and position, so the next SetBanner builds a new
// strip and fills it even for the same ad.
void NeonAdView::DestroyBanner() {
    if (engine::GameObject* root = banner_.root.Get()) engine::Object::Destroy(root);
    banner_ = BannerParts{};
}

// Children are added from back to front: shade, card, countdown, close button. Later siblings draw
// over earlier ones, so changing this order would put the shade or card over the controls.
bool NeonAdView::BuildOverlay() {
    if (overlay_.root) return true;
    engine::GameObject* host = host_.Get();
    if (!host) return false;
    RectTransform* root = ViewRoot(kOverlayName, host, kOverlaySortingOrder);
    overlay_.root = root->gameObject();

    RectTransform* shade = Element("Shade", root->transform(), {}, {});
    shade->StretchToParent();
    AddImage(shade, "", kShade)->raycastTarget = true;

    // The parts are placed from the card's centre, whose lower edge is at -650. The lowest one,
    // the sponsor line at -590 and 60 high, ends at -620, 30 units inside.
    RectTransform* card = Element("Card", root->transform(), {0, -20}, {900, 1300});
    overlay_.frame = AddImage(card, "Panel", Color::white(), true);
    overlay_.glow = AddImage(Element("Glow", card->transform(), {0, 250}, {780, 780}), "Glow", Color{});
    overlay_.art = AddImage(Element("Art", card->transform(), {0, 250}, {380, 380}), "", Color::white());
    overlay_.title = AddText(Element("Title", card->transform(), {0, -110}, {840, 130}), 96,
                             engine::FontStyle::Bold, TextAnchor::MiddleCenter, Color::white());
    overlay_.title.Get()->outlineWidth = 2;
    overlay_.tagline = AddText(Element("Tagline", card->transform(), {0, -260}, {780, 170}), 48,
                               engine::FontStyle::Normal, TextAnchor::MiddleCenter, kSoftText);
    // The call to action is an image without a Button component, and it ignores raycasts; a tap on
    // it ends at the shade.
    RectTransform* cta = Element("Cta", card->transform(), {0, -470}, {560, 150});
    overlay_.cta = AddImage(cta, "Button", Color::white(), true);
    RectTransform* ctaLabel = Element("Label", cta->transform(), {}, {});
    ctaLabel->StretchToParent();
    AddText(ctaLabel, 54, engine::FontStyle::Bold, TextAnchor::MiddleCenter, kInk)->text =
        AdTexts::Translate("PLAY FREE");
    overlay_.sponsor =
        AddText(Element("Sponsor", card->transform(), {0, -590}, {820, 60}), 30, engine::FontStyle::Italic,
                TextAnchor::MiddleCenter, WithAlpha(kSoftText, 0.6f));

    RectTransform* countdown = Element(kCountdownName, root->transform(), {48, -56}, {640, 100});
    countdown->SetAnchors({0, 1}, {0, 1});
    countdown->SetPivot({0, 1});
    overlay_.countdown =
        AddText(countdown, 56, engine::FontStyle::Bold, TextAnchor::MiddleLeft, Color::white());
    overlay_.countdown.Get()->outlineWidth = 3;
    overlay_.countdown.Get()->outlineColor = kInk;

    RectTransform* close = Element(kCloseButtonName, root->transform(), {-40, -40}, {150, 150});
    close->SetAnchors({1, 1}, {1, 1});
    close->SetPivot({1, 1});
    // The round image must take raycasts, since it is the surface that receives the button's
    // clicks. The icon added on top does not, so it cannot cover that surface.
    Image* round = AddImage(close, "ButtonRound", Color{0.16f, 0.16f, 0.24f, 1});
    round->raycastTarget = true;
    auto* button = close->gameObject()->AddComponent<engine::Button>();
    button->targetGraphic = round;
    // The button may outlive this view (it belongs to the host object), so it asks through a
    // weak handle.
    std::weak_ptr<std::function<void()>> onClose = onClose_;
    button->onClick.AddListener([onClose] {
        if (auto fn = onClose.lock(); fn && *fn) (*fn)();
    });
    overlay_.close = button;
    AddImage(Element("Icon", close->transform(), {}, {84, 84}), "IconClose", Color::white());
    return true;
}

// Everything is filled in before the root is activated, so the previous ad's content does not
// show. Whether the close button reacts is not decided here but in UpdateFullScreen.
void NeonAdView::ShowFullScreen(const AdCreative& creative) {
    if (!BuildOverlay()) return;
    overlay_.frame.Get()->color = FrameTint(creative.accent);
    overlay_.glow.Get()->color = WithAlpha(creative.accent, 0.45f);
    overlay_.art.Get()->sprite = engine::SpriteLibrary::Get(creative.artSprite);
    overlay_.cta.Get()->color = creative.accent;
    overlay_.title.Get()->text = creative.title;
    overlay_.title.Get()->outlineColor = creative.accent;
    overlay_.tagline.Get()->text = AdTexts::Translate(creative.tagline);
    // The escaped bytes are the UTF-8 middle dot between the word and the network name.
    overlay_.sponsor.Get()->text = AdTexts::Format("Sponsored \xC2\xB7 {0}", creative.network);
    overlay_.countdown.Get()->text.clear();
    // Last among the host's children, so it also lies above a banner shown later.
    overlay_.root.Get()->transform()->SetAsLastSibling();
    overlay_.root.Get()->SetActive(true);
}

// May be called before the overlay exists or after it is gone, as both references are checked. The
// text is assigned only when it differs, so frequent calls with the same countdown leave the
// component untouched.
void NeonAdView::UpdateFullScreen(const std::string& countdown, bool closeEnabled) {
    if (engine::Text* text = overlay_.countdown.Get(); text && text->text != countdown)
        text->text = countdown;
    if (engine::Button* close = overlay_.close.Get()) close->interactable = closeEnabled;
}

// Only deactivates the tree; the next ShowFullScreen reuses it while the root still exists.
void NeonAdView::HideFullScreen() {
    if (engine::GameObject* root = overlay_.root.Get()) root->SetActive(false);
}

}  // namespace sdk::ads
