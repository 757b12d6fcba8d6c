#pragma once
// Persistent key-value preferences: ints, floats and strings, saved on request.
//
// The app opens the store once at start with <dataDir>/prefs.json and calls Save() after every change
// it cares about; nothing is written behind its back. Until Open, the store works in memory only and
// Save() warns and returns false.
//
// File format: one JSON object, one member per key.
//   - int     -> JSON integer               "Coins": 250
//   - string  -> JSON string                "MusicPref": "On"
//   - float   -> JSON number with a fraction or an exponent, written as the shortest text that reads
//                back as the same float: 2.0f -> 2.0, 0.1f -> 0.1, 1e20f -> 1e+20. The text alone
//                tells a float from an int, so a hand-edited file keeps working and nothing else
//                needs to be stored.
// Floats that are not finite are refused by SetFloat (JSON has no spelling for them). On load, a
// member of any other JSON type (bool, null, array, object), an integer outside the 32-bit range or a
// number too large for a float is skipped with a warning; the other keys load. Strings that are not
// valid UTF-8 are written with U+FFFD in place of the bad bytes.
//
// A file that does not parse, whose root is not an object, that is nested deeper than 64 levels or
// longer than kMaxFileBytes is never overwritten silently: it is renamed to "<file>.corrupt-<unix time>" (with "-2", "-3", ... appended if that name is taken), the
// error is logged and the store starts empty and usable.
//
// A symbolic link in place of the file is followed: the file it points to is read and replaced,
// the link stays. Something that is not a regular file (a FIFO, a device, a folder) is neither read
// nor replaced: the store starts empty and its saves fail.
//
// Saving goes through WriteFileDurably, so a crash or power cut during Save leaves the previous file
// or the new one, never a broken one. A failed Save keeps everything in memory and still unsaved, so
// the next Save tries again.
//
// Threads: only the main thread uses the preference store; it has no locking.
#include <map>
#include <cstddef>
#include <string>
#include <variant>

namespace engine {

class PlayerPrefs {
  public:
    /// One store with its file. The static facade below drives a single process-wide Store; tests may
    /// make their own to look at a file without disturbing it.
    class Store {
      public:
        /// A preference file longer than this is damage: it is moved aside like one that does not
        /// parse.
        static constexpr std::size_t kMaxFileBytes = 8u << 20;

        /// Forgets what is in memory and loads `filePath` (missing file: empty store). Leftover
        /// temporaries of an interrupted save are removed.
        void Open(const std::string& filePath);
        /// Forgets everything in memory and the file path; unsaved changes are dropped with a warning.
        void Close();

        void SetInt(const std::string& key, int value);
        void SetFloat(const std::string& key, float value);
        void SetString(const std::string& key, const std::string& value);
        /// A key that is absent or holds another type gives `defaultValue`.
        int GetInt(const std::string& key, int defaultValue = 0) const;
        float GetFloat(const std::string& key, float defaultValue = 0.f) const;
        std::string GetString(const std::string& key, const std::string& defaultValue = "") const;

        bool HasKey(const std::string& key) const;
        void DeleteKey(const std::string& key);
        void DeleteAll();

        /// Writes the store when it has unsaved changes. False when not open or when the write failed.
        bool Save();
        /// The file given to Open; empty when not open.
        const std::string& FilePath() const { return path_; }
        /// True while there are changes that no Save has written.
        bool HasUnsavedChanges() const { return dirty_; }
        /// Saves that failed since Open, and the reason of the latest (the app tells the player).
        int FailedSaves() const { return failedSaves_; }
        const std::string& LastSaveError() const { return lastSaveError_; }

      private:
        using Value = std::variant<int, float, std::string>;

        void Set(const std::string& key, Value value);
        void Load();
        void MoveCorruptFileAside(const std::string& reason);
        std::string Serialize() const;

        std::map<std::string, Value> values_;
        std::string path_;
        bool dirty_ = false;
        int failedSaves_ = 0;
        std::string lastSaveError_;
    };

    /// Called at app start with <dataDir>/prefs.json.
    static void Open(const std::string& filePath);
    /// Per-run reset: forgets every key and the file path.
    static void Close();

    static void SetInt(const std::string& key, int value);
    static int GetInt(const std::string& key, int defaultValue = 0);
    static void SetFloat(const std::string& key, float value);
    static float GetFloat(const std::string& key, float defaultValue = 0.f);
    static void SetString(const std::string& key, const std::string& value);
    static std::string GetString(const std::string& key, const std::string& defaultValue = "");

    static bool HasKey(const std::string& key);
    static void DeleteKey(const std::string& key);
    static void DeleteAll();

    /// False when the write failed (the changes stay in memory, still unsaved) or before Open.
    static bool Save();
    static std::string FilePath();
    /// Saves that failed since the store was opened (a file that cannot be written: a folder in
    /// its place, a full disk, a read-only folder), and the reason of the latest.
    static int FailedSaves();
    static std::string LastSaveError();

  private:
    static Store& Instance();
};

}  // namespace engine
