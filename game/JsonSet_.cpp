#include "game/JsonSet_.h"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <unordered_map>

#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/FileUtil.h"
#include "engine/GameObject.h"
#include "engine/JsonLimits.h"
#include "engine/JsonRecordFile.h"
#include "engine/PlayerPrefs.h"
#include "engine/Scene.h"
#include "engine/StaticResets.h"
#include "engine/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/TilemapRenderer.h"
#include "engine/render/TrailRenderer.h"
#include "game/LevelSelector.h"
#include "game/PrefsHandler.h"

#include "engine/physics/TilemapCollider2D.h"

using engine::Debug;
using engine::GameObject;
using engine::Vec3;
using Json = nlohmann::ordered_json;

namespace {

// A cell coordinate this far out is damage, not design; keeping it would make cell bounds and
// colliders span millions of cells.
constexpr float kMaxCellCoordinate = 100000;

const Json kNothing;  // null: every read from it gives zero

// The n-th member of an object or element of an array, in text order; nothing otherwise.
const Json& At(const Json& j, std::size_t n) {
    if ((!j.is_object() && !j.is_array()) || n >= j.size()) return kNothing;
    auto it = j.begin();
    std::advance(it, n);
    return it.value();
}

const Json& Member(const Json& j, const char* key) {
    if (!j.is_object()) return kNothing;
    auto it = j.find(key);
    return it == j.end() ? kNothing : it.value();
}

float Number(const Json& j) {
    if (!j.is_number()) return 0;
    double v = j.get<double>();
    // Out-of-range doubles would not fit a float; JSON has no NaN.
    return static_cast<float>(std::clamp(v, -static_cast<double>(FLT_MAX), static_cast<double>(FLT_MAX)));
}

// Elements 0, 1, 2 by position (arrays, or objects read member by member).
Vec3 VectorByPosition(const Json& j) {
    return {Number(At(j, 0)), Number(At(j, 1)), Number(At(j, 2))};
}

// A vector read by key: an array of three numbers or an {"x", "y", "z"} object.
Vec3 VectorByKey(const Json& owner, const char* key) {
    const Json& v = Member(owner, key);
    if (v.is_array()) return VectorByPosition(v);
    if (v.is_object()) return {Number(Member(v, "x")), Number(Member(v, "y")), Number(Member(v, "z"))};
    return {};
}

template <class Fn>
void ForEachMember(const Json& j, Fn&& fn) {
    if (!j.is_object() && !j.is_array()) return;
    for (auto it = j.begin(); it != j.end(); ++it) fn(it.value());
}

// Floats are written as the shortest decimal that reads back as the same float, so 0.3f is
// stored as 0.3 and not as its double expansion.
double JsonFloat(float f) {
    if (!std::isfinite(f)) return 0;
    char buf[32];
    auto res = std::to_chars(buf, buf + sizeof buf - 1, f);
    *res.ptr = '\0';
    return std::strtod(buf, nullptr);
}

Json JsonVector(Vec3 v) {
    return Json::array({JsonFloat(v.x), JsonFloat(v.y), JsonFloat(v.z)});
}

std::string Guid(std::mt19937_64& rng) {
    std::uint64_t hi = rng(), lo = rng();
    hi = (hi & ~0xF000ull) | 0x4000ull;                         // version 4
    lo = (lo & 0x3FFFFFFFFFFFFFFFull) | 0x8000000000000000ull;  // RFC 4122 variant
    char buf[37];
    std::snprintf(
        buf, sizeof buf, "%08llx-%04llx-%04llx-%04llx-%012llx", static_cast<unsigned long long>(hi >> 32),
        static_cast<unsigned long long>((hi >> 16) & 0xFFFF), static_cast<unsigned long long>(hi & 0xFFFF),
        static_cast<unsigned long long>(lo >> 48), static_cast<unsigned long long>(lo & 0xFFFFFFFFFFFFull));
    return buf;
}

// The empty layer made when the scene gave no layer template: the board still builds.
GameObject* PlainLayer(engine::Transform* board) {
    GameObject* go = board->gameObject()->scene()->CreateGameObject("TileMap", board);
    go->AddComponent<engine::Tilemap>();
    go->AddComponent<engine::TilemapRenderer>();
    return go;
}

}  // namespace

JsonSet_::JsonSet_()
    : savePath((std::filesystem::path(engine::Application::dataPath()) / "Json" / "save.json").string()) {}

std::function<std::string()> JsonSet_::SeededKeys(std::uint64_t seed) {
    auto rng = std::make_shared<std::mt19937_64>(seed);
    return [rng] { return Guid(*rng); };
}

std::function<std::string()> JsonSet_::RandomKeys() {
    std::random_device rd;
    return SeededKeys((static_cast<std::uint64_t>(rd()) << 32) ^ rd());
}

namespace {

// Reads record `key` of the level file. Returns "" with `record` holding it when the
// record can be built, else why not. A level that cannot be built is never played: an empty board
// with the ball on the target would "complete" at once and pay.
std::string CheckPlayableRecord(const std::string& key, const std::string& text, Json& record);

std::string ReadPlayableRecord(const std::string& key, Json& record) {
    record = Json();
    using engine::JsonRecordFile;
    JsonRecordFile::Record found = JsonRecordFile::Read("Json/save", key);
    switch (found.status) {
        case JsonRecordFile::Status::NoFile:
            return "the level file Json/save is not found";
        case JsonRecordFile::Status::NotAnObject:
            return "the level file Json/save does not parse or is not a JSON object";
        case JsonRecordFile::Status::NoMember:
            return "the level file has no record " + key;
        case JsonRecordFile::Status::Found:
            break;
    }
    return CheckPlayableRecord(key, found.text, record);
}

// The checks of a record's text, wherever it came from.
std::string CheckPlayableRecord(const std::string& key, const std::string& text, Json& record) {
    record = Json();
    std::string why;
    if (!engine::ParseJsonInOrder(text, record, why)) return "the record " + key + " cannot be read: " + why;
    if (!record.is_object() || !At(record, 0).is_object() || !At(record, 1).is_object())
        return "the record " + key + " is damaged (it needs a tile part and a placement part)";
    const Json& layers = At(At(record, 0), 0);
    if ((layers.is_object() || layers.is_array()) && layers.size() > JsonSet_::kMaxBoardLayers)
        return "the record " + key + " has " + std::to_string(layers.size()) + " layers, more than " +
               std::to_string(JsonSet_::kMaxBoardLayers);
    // The loader takes the obstacle lists by position, as member 2 of the placement part.
    for (std::size_t list = 0; list < 2; ++list) {
        const Json& entries = At(At(At(record, 1), 2), list);
        if ((entries.is_object() || entries.is_array()) && entries.size() > JsonSet_::kMaxObstacles)
            return "the record " + key + " has more than " + std::to_string(JsonSet_::kMaxObstacles) +
                   " obstacles in one list";
    }
    std::size_t tiles = 0;
    ForEachMember(layers, [&](const Json& layer) {
        if (layer.is_object() || layer.is_array()) tiles += layer.size();
    });
    if (tiles > JsonSet_::kMaxBoardTiles)
        return "the record " + key + " has " + std::to_string(tiles) + " tiles, more than the " +
               std::to_string(JsonSet_::kMaxBoardTiles) + " a board may have";
    return "";
}

}  // namespace

std::string JsonSet_::WhyNotPlayable(const std::string& recordKey) {
    Json record;
    return ReadPlayableRecord(recordKey, record);
}

std::string JsonSet_::ReadRecord(const std::string& recordKey, Json& record) {
    return ReadPlayableRecord(recordKey, record);
}

namespace {

struct PackLevel {
    std::string name, record;
};
std::optional<PackLevel> pendingPackLevel;
bool playingPackLevel = false;
std::string packLevelName;

}  // namespace

KESTRUN_STATIC_RESET(JsonSet_, [] {
    pendingPackLevel.reset();
    playingPackLevel = false;
    packLevelName.clear();
});

void JsonSet_::PlayPackLevel(std::string name, std::string recordText) {
    packLevelName = name;
    pendingPackLevel = PackLevel{std::move(name), std::move(recordText)};
}

bool JsonSet_::PlayingPackLevel() {
    return playingPackLevel;
}

std::string JsonSet_::PackLevelName() {
    return pendingPackLevel || playingPackLevel ? packLevelName : "";
}

void JsonSet_::Start() {
    playingPackLevel = false;
    bool built = false;
    if (pendingPackLevel) {
        // A level of a pack: played once, and the saved progress stays as it is.
        PackLevel pack = std::move(*pendingPackLevel);
        pendingPackLevel.reset();
        playingPackLevel = true;
        sceneName_ = pack.name;
        Json record;
        if (std::string why = CheckPlayableRecord(pack.name, pack.record, record); !why.empty()) {
            Debug::LogError("the pack level " + pack.name + " cannot be played: " + why);
        } else {
            Build(record);
            built = true;
        }
    } else {
        sceneName_ = "Level" + std::to_string(LevelSelector::SELECTED_LEVEL);
        engine::PlayerPrefs::SetInt(PrefsHandler::LAST_PLAYER_LEVEL, LevelSelector::SELECTED_LEVEL);
        engine::PlayerPrefs::Save();
        built = Load();
    }
    if (built) return;
    // Refused: nothing on the board may reach the goal, and the player goes back to choosing.
    for (const char* tag : {"Striker", "Player"})
        if (GameObject* go = GameObject::FindWithTag(tag)) go->SetActive(false);
    if (engine::Engine* e = engine::Engine::CurrentOrNull(); e && e->HasScene(kRefusedLevelScene))
        engine::SceneManager::LoadScene(kRefusedLevelScene);
}

bool JsonSet_::Load() {
    // 1. The level file: only this level's record is read and parsed (the file is checked and
    // indexed once, at the first level start).
    Json record;
    if (std::string why = ReadPlayableRecord(sceneName_, record); !why.empty()) {
        Debug::LogError(sceneName_ + " cannot be played: " + why);
        return false;
    }
    Build(record);
    return true;
}

void JsonSet_::Load(const nlohmann::ordered_json& root) {
    Build(Member(root, sceneName_.c_str()));
}

void JsonSet_::Build(const nlohmann::ordered_json& record) {
    const Json& tilePart = At(record, 0);
    const Json& placement = At(record, 1);

    // 2. Tile layers, as children of the board while it is still unmoved.
    std::unordered_map<std::string, engine::TilePtr> palette;
    for (const auto& tile : tiles__)
        if (tile) palette.emplace(tile->name, tile);  // the earlier of two same-named tiles wins
    if (!Tilemap_ && !At(tilePart, 0).empty())
        Debug::LogWarning("JsonSet_ has no layer template; plain layers are used");
    int layerIndex = 0;
    int tileCount = 0;
    ForEachMember(At(tilePart, 0), [&](const Json& layer) {
        GameObject* layerObject = Tilemap_ ? engine::Instantiate(Tilemap_, {}, {}, transform()) : nullptr;
        if (!layerObject) layerObject = PlainLayer(transform());
        auto* map = layerObject->GetComponent<engine::Tilemap>();
        if (!map) map = layerObject->AddComponent<engine::Tilemap>();
        ForEachMember(layer, [&](const Json& tileRecord) {
            engine::TilePtr tile;
            const Json& spriteName = Member(tileRecord, "SpriteName");
            if (spriteName.is_string()) {
                auto it = palette.find(spriteName.get_ref<const std::string&>());
                if (it != palette.end()) tile = it->second;
            }
            Vec3 p = VectorByKey(tileRecord, "Position");
            for (float c : {p.x, p.y, p.z}) {
                if (std::fabs(c) > kMaxCellCoordinate) {
                    Debug::LogWarning("Level " + sceneName_ + ": a tile at cell coordinate " +
                                      std::to_string(c) + " is left out");
                    return;
                }
            }
            // Truncation toward zero: 2.9 -> 2, -0.5 -> 0.
            engine::Vector3Int cell{static_cast<int>(p.x), static_cast<int>(p.y), static_cast<int>(p.z)};
            map->SetTile(cell, tile);
            if (tile) ++tileCount;
        });
        if (!layerObject->GetComponent<engine::TilemapCollider2D>())
            layerObject->AddComponent<engine::TilemapCollider2D>();
        layerObject->name = "TileMap " + std::to_string(++layerIndex);
    });

    // 3., 4. Striker and target; the trail is off so the jump to the start draws no streak.
    GameObject* striker = GameObject::FindWithTag("Striker");
    GameObject* target = GameObject::FindWithTag("Player");
    engine::TrailRenderer* trail = striker ? striker->GetComponent<engine::TrailRenderer>() : nullptr;
    if (trail) trail->SetEnabled(false);
    if (striker) {
        striker->transform()->SetPosition(VectorByKey(placement, "StrikerPosition"));
    } else {
        Debug::LogWarning("Level " + sceneName_ + ": no object tagged Striker to place");
    }
    if (target) {
        target->transform()->SetPosition(VectorByKey(placement, "TargetPosition"));
    } else {
        Debug::LogWarning("Level " + sceneName_ + ": no object tagged Player to place");
    }

    // 5. Obstacles: the first list from the right template, the second from the left one.
    const Json& obstacles = At(placement, 2);
    int obstacleCount = 0;
    auto spawn = [&](const Json& list, const engine::Prefab& prefab, const char* which) {
        if (!prefab && !list.empty() && (list.is_object() || list.is_array())) {
            Debug::LogWarning(std::string("JsonSet_ has no ") + which +
                              " obstacle template; its obstacles are left out");
            return;
        }
        ForEachMember(list, [&](const Json& entry) {
            GameObject* go = engine::Instantiate(prefab, {Number(At(entry, 0)), Number(At(entry, 1)), 0}, {});
            if (!go) return;
            go->transform()->SetEulerAngles({0, 0, Number(At(entry, 2))});
            ++obstacleCount;
        });
    };
    spawn(At(obstacles, 0), rightObstacle, "right");
    spawn(At(obstacles, 1), leftObstacle, "left");

    // 6. Camera.
    GameObject* cameraObject = GameObject::FindWithTag("MainCamera");
    auto* camera = cameraObject ? cameraObject->GetComponent<engine::Camera>() : nullptr;
    if (camera) {
        camera->orthographicSize = Number(At(placement, 3));
    } else {
        Debug::LogWarning("Level " + sceneName_ + ": no camera tagged MainCamera to size");
    }

    // 7. Board placement: the layers follow, the pieces placed above do not.
    transform()->SetLocalScale(VectorByPosition(Member(placement, "GridScale")));
    transform()->SetEulerAngles(VectorByPosition(Member(placement, "GridRotation")));
    transform()->SetPosition(VectorByPosition(Member(placement, "GridPosition")));

    // 8.
    if (trail) {
        trail->Clear();
        trail->SetEnabled(true);
    }
    Debug::LogDebug("Loaded " + sceneName_ + ": " + std::to_string(layerIndex) + " layers, " +
                    std::to_string(tileCount) + " tiles, " + std::to_string(obstacleCount) + " obstacles");
}

bool JsonSet_::Save() {
    // 1. The existing file is the root; a damaged one is kept untouched.
    Json root = Json::object();
    std::error_code ec;
    if (std::filesystem::exists(savePath, ec)) {
        std::string text;
        if (!engine::ReadFile(savePath, text)) {
            Debug::LogError("Level file " + savePath + " cannot be read; nothing saved");
            return false;
        }
        // An empty file holds nothing to lose; anything else must be a level file.
        std::string why;
        if (text.find_first_not_of(" \t\r\n") != std::string::npos &&
            !engine::ParseJsonInOrder(text, root, why))
            root = Json::value_t::discarded;
        if (root.is_discarded() || !root.is_object()) {
            Debug::LogError("Level file " + savePath + " is not a JSON object; nothing saved");
            return false;
        }
    }
    const std::string key = engine::SceneManager::GetActiveScene().name();
    auto newKey = memberKeys ? memberKeys : RandomKeys();

    // 2. Tile part.
    Json layers = Json::object();
    for (const auto& ref : allTileMaps) {
        const engine::Tilemap* map = ref.Get();
        if (!map) {
            Debug::LogWarning("Saving " + key + ": a tile map of allTileMaps no longer exists; skipped");
            continue;
        }
        Json layer = Json::object();
        // cells() walks the cell bounds x fastest, then y, then z, visiting only used cells.
        for (const auto& [cell, tile] : map->cells()) {
            if (!tile) continue;
            std::string name = tile->sprite && !tile->sprite->name.empty() ? tile->sprite->name : tile->name;
            Json tileRecord = Json::object();
            tileRecord["Position"] = Json::array({cell.x, cell.y, cell.z});
            tileRecord["SpriteName"] = name;
            layer[newKey()] = std::move(tileRecord);
        }
        layers[newKey()] = std::move(layer);
    }
    Json tilePart = Json::object();
    tilePart[newKey()] = std::move(layers);

    // 3. Placement part; the obstacle lists are written opposite to how they are loaded.
    auto positionOf = [&](const char* tag) {
        GameObject* go = GameObject::FindWithTag(tag);
        if (!go) Debug::LogWarning("Saving " + key + ": no object tagged " + tag + "; (0, 0, 0) written");
        return go ? go->transform()->position() : Vec3{};
    };
    auto obstacleList = [&](const char* tag) {
        Json list = Json::object();
        for (GameObject* go : GameObject::FindGameObjectsWithTag(tag)) {
            Vec3 p = go->transform()->position();
            list[newKey()] =
                Json::array({JsonFloat(p.x), JsonFloat(p.y), JsonFloat(go->transform()->eulerAngles().z)});
        }
        return list;
    };
    Json placement = Json::object();
    placement["StrikerPosition"] = JsonVector(positionOf("Striker"));
    placement["TargetPosition"] = JsonVector(positionOf("Player"));
    Json obstacleArr = Json::object();
    obstacleArr[newKey()] = obstacleList("Obstacle_Left");
    obstacleArr[newKey()] = obstacleList("Obstacle_Right");
    placement["ObstacleArr"] = std::move(obstacleArr);
    engine::Camera* camera = nullptr;
    if (GameObject* go = GameObject::FindWithTag("MainCamera")) camera = go->GetComponent<engine::Camera>();
    if (!camera) Debug::LogWarning("Saving " + key + ": no camera tagged MainCamera; camera size 0 written");
    placement["CameraSize"] = JsonFloat(camera ? camera->orthographicSize : 0.f);
    placement["GridPosition"] = JsonVector(transform()->position());
    placement["GridRotation"] = JsonVector(transform()->eulerAngles());
    placement["GridScale"] = JsonVector(transform()->localScale());

    Json record = Json::object();
    record[newKey()] = std::move(tilePart);
    record[newKey()] = std::move(placement);

    // 4. An existing record keeps its place; a new one goes last.
    root[key] = std::move(record);
    std::filesystem::path folder = std::filesystem::path(savePath).parent_path();
    if (!folder.empty() && !engine::EnsureDirectory(folder.string())) {
        Debug::LogError("Cannot create the folder of " + savePath + "; nothing saved");
        return false;
    }
    std::string error;
    if (!engine::WriteFileDurably(savePath, root.dump(-1, ' ', false, Json::error_handler_t::replace),
                                  &error)) {
        Debug::LogError("Writing " + savePath + " failed: " + error);
        return false;
    }
    Debug::LogDebug("Saved " + key + " into " + savePath);
    return true;
}
