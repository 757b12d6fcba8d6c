/*
 * Searches one level by playing gestures into the simulated board and narrowing the winners down
 * to three candidates at most. Gestures are laid out in whole pixels first and turned back into a
 * drag with MeasuredDrag before they reach sim_, so a rounded gesture is judged by the drag it
 * really gives. Run fills a grid, ranks its points, centres the best and measures their pixel
 * windows, then estimates two-shot wins from the losing points. Angle, strength and frame windows
 * stay zero after Run until a caller uses Measure. The JSON functions below write and read the
 * same keys.
 */
#include "tools/level-solver/ShotSearch.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <random>

namespace levelsolver {

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kMaxPixels = 16;          // release windows are measured up to this
constexpr int kCentreReach = 16;        // pixels walked each way when centring a release
constexpr float kAngleStep = 0.1f;      // degrees
constexpr float kMaxAngle = 8;          // degrees
constexpr float kStrengthStep = 0.01f;  // share of the drag's length
constexpr float kMaxStrength = 0.4f;
constexpr int kMaxFrames = 20;
constexpr int kFairPixels = 3;  // a release window a finger can hold

// Positive degrees turn x towards y: (1, 0) by 90 becomes (0, 1).
engine::Vec2 Rotate(engine::Vec2 v, float degrees) {
    float r = degrees * 3.14159265f / 180.f;
    float c = std::cos(r), s = std::sin(r);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}

engine::Vec2 Round(engine::Vec2 p) {
    return {std::round(p.x), std::round(p.y)};
}

// Press and begin stay as they are, so the lead before the drag is unchanged and a probe differs
// in its release alone. Rounding keeps the probe a gesture that can be played.
Gesture WithRelease(const Gesture& g, engine::Vec2 release) {
    Gesture out = g;
    out.release = Round(release);
    return out;
}

}  // namespace

Gesture ShotSearch::Layout(engine::Vec2 drag) const {
    return LayOut(map_, drag, options_.leadPixels, options_.screenWidth, options_.screenHeight);
}

bool ShotSearch::Fits(const Gesture& g) const {
    return OnScreen(g, options_.screenWidth, options_.screenHeight);
}

// A gesture off the screen or a negative wait is a loss without a simulation, so the windows
// measured through here also end at the screen margin. MeasuredDrag clamps each axis to ±6:
// releases that give 7 and 8 units on an axis both play as 6 there.
bool ShotSearch::Wins(const Gesture& g, int wait) {
    if (!Fits(g) || wait < 0) return false;
    SimResult r = sim_.Play(SimShot{MeasuredDrag(map_, g), wait});
    return r.goal && r.shots == 1;
}

// Tests square rings outward and stops at the first loss, so every smaller ring has won in its
// eight directions. If rings 1 and 2 win and one release of ring 3 loses, the result is 2. The
// release of g itself is not played; callers check it beforehand.
int ShotSearch::PixelWindow(const Gesture& g, int wait, int limit) {
    for (int r = 1; r <= limit; ++r)
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                if (dx == 0 && dy == 0) continue;
                if (!Wins(WithRelease(g, g.release + engine::Vec2{static_cast<float>(dx * r),
                                                                  static_cast<float>(dy * r)}),
                          wait))
                    return r - 1;
            }
    return limit;
}

Gesture ShotSearch::Centre(const Gesture& g, int wait) {
    // Counts wins in a row from the original release and stops at the first loss, so a separate
    // winning patch further out does not pull the centre over.
    auto reach = [&](engine::Vec2 dir) {
        int k = 0;
        while (k < kCentreReach && Wins(WithRelease(g, g.release + dir * static_cast<float>(k + 1)), wait))
            ++k;
        return k;
    };
    int left = reach({-1, 0}), right = reach({1, 0}), down = reach({0, -1}), up = reach({0, 1});
    // Half the difference of the two reaches leads to the middle; floor keeps the shift whole.
    // Left 2 and right 5 give 1, left 5 and right 2 give -2. Both axes are scanned from the
    // original release, so the combined point has not been played yet and the caller must check
    // it.
    engine::Vec2 shift{std::floor((right - left) * 0.5f), std::floor((up - down) * 0.5f)};
    return WithRelease(g, g.release + shift);
}

Precision ShotSearch::Measure(const Gesture& g, int wait, bool sliders) {
    Precision p;
    p.pixels = PixelWindow(g, wait, kMaxPixels);
    const engine::Vec2 span = g.release - g.begin;
    // Turned and stretched about the drag's start, on screen (the camera keeps angles).
    auto side = [&](float step, float limit, auto make) {
        // Holds the last offset that won before the first loss. Releases are rounded, so
        // neighbouring steps can play the same pixel: on a 100 pixel drag 0.1 degrees moves the
        // release by about 0.17 pixels.
        float reached = 0;
        // The slack of a hundredth of a step lets the last offset be tested even when repeated
        // float additions end slightly above the limit.
        for (float x = step; x <= limit + step * 0.01f; x += step) {
            if (!Wins(make(x), wait)) break;
            reached = x;
        }
        return reached;
    };
    p.anglePlus =
        side(kAngleStep, kMaxAngle, [&](float a) { return WithRelease(g, g.begin + Rotate(span, a)); });
    p.angleMinus =
        side(kAngleStep, kMaxAngle, [&](float a) { return WithRelease(g, g.begin + Rotate(span, -a)); });
    p.strengthPlus =
        side(kStrengthStep, kMaxStrength, [&](float s) { return WithRelease(g, g.begin + span * (1 + s)); });
    p.strengthMinus =
        side(kStrengthStep, kMaxStrength, [&](float s) { return WithRelease(g, g.begin + span * (1 - s)); });
    // Without sliders both frame windows stay 0, which then means not measured. The earlier side
    // cannot pass frame 0, so a wait of 3 gives framesMinus 3 at most.
    if (sliders) {
        while (p.framesPlus < kMaxFrames && Wins(g, wait + p.framesPlus + 1)) ++p.framesPlus;
        while (p.framesMinus < kMaxFrames && wait - p.framesMinus - 1 >= 0 &&
               Wins(g, wait - p.framesMinus - 1))
            ++p.framesMinus;
    }
    return p;
}

SearchResult ShotSearch::Run() {
    auto start = Clock::now();
    // The simulator's counters run on between searches, so the totals are reported as differences
    // from here, the warm-up shot included.
    const long shots0 = sim_.shotsPlayed(), frames0 = sim_.framesSimulated();
    SearchResult result;
    result.level = sim_.level();
    sim_.Play(SimShot{{0, 0}, 0});  // learns the board's pieces
    result.obstacles = sim_.obstacles();
    result.pads = sim_.pads();
    const bool sliders = result.obstacles > 0;
    // With no sliders the release moment is not varied: the first wait is used, or 0 if none is
    // given.
    result.waits =
        sliders ? options_.waits : std::vector<int>{options_.waits.empty() ? 0 : options_.waits[0]};
    result.gridStep = options_.gridStep;

    // 1. The grid.
    const float step = options_.gridStep;
    // A step of 0.25 gives 48 intervals and 49 points per axis, both ends included. lround keeps a
    // quotient just below a whole number from losing the last row.
    const int n = static_cast<int>(std::lround(2 * kDragLimit / step)) + 1;
    // The level is mixed into the seed, so levels draw differently while a repeated search draws
    // the same. The second shots further down continue this same sequence.
    std::mt19937 rng(options_.seed * 7919u + static_cast<std::uint32_t>(result.level));
    struct Point {
        Gesture g;
        int wait;
        bool won;
        float closest;
    };
    // Keyed by grid indices for the neighbour lookup. Cells whose gesture leaves the screen have
    // no entry, and iteration runs by ix, then iy, which fixes the order of ties and of the
    // two-shot sample.
    std::map<std::pair<int, int>, Point> grid;
    float closest = 1e9f;
    for (int iy = 0; iy < n; ++iy)
        for (int ix = 0; ix < n; ++ix) {
            engine::Vec2 d{-kDragLimit + ix * step, -kDragLimit + iy * step};
            // Drawn before the Fits check, so a cell's wait does not depend on how many earlier
            // cells were off the screen.
            int wait = result.waits[rng() % result.waits.size()];
            Gesture g = Layout(d);
            if (!Fits(g)) continue;
            SimResult r = sim_.Play(SimShot{MeasuredDrag(map_, g), wait});
            bool won = r.goal && r.shots == 1;
            grid[{ix, iy}] = {g, wait, won, r.closest};
            ++result.searched;
            result.wins += won;
            closest = std::min(closest, r.closest);
        }
    // A board with sliders whose grid found nothing is searched at every release moment.
    std::vector<Point> extra;
    if (result.wins == 0 && sliders) {
        // The cell's own wait has already been played and is skipped. The replays add to searched
        // as well as wins, so the one-shot share still divides by all shots played: with four
        // waits, each cell counts four times.
        for (const auto& [k, p] : grid)
            for (int wait : result.waits) {
                if (wait == p.wait) continue;
                SimResult r = sim_.Play(SimShot{MeasuredDrag(map_, p.g), wait});
                bool won = r.goal && r.shots == 1;
                ++result.searched;
                result.wins += won;
                closest = std::min(closest, r.closest);
                if (won) extra.push_back({p.g, wait, true, 0});
            }
    }
    // Stays at the large starting value when no grid gesture fitted on the screen.
    result.closest = result.wins > 0 ? 0 : closest;

    // 2. Candidates.
    struct Ranked {
        Candidate c;
        float score;
    };
    std::vector<Ranked> ranked;
    for (const auto& [k, p] : grid) {
        // When the wins came from the extra release moments, no grid point is marked won, so this
        // skips them all and the candidates come from extra.
        if (result.wins > 0 && !p.won) continue;
        Candidate c;
        c.gesture = p.g;
        c.wait = p.wait;
        if (result.wins > 0) {
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    if (dx == 0 && dy == 0) continue;
                    // Cells beyond the grid or off the screen count as not winning, so a corner
                    // has 3 neighbours at most. On a board with sliders a neighbour may have won
                    // with a different wait.
                    auto it = grid.find({k.first + dx, k.second + dy});
                    if (it != grid.end() && it->second.won) ++c.neighbours;
                }
            ranked.push_back({c, static_cast<float>(c.neighbours)});
        } else {
            // Negated so that the descending sort puts the nearest miss first: misses of 0.5 and 2
            // score -0.5 and -2.
            ranked.push_back({c, -p.closest});
        }
    }
    for (const Point& p : extra) {
        Candidate c;
        c.gesture = p.g;
        c.wait = p.wait;
        ranked.push_back({c, 0});
    }
    // A stable sort keeps equal scores in grid order, so the same search probes the same
    // candidates.
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const Ranked& a, const Ranked& b) { return a.score > b.score; });

    std::vector<Candidate> found;
    if (result.wins > 0) {
        // Further winners are probed while none of them gives a fair window.
        int best = -1;
        for (int i = 0; i < static_cast<int>(ranked.size()); ++i) {
            // With probeCandidates at 4, the first four are probed in any case, and up to sixteen
            // while the best window is under kFairPixels.
            if (i >= options_.probeCandidates && (best >= kFairPixels || i >= 4 * options_.probeCandidates))
                break;
            Candidate c = ranked[i].c;
            c.gesture = Centre(c.gesture, c.wait);
            // Centring shifts x and y together and can land outside a slanted or bent winning
            // area; the original winning release is then kept.
            if (!Wins(c.gesture, c.wait)) c.gesture = ranked[i].c.gesture;
            c.precision.pixels = PixelWindow(c.gesture, c.wait, kMaxPixels);
            best = std::max(best, c.precision.pixels);
            found.push_back(c);
        }
    } else {
        // Around the nearest misses: releases every two pixels within eight, each release moment.
        for (int i = 0; i < 2 * options_.probeCandidates && i < static_cast<int>(ranked.size()); ++i) {
            const Candidate& c = ranked[i].c;
            // Waits four frames earlier and later are tried too; a wait of 0 has no earlier one. A
            // miss costs up to 81 releases for each wait, 243 shots with three waits.
            std::vector<int> waits = {c.wait};
            if (sliders)
                for (int w : {c.wait - 4, c.wait + 4})
                    if (w >= 0) waits.push_back(w);
            for (int w : waits)
                for (int dy = -8; dy <= 8; dy += 2)
                    for (int dx = -8; dx <= 8; dx += 2) {
                        Gesture g = WithRelease(
                            c.gesture,
                            c.gesture.release + engine::Vec2{static_cast<float>(dx), static_cast<float>(dy)});
                        if (!Wins(g, w)) continue;
                        // These wins are not added to result.wins or searched, so the one-shot
                        // share can be 0 although there are candidates.
                        Candidate k;
                        k.gesture = g;
                        k.wait = w;
                        found.push_back(k);
                    }
            // Checked after a whole neighbourhood, so found can hold more than three; the sort by
            // window below decides which stay.
            if (found.size() >= 3) break;
        }
        for (auto& c : found) {
            Gesture centred = Centre(c.gesture, c.wait);
            if (Wins(centred, c.wait)) c.gesture = centred;
            c.precision.pixels = PixelWindow(c.gesture, c.wait, kMaxPixels);
        }
    }
    std::stable_sort(found.begin(), found.end(), [](const Candidate& a, const Candidate& b) {
        if (a.precision.pixels != b.precision.pixels) return a.precision.pixels > b.precision.pixels;
        return a.neighbours > b.neighbours;
    });
    if (found.size() > 3) found.resize(3);
    // Measured last, because centring may have moved the release.
    for (auto& c : found) c.drag = MeasuredDrag(map_, c.gesture);
    result.candidates = found;

    // 4. Two shots.
    if (options_.twoShotFirsts > 0 && options_.twoShotSeconds > 0) {
        // The pointers stay valid because grid is not changed after this.
        std::vector<const Point*> pool;
        for (const auto& [k, p] : grid)
            if (!p.won) pool.push_back(&p);
        const double p1 = result.OneShotShare();
        if (!pool.empty()) {
            std::size_t want = std::min<std::size_t>(options_.twoShotFirsts, pool.size());
            std::uniform_real_distribution<float> u(-kDragLimit, kDragLimit);
            for (std::size_t i = 0; i < want; ++i) {
                // Spreads the picks over the pool: 12 out of 100 takes indices 0, 8, 16, 25 and so
                // on up to 91.
                const Point& first = *pool[(i * pool.size()) / want];
                bool any = false;
                for (int s = 0; s < options_.twoShotSeconds;) {
                    Gesture g = Layout({u(rng), u(rng)});
                    // A draw that leaves the screen is replaced and does not use up one of the
                    // second shots.
                    if (!Fits(g)) continue;
                    ++s;
                    SimResult r = sim_.Play(std::vector<SimShot>{{MeasuredDrag(map_, first.g), first.wait},
                                                                 {MeasuredDrag(map_, g), 0}});
                    if (r.goal && r.shots == 1) break;  // the first won after all: counted with the grid
                    any = true;
                    ++result.twoShotSeconds;
                    if (r.goal) ++result.twoShotWins;
                }
                // A first shot counts once at least one second shot was scored after it.
                if (any) ++result.twoShotFirsts;
            }
            double p2 = result.twoShotSeconds > 0
                            ? static_cast<double>(result.twoShotWins) / result.twoShotSeconds
                            : 0;
            // Share won at once, plus the remaining share times the second shots' success rate:
            // 0.1 and 0.05 give 0.1 + 0.9 * 0.05 = 0.145.
            result.twoShotShare = p1 + (1 - p1) * p2;
        } else {
            // No losing point to start from: the share is 1 if all grid shots won, or 0 if none
            // fitted on the screen.
            result.twoShotShare = p1;
        }
    }

    result.shotsPlayed = sim_.shotsPlayed() - shots0;
    result.framesSimulated = sim_.framesSimulated() - frames0;
    result.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return result;
}

nlohmann::json Precision::ToJson() const {
    // Pairs are stored minus first, then plus; FromJson relies on that order.
    return {{"pixels", pixels},
            {"angle", {angleMinus, anglePlus}},
            {"strength", {strengthMinus, strengthPlus}},
            {"frames", {framesMinus, framesPlus}}};
}

Precision Precision::FromJson(const nlohmann::json& j) {
    Precision p;
    if (!j.is_object()) return p;
    p.pixels = j.value("pixels", 0);
    auto pair = [&](const char* key, auto& a, auto& b) {
        // A missing key or an array of another length leaves the zero defaults. The contains check
        // must come first, since indexing a const json object needs an existing key.
        if (j.contains(key) && j[key].is_array() && j[key].size() == 2) {
            a = j[key][0].get<std::decay_t<decltype(a)>>();
            b = j[key][1].get<std::decay_t<decltype(b)>>();
        }
    };
    pair("angle", p.angleMinus, p.anglePlus);
    pair("strength", p.strengthMinus, p.strengthPlus);
    pair("frames", p.framesMinus, p.framesPlus);
    return p;
}

namespace {
nlohmann::json Point(engine::Vec2 p) {
    return nlohmann::json::array({p.x, p.y});
}
engine::Vec2 ReadPoint(const nlohmann::json& j) {
    // Anything but a two-element array reads as (0, 0); elements that are not numbers make get
    // throw.
    if (!j.is_array() || j.size() != 2) return {};
    return {j[0].get<float>(), j[1].get<float>()};
}
}  // namespace

nlohmann::json SearchResult::ToJson() const {
    nlohmann::json j;
    j["level"] = level;
    j["obstacles"] = obstacles;
    j["pads"] = pads;
    j["waits"] = waits;
    j["gridStep"] = gridStep;
    j["searched"] = searched;
    j["wins"] = wins;
    j["closest"] = closest;
    // Set explicitly so that a search without candidates writes an empty array, not null.
    j["candidates"] = nlohmann::json::array();
    for (const auto& c : candidates)
        j["candidates"].push_back({{"drag", Point(c.drag)},
                                   {"wait", c.wait},
                                   {"press", Point(c.gesture.press)},
                                   {"begin", Point(c.gesture.begin)},
                                   {"release", Point(c.gesture.release)},
                                   {"neighbours", c.neighbours},
                                   {"precision", c.precision.ToJson()}});
    j["twoShotFirsts"] = twoShotFirsts;
    j["twoShotSeconds"] = twoShotSeconds;
    j["twoShotWins"] = twoShotWins;
    j["twoShotShare"] = twoShotShare;
    j["seconds"] = seconds;
    j["shotsPlayed"] = shotsPlayed;
    j["framesSimulated"] = framesSimulated;
    return j;
}

SearchResult SearchResult::FromJson(const nlohmann::json& j) {
    SearchResult r;
    // Missing keys take the default, whose type also selects the type read, hence 0L for the long
    // counters. A value of the wrong type, or a j that is not an object, throws.
    r.level = j.value("level", 0);
    r.obstacles = j.value("obstacles", 0);
    r.pads = j.value("pads", 0);
    r.waits = j.value("waits", std::vector<int>{});
    r.gridStep = j.value("gridStep", 0.f);
    r.searched = j.value("searched", 0);
    r.wins = j.value("wins", 0);
    r.closest = j.value("closest", 0.f);
    if (j.contains("candidates") && j["candidates"].is_array())
        for (const auto& c : j["candidates"]) {
            Candidate k;
            // The null default passes through ReadPoint as (0, 0), and below through
            // Precision::FromJson as all zeros, so incomplete candidates still load.
            k.drag = ReadPoint(c.value("drag", nlohmann::json()));
            k.wait = c.value("wait", 0);
            k.gesture = {ReadPoint(c.value("press", nlohmann::json())),
                         ReadPoint(c.value("begin", nlohmann::json())),
                         ReadPoint(c.value("release", nlohmann::json()))};
            k.neighbours = c.value("neighbours", 0);
            k.precision = Precision::FromJson(c.value("precision", nlohmann::json()));
            r.candidates.push_back(k);
        }
    r.twoShotFirsts = j.value("twoShotFirsts", 0);
    r.twoShotSeconds = j.value("twoShotSeconds", 0);
    r.twoShotWins = j.value("twoShotWins", 0);
    r.twoShotShare = j.value("twoShotShare", 0.0);
    r.seconds = j.value("seconds", 0.0);
    r.shotsPlayed = j.value("shotsPlayed", 0L);
    r.framesSimulated = j.value("framesSimulated", 0L);
    return r;
}

}  // namespace levelsolver
