#include "tools/level-solver/ShotSearch.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <map>
#include <random>

#include "engine/GameObject.h"

namespace levelsolver {

namespace {

using Clock = std::chrono::steady_clock;
using Outcome = ShotSearch::Outcome;

// A forked copy that ran out of time reports this.
constexpr float kTimedOut = -1;

bool Won(const Outcome& o) { return o.goal > 0.5f && o.stars > 2.5f; }

// Reads everything a child writes until it closes its end (or the time is up).
bool ReadAll(int fd, std::vector<Outcome>& out, double timeoutSeconds) {
    std::vector<char> bytes;
    auto deadline = Clock::now() + std::chrono::duration<double>(timeoutSeconds);
    char buf[65536];
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return false;
        pollfd p{fd, POLLIN, 0};
        int n = poll(&p, 1, static_cast<int>(std::min<long long>(left, 1000000)));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        ssize_t got = read(fd, buf, sizeof buf);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        bytes.insert(bytes.end(), buf, buf + got);
    }
    out.resize(bytes.size() / sizeof(Outcome));
    if (!out.empty()) std::memcpy(out.data(), bytes.data(), out.size() * sizeof(Outcome));
    return true;
}

void WriteAll(int fd, const std::vector<Outcome>& outcomes) {
    const char* p = reinterpret_cast<const char*>(outcomes.data());
    std::size_t left = outcomes.size() * sizeof(Outcome);
    while (left > 0) {
        ssize_t n = write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        p += n;
        left -= static_cast<std::size_t>(n);
    }
}

// Runs body in a forked copy; its outcomes come back through a pipe. Nothing of the copy's
// state comes back: it leaves with _exit, running no destructors (the engine's threads were not
// copied, so shutting it down could wait for them forever).
std::vector<Outcome> Fork(const std::function<std::vector<Outcome>()>& body, double timeoutSeconds,
                          bool& timedOut) {
    timedOut = false;
    int fd[2];
    if (pipe(fd) != 0) return {};
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid < 0) {
        close(fd[0]);
        close(fd[1]);
        return {};
    }
    if (pid == 0) {
        close(fd[0]);
        WriteAll(fd[1], body());
        close(fd[1]);
        _exit(0);
    }
    close(fd[1]);
    std::vector<Outcome> out;
    bool complete = ReadAll(fd[0], out, timeoutSeconds);
    close(fd[0]);
    if (!complete) {
        kill(pid, SIGKILL);
        timedOut = true;
        out.clear();
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return out;
}

struct GridPoint {
    int ix = 0, iy = 0;
    engine::Vec2 drag;
};

}  // namespace

std::vector<engine::Vec2> ShotSearch::GridDrags() const {
    std::vector<engine::Vec2> drags;
    int n = static_cast<int>(std::lround(2 * LevelRun::kDragLimit / options_.gridStep)) + 1;
    for (int iy = 0; iy < n; ++iy)
        for (int ix = 0; ix < n; ++ix) {
            engine::Vec2 d{-LevelRun::kDragLimit + ix * options_.gridStep, -LevelRun::kDragLimit + iy * options_.gridStep};
            if (run_.Fits(d)) drags.push_back(d);
        }
    return drags;
}

ShotSearch::Outcome ShotSearch::PlayOne(const Shot& shot) {
    bool timedOut = false;
    auto out = Fork(
        [&] {
            ShotResult r = run_.Play(shot, !hasObstacles_);
            return std::vector<Outcome>{{r.goal ? 1.f : 0.f, static_cast<float>(r.stars), r.closest, r.rest.x,
                                         r.rest.y, 0, 0}};
        },
        options_.shotTimeoutSeconds, timedOut);
    if (timedOut || out.empty()) {
        Outcome o;
        o.goal = kTimedOut;
        o.closest = 1e9f;
        return o;
    }
    return out.front();
}

std::vector<ShotSearch::Outcome> ShotSearch::Batch(int wait, const std::vector<Shot>& shots) {
    bool timedOut = false;
    // The batch runs in a copy that steps to the release moment; the worker stays at the start.
    return Fork(
        [&] {
            run_.Step(wait);
            std::vector<Outcome> out;
            out.reserve(shots.size());
            for (const Shot& s : shots) out.push_back(PlayOne(s));
            return out;
        },
        1e9, timedOut);
}

SearchResult ShotSearch::Run() {
    auto start = Clock::now();
    SearchResult result;
    result.level = run_.level();
    result.obstacles = static_cast<int>(engine::GameObject::FindGameObjectsWithTag("Obstacle_Left").size() +
                                        engine::GameObject::FindGameObjectsWithTag("Obstacle_Right").size());
    hasObstacles_ = result.obstacles > 0;
    result.waits = hasObstacles_ ? options_.waits : std::vector<int>{options_.waits.empty() ? 0 : options_.waits[0]};
    result.gridStep = options_.gridStep;

    // 1. The grid, at every release moment.
    const float step = options_.gridStep;
    std::vector<engine::Vec2> drags = GridDrags();
    auto key = [&](engine::Vec2 d) {
        return std::make_pair(static_cast<int>(std::lround((d.x + LevelRun::kDragLimit) / step)),
                              static_cast<int>(std::lround((d.y + LevelRun::kDragLimit) / step)));
    };
    std::vector<std::map<std::pair<int, int>, Outcome>> grid(result.waits.size());
    float closest = 1e9f;
    for (std::size_t w = 0; w < result.waits.size(); ++w) {
        std::vector<Shot> shots;
        for (auto d : drags) shots.push_back({d, 0});
        auto out = Batch(result.waits[w], shots);
        for (std::size_t i = 0; i < out.size() && i < drags.size(); ++i) {
            grid[w][key(drags[i])] = out[i];
            ++result.searched;
            if (out[i].goal == kTimedOut) ++timeouts_;
            if (Won(out[i])) ++result.wins;
            closest = std::min(closest, out[i].closest);
        }
        played_ += static_cast<int>(out.size());
    }
    result.closest = result.wins > 0 ? 0 : closest;

    // 2. Candidates: winners with the most winning neighbours; without winners, the nearest misses.
    struct Ranked {
        Candidate c;
        float score;
    };
    std::vector<Ranked> ranked;
    for (std::size_t w = 0; w < grid.size(); ++w) {
        for (const auto& [k, o] : grid[w]) {
            engine::Vec2 d{-LevelRun::kDragLimit + k.first * step, -LevelRun::kDragLimit + k.second * step};
            if (result.wins > 0) {
                if (!Won(o)) continue;
                int n = 0;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        if (dx == 0 && dy == 0) continue;
                        auto it = grid[w].find({k.first + dx, k.second + dy});
                        if (it != grid[w].end() && Won(it->second)) ++n;
                    }
                // Winning at the neighbouring release moments too counts for timing slack.
                int t = 0;
                for (int dw : {-1, 1}) {
                    int ow = static_cast<int>(w) + dw;
                    if (ow < 0 || ow >= static_cast<int>(grid.size())) continue;
                    auto it = grid[ow].find(k);
                    if (it != grid[ow].end() && Won(it->second)) ++t;
                }
                ranked.push_back({{d, result.waits[w], 0, n}, n + 0.5f * t});
            } else {
                ranked.push_back({{d, result.waits[w], 0, 0}, -o.closest});
            }
        }
    }
    std::stable_sort(ranked.begin(), ranked.end(), [](const Ranked& a, const Ranked& b) { return a.score > b.score; });

    // 3. Probes around the best: a finer grid (and, with sliders, a few frames earlier and later).
    std::vector<Candidate> found;
    const int probeCount = result.wins > 0 ? options_.probeCandidates : 2 * options_.probeCandidates;
    const int half = result.wins > 0 ? 2 : 4;  // 5 x 5 around a winner, 9 x 9 around a miss
    const float fine = step / (result.wins > 0 ? 4.f : 5.f);
    for (int i = 0; i < probeCount && i < static_cast<int>(ranked.size()); ++i) {
        const Candidate& c = ranked[i].c;
        std::vector<int> waits = {c.wait};
        if (hasObstacles_) {
            if (c.wait >= 3) waits.push_back(c.wait - 3);
            waits.push_back(c.wait + 3);
        }
        std::vector<std::pair<Shot, int>> probes;  // shot, wait
        struct Probe {
            engine::Vec2 drag;
            int wait;
            bool won;
        };
        std::vector<Probe> done;
        for (int w : waits) {
            std::vector<Shot> shots;
            std::vector<engine::Vec2> ds;
            for (int dy = -half; dy <= half; ++dy)
                for (int dx = -half; dx <= half; ++dx) {
                    engine::Vec2 d{std::clamp(c.drag.x + dx * fine, -LevelRun::kDragLimit, LevelRun::kDragLimit),
                                   std::clamp(c.drag.y + dy * fine, -LevelRun::kDragLimit, LevelRun::kDragLimit)};
                    if (!run_.Fits(d)) continue;
                    shots.push_back({d, 0});
                    ds.push_back(d);
                }
            auto out = Batch(w, shots);
            played_ += static_cast<int>(out.size());
            for (std::size_t j = 0; j < out.size() && j < ds.size(); ++j) done.push_back({ds[j], w, Won(out[j])});
        }
        if (done.empty()) continue;
        if (result.wins > 0) {
            int won = 0;
            for (const auto& p : done) won += p.won;
            Candidate k = c;
            k.robustness = static_cast<float>(won) / static_cast<float>(done.size());
            found.push_back(k);
        } else {
            // Every probe that won is a candidate; its robustness is the share of its fine neighbours
            // (same release moment) that won.
            for (const auto& p : done) {
                if (!p.won || p.wait != c.wait) continue;
                int won = 0, all = 0;
                for (const auto& q : done) {
                    if (q.wait != p.wait) continue;
                    if (std::fabs(q.drag.x - p.drag.x) > fine * 1.01f || std::fabs(q.drag.y - p.drag.y) > fine * 1.01f)
                        continue;
                    ++all;
                    won += q.won;
                }
                found.push_back({p.drag, p.wait, all > 0 ? static_cast<float>(won) / all : 0, 0});
            }
        }
    }
    std::stable_sort(found.begin(), found.end(), [](const Candidate& a, const Candidate& b) {
        if (a.robustness != b.robustness) return a.robustness > b.robustness;
        return a.neighbours > b.neighbours;
    });
    if (found.size() > 8) found.resize(8);
    result.candidates = found;

    // 4. Two shots: failing first shots sampled evenly from the grid at the first release moment;
    // from where each stops, random second shots (played at once).
    if (options_.twoShotFirsts > 0 && options_.twoShotSeconds > 0 && !drags.empty()) {
        std::vector<engine::Vec2> firsts;
        std::vector<engine::Vec2> pool;
        for (auto d : drags) {
            auto it = grid[0].find(key(d));
            if (it != grid[0].end() && !Won(it->second)) pool.push_back(d);
        }
        const double p1 = result.OneShotShare();
        if (!pool.empty()) {
            std::size_t want = std::min<std::size_t>(options_.twoShotFirsts, pool.size());
            for (std::size_t i = 0; i < want; ++i) firsts.push_back(pool[(i * pool.size()) / want]);
            std::mt19937 rng(options_.seed * 7919u + static_cast<std::uint32_t>(result.level));
            std::uniform_real_distribution<float> u(-LevelRun::kDragLimit, LevelRun::kDragLimit);
            std::vector<std::vector<engine::Vec2>> seconds(firsts.size());
            for (auto& list : seconds) {
                while (static_cast<int>(list.size()) < options_.twoShotSeconds) {
                    engine::Vec2 d{u(rng), u(rng)};
                    if (run_.Fits(d)) list.push_back(d);
                }
            }
            bool timedOut = false;
            int firstWait = result.waits.front();
            auto out = Fork(
                [&] {
                    run_.Step(firstWait);
                    std::vector<Outcome> all;
                    for (std::size_t i = 0; i < firsts.size(); ++i) {
                        bool t = false;
                        auto one = Fork(
                            [&] {
                                ShotResult r = run_.Play({firsts[i], 0}, !hasObstacles_);
                                Outcome o;
                                if (r.goal) return std::vector<Outcome>{o};  // counted with the first shots
                                for (auto d : seconds[i]) {
                                    Outcome s = PlayOne({d, 0});
                                    o.extraB += 1;
                                    if (s.goal > 0.5f) o.extraA += 1;
                                }
                                return std::vector<Outcome>{o};
                            },
                            options_.shotTimeoutSeconds * (options_.twoShotSeconds + 1), t);
                        if (!one.empty()) all.push_back(one.front());
                    }
                    return all;
                },
                1e9, timedOut);
            for (const auto& o : out) {
                result.twoShotWins += static_cast<int>(o.extraA);
                result.twoShotSeconds += static_cast<int>(o.extraB);
                if (o.extraB > 0) ++result.twoShotFirsts;
            }
            played_ += static_cast<int>(firsts.size()) + result.twoShotSeconds;
            double p2 = result.twoShotSeconds > 0 ? static_cast<double>(result.twoShotWins) / result.twoShotSeconds : 0;
            result.twoShotShare = p1 + (1 - p1) * p2;
        } else {
            result.twoShotShare = p1;
        }
    }

    result.timeouts = timeouts_;
    result.shotsPlayed = played_;
    result.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return result;
}

nlohmann::json SearchResult::ToJson() const {
    nlohmann::json j;
    j["level"] = level;
    j["obstacles"] = obstacles;
    j["waits"] = waits;
    j["gridStep"] = gridStep;
    j["searched"] = searched;
    j["wins"] = wins;
    j["closest"] = closest;
    j["candidates"] = nlohmann::json::array();
    for (const auto& c : candidates)
        j["candidates"].push_back(
            {{"drag", {c.drag.x, c.drag.y}}, {"wait", c.wait}, {"robustness", c.robustness}, {"neighbours", c.neighbours}});
    j["twoShotFirsts"] = twoShotFirsts;
    j["twoShotSeconds"] = twoShotSeconds;
    j["twoShotWins"] = twoShotWins;
    j["twoShotShare"] = twoShotShare;
    j["seconds"] = seconds;
    j["timeouts"] = timeouts;
    j["shotsPlayed"] = shotsPlayed;
    return j;
}

SearchResult SearchResult::FromJson(const nlohmann::json& j) {
    SearchResult r;
    r.level = j.value("level", 0);
    r.obstacles = j.value("obstacles", 0);
    r.waits = j.value("waits", std::vector<int>{});
    r.gridStep = j.value("gridStep", 0.f);
    r.searched = j.value("searched", 0);
    r.wins = j.value("wins", 0);
    r.closest = j.value("closest", 0.f);
    if (j.contains("candidates") && j["candidates"].is_array()) {
        for (const auto& c : j["candidates"]) {
            Candidate k;
            if (c.contains("drag") && c["drag"].is_array() && c["drag"].size() == 2)
                k.drag = {c["drag"][0].get<float>(), c["drag"][1].get<float>()};
            k.wait = c.value("wait", 0);
            k.robustness = c.value("robustness", 0.f);
            k.neighbours = c.value("neighbours", 0);
            r.candidates.push_back(k);
        }
    }
    r.twoShotFirsts = j.value("twoShotFirsts", 0);
    r.twoShotSeconds = j.value("twoShotSeconds", 0);
    r.twoShotWins = j.value("twoShotWins", 0);
    r.twoShotShare = j.value("twoShotShare", 0.0);
    r.seconds = j.value("seconds", 0.0);
    r.timeouts = j.value("timeouts", 0);
    r.shotsPlayed = j.value("shotsPlayed", 0);
    return r;
}

}  // namespace levelsolver
