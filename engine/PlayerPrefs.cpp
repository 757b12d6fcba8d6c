/*
 * Keeps int, float and string preferences in memory and stores them as one JSON object. Open loads
 * the file into values_, the setters change that map and raise dirty_ on a real change, and Save
 * writes the whole map back. Nothing reaches the disk until Save is called, and both Open and
 * Close discard unsaved changes with a warning. The static PlayerPrefs functions forward to a
 * single shared Store.
 */
#include "engine/PlayerPrefs.h"

#include <sys/stat.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <limits>
#include <nlohmann/json.hpp>
#include <system_error>

#include "engine/Debug.h"
#include "engine/FileUtil.h"
#include "engine/JsonLimits.h"

namespace engine {

namespace {

using Json = nlohmann::json;

// The double whose shortest text is the shortest text of `value`, when reading that text back lands
// on the same float; otherwise the float's exact double. Either way the file reloads the same bits.
double FloatForJson(float value) {
    char text[32];
    // For 0.1f the text is "0.1", which reads back as the double 0.1 and narrows to the same
    // float. The file then shows 0.1 instead of 0.10000000149011612.
    const auto written = std::to_chars(text, text + sizeof text, value);
    double shortest = 0;
    const auto read = std::from_chars(text, written.ptr, shortest);
    // The sign is compared separately because 0.0 == -0.0 is true.
    if (written.ec == std::errc() && read.ec == std::errc() && static_cast<float>(shortest) == value &&
        std::signbit(shortest) == std::signbit(value)) {
        return shortest;
    }
    return static_cast<double>(value);
}

std::string Quoted(const std::string& key) {
    return "\"" + key + "\"";
}

}  // namespace

void PlayerPrefs::Store::Open(const std::string& filePath) {
    if (dirty_) Debug::LogWarning("PlayerPrefs: opening " + filePath + " drops unsaved changes");
    // All state is reset before the path is checked, so even an Open with an empty path cannot
    // leave values from the previous file behind.
    values_.clear();
    dirty_ = false;
    failedSaves_ = 0;
    lastSaveError_.clear();
    path_ = filePath;
    if (path_.empty()) {
        Debug::LogError("PlayerPrefs: Open needs a file path; keeping preferences in memory only");
        return;
    }
    RemoveStaleTemporaries(path_);
    Load();
}

void PlayerPrefs::Store::Close() {
    if (dirty_) Debug::LogWarning("PlayerPrefs: closing with unsaved changes; they are lost");
    values_.clear();
    dirty_ = false;
    failedSaves_ = 0;
    lastSaveError_.clear();
    // With no path, later setters still work in memory, but Save returns false until the next
    // Open.
    path_.clear();
}

// Fills values_ directly instead of through Set, so dirty_ stays false and a freshly loaded store
// has nothing to save. Entries skipped here are absent from values_, so the next save that writes
// leaves them out of the file.
void PlayerPrefs::Store::Load() {
    std::string text, why;
    struct stat st {};
    if (::stat(path_.c_str(), &st) != 0) {
        std::error_code ec;
        // stat follows links and fails on a dangling one, while symlink_status looks at the link
        // itself. This tells a broken link from a file that was never created.
        if (std::filesystem::is_symlink(std::filesystem::symlink_status(path_, ec)))
            Debug::LogError("PlayerPrefs: " + path_ + " is a link to nothing; starting with no preferences");
        return;  // a missing file is the first run
    }
    if (!S_ISREG(st.st_mode)) {
        // A FIFO, a device or a folder in its place: never read, never replaced (Save refuses too).
        Debug::LogError("PlayerPrefs: " + path_ +
                        " is not a regular file; starting with no preferences and saving nothing over it");
        return;
    }
    if (!ReadFile(path_, text, kMaxFileBytes, &why)) {
        // Only a file over the size limit is moved aside. Another read error, such as denied
        // permission, says nothing about the content, so the file stays where it is.
        if (static_cast<std::uintmax_t>(st.st_size) > kMaxFileBytes) {
            MoveCorruptFileAside(why);
        } else {
            Debug::LogError("PlayerPrefs: cannot read " + path_ + " (" + why +
                            "); starting with no preferences");
        }
        return;
    }

    Json doc;
    if (!ParseJsonBounded(text, doc, why)) {
        MoveCorruptFileAside(why);
        return;
    }
    if (!doc.is_object()) {
        MoveCorruptFileAside(std::string("the root is a JSON ") + doc.type_name() + ", not an object");
        return;
    }

    for (const auto& [key, value] : doc.items()) {
        // In the cases below, continue moves on to the next member, while break leaves the switch
        // and reaches the warning at the end of the loop. Booleans, null, arrays and objects take
        // the default case.
        switch (value.type()) {
            case Json::value_t::string:
                values_.emplace(key, value.get<std::string>());
                continue;
            case Json::value_t::number_integer: {
                const auto n = value.get<std::int64_t>();
                // The parser gives this type to negative integers; non-negative ones arrive as
                // number_unsigned, so both cases are needed to cover the range of int.
                if (n >= std::numeric_limits<int>::min() && n <= std::numeric_limits<int>::max()) {
                    values_.emplace(key, static_cast<int>(n));
                    continue;
                }
                break;
            }
            case Json::value_t::number_unsigned: {
                const auto n = value.get<std::uint64_t>();
                // 2147483647 is accepted; 3000000000 does not fit an int and is skipped rather
                // than wrapped.
                if (n <= static_cast<std::uint64_t>(std::numeric_limits<int>::max())) {
                    values_.emplace(key, static_cast<int>(n));
                    continue;
                }
                break;
            }
            case Json::value_t::number_float: {
                // The bound lies halfway between FLT_MAX and 2^128. Anything below it rounds to
                // FLT_MAX at most, while the bound itself would round to infinity and is excluded.
                const double d = value.get<double>();
                // Up to the point where rounding to float would give infinity: the shortest text
                // of FLT_MAX itself reads back as a double a little above it.
                if (std::isfinite(d) && std::fabs(d) < 0x1.ffffffp+127) {
                    values_.emplace(key, static_cast<float>(d));
                    continue;
                }
                break;
            }
            default:
                break;
        }
        Debug::LogWarning("PlayerPrefs: skipping key " + Quoted(key) + " in " + path_ + ": unsupported " +
                          value.type_name() + " value");
    }
}

void PlayerPrefs::Store::MoveCorruptFileAside(const std::string& reason) {
    // The time has a resolution of one second, so a second copy within that second gets the suffix
    // -2, the next one -3, up to -999.
    const std::string base = path_ + ".corrupt-" + std::to_string(std::time(nullptr));
    std::string target = base;
    std::error_code ec;
    // Never replace an earlier corrupt copy: each may hold something worth recovering.
    for (int n = 2; std::filesystem::exists(target, ec) && n < 1000; ++n)
        target = base + "-" + std::to_string(n);
    // The target is in the same folder, so this is a plain rename and the content is not copied.
    std::filesystem::rename(path_, target, ec);
    if (ec) {
        Debug::LogError("PlayerPrefs: " + path_ + " is unreadable (" + reason +
                        ") and could not be moved to " + target + " (" + ec.message() +
                        "); starting with no preferences, the next save replaces it");
    } else {
        Debug::LogError("PlayerPrefs: " + path_ + " is unreadable (" + reason + "); moved it to " + target +
                        " and starting with no preferences");
    }
}

std::string PlayerPrefs::Store::Serialize() const {
    // Starts as an object, not null, so an empty store is written as {} and passes the root check
    // in Load.
    Json doc = Json::object();
    auto& members = doc.get_ref<Json::object_t&>();
    for (const auto& [key, value] : values_) {
        Json item;
        if (const int* i = std::get_if<int>(&value)) {
            item = *i;
        } else if (const float* f = std::get_if<float>(&value)) {
            // Floats are dumped with a decimal point or an exponent, 2.0f as 2.0, so Load sees
            // number_float and the value keeps its type. Written as 2 it would come back as an
            // int.
            item = FloatForJson(*f);
        } else {
            item = std::get<std::string>(value);
        }
        // values_ is sorted like the JSON object, so every insert lands at the end.
        members.emplace_hint(members.end(), key, std::move(item));
    }
    // The replace handler substitutes U+FFFD for invalid UTF-8, where the default handler would
    // throw. Such a string therefore reloads altered.
    return doc.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

// Raises dirty_ only when the stored value really changes, which lets Save skip needless writes. A
// change of type counts: storing 1.0f over the int 1 replaces it, because the variant indexes
// differ.
void PlayerPrefs::Store::Set(const std::string& key, Value value) {
    auto it = values_.find(key);
    if (it == values_.end()) {
        values_.emplace(key, std::move(value));
        dirty_ = true;
        return;
    }
    // Bitwise for floats, so 0.0 and -0.0 count as a change.
    const bool same =
        it->second.index() == value.index() &&
        (std::holds_alternative<float>(value) ? std::bit_cast<std::uint32_t>(std::get<float>(value)) ==
                                                    std::bit_cast<std::uint32_t>(std::get<float>(it->second))
                                              : it->second == value);
    if (same) return;
    it->second = std::move(value);
    dirty_ = true;
}

void PlayerPrefs::Store::SetInt(const std::string& key, int value) {
    Set(key, value);
}

void PlayerPrefs::Store::SetFloat(const std::string& key, float value) {
    // JSON cannot express infinity or NaN; the library would write null, which Load skips.
    // Ignoring the call keeps any earlier value of the key.
    if (!std::isfinite(value)) {
        Debug::LogWarning("PlayerPrefs: SetFloat(" + Quoted(key) + ") ignores a value that is not finite");
        return;
    }
    Set(key, value);
}

void PlayerPrefs::Store::SetString(const std::string& key, const std::string& value) {
    Set(key, value);
}

int PlayerPrefs::Store::GetInt(const std::string& key, int defaultValue) const {
    auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    // The getters do not convert between types: a key stored as the float 2.0 yields defaultValue
    // here, just as an absent key does. Use HasKey to tell whether a key exists.
    const int* value = std::get_if<int>(&it->second);
    return value ? *value : defaultValue;
}

float PlayerPrefs::Store::GetFloat(const std::string& key, float defaultValue) const {
    auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    const float* value = std::get_if<float>(&it->second);
    return value ? *value : defaultValue;
}

std::string PlayerPrefs::Store::GetString(const std::string& key, const std::string& defaultValue) const {
    auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    const std::string* value = std::get_if<std::string>(&it->second);
    return value ? *value : defaultValue;
}

bool PlayerPrefs::Store::HasKey(const std::string& key) const {
    return values_.count(key) != 0;
}

void PlayerPrefs::Store::DeleteKey(const std::string& key) {
    // Erasing an absent key changes nothing, so it does not cause a write.
    if (values_.erase(key) != 0) dirty_ = true;
}

void PlayerPrefs::Store::DeleteAll() {
    if (values_.empty()) return;
    values_.clear();
    dirty_ = true;
}

bool PlayerPrefs::Store::Save() {
    if (path_.empty()) {
        Debug::LogWarning("PlayerPrefs: Save before Open; preferences stay in memory only");
        return false;
    }
    // With no changes this reports success without touching the disk, even if the file does not
    // exist.
    if (!dirty_) return true;
    const auto folder = std::filesystem::path(path_).parent_path();
    // A bare file name has an empty parent path and needs no folder. The result is not checked
    // here; if the folder cannot be made, the write below reports the failure.
    if (!folder.empty()) EnsureDirectory(folder.string());
    std::string error;
    if (!WriteFileDurably(path_, Serialize(), &error)) {
        Debug::LogError("PlayerPrefs: cannot save " + path_ + ": " + error);
        // dirty_ stays set, so the next Save tries again. The count and the last error survive a
        // later successful save; only Open and Close reset them.
        ++failedSaves_;
        lastSaveError_ = error;
        return false;
    }
    dirty_ = false;
    // Written once the file is on disk: whoever reads the log may rely on this state.
    Debug::LogDebug("PlayerPrefs: saved " + path_ + " (" + std::to_string(values_.size()) + " keys)");
    return true;
}

PlayerPrefs::Store& PlayerPrefs::Instance() {
    // Created on first use and shared by all the static functions. The Store methods take no lock,
    // so callers on several threads must order their calls themselves.
    static Store store;
    return store;
}

void PlayerPrefs::Open(const std::string& filePath) {
    Instance().Open(filePath);
}
void PlayerPrefs::Close() {
    Instance().Close();
}
void PlayerPrefs::SetInt(const std::string& key, int value) {
    Instance().SetInt(key, value);
}
int PlayerPrefs::GetInt(const std::string& key, int defaultValue) {
    return Instance().GetInt(key, defaultValue);
}
void PlayerPrefs::SetFloat(const std::string& key, float value) {
    Instance().SetFloat(key, value);
}
float PlayerPrefs::GetFloat(const std::string& key, float defaultValue) {
    return Instance().GetFloat(key, defaultValue);
}
void PlayerPrefs::SetString(const std::string& key, const std::string& value) {
    Instance().SetString(key, value);
}
std::string PlayerPrefs::GetString(const std::string& key, const std::string& defaultValue) {
    return Instance().GetString(key, defaultValue);
}
bool PlayerPrefs::HasKey(const std::string& key) {
    return Instance().HasKey(key);
}
void PlayerPrefs::DeleteKey(const std::string& key) {
    Instance().DeleteKey(key);
}
void PlayerPrefs::DeleteAll() {
    Instance().DeleteAll();
}
bool PlayerPrefs::Save() {
    return Instance().Save();
}
std::string PlayerPrefs::FilePath() {
    return Instance().FilePath();
}
int PlayerPrefs::FailedSaves() {
    return Instance().FailedSaves();
}
std::string PlayerPrefs::LastSaveError() {
    return Instance().LastSaveError();
}

}  // namespace engine
