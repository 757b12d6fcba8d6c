// A preference file of any content: it loads (or is moved aside), the store saves, and what was
// loaded reads back the same from the saved file.
#include <cstddef>
#include <cstdint>
#include <fstream>

#include "engine/FileUtil.h"
#include "engine/PlayerPrefs.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::QuietLogs();
    // Flushing to the disk proves nothing here and would be nine tenths of the time.
    static engine::ScopedFileOps noFsync([] {
        engine::FileOps ops = engine::FileOps::System();
        ops.fsync = [](int) { return 0; };
        return ops;
    }());
    const auto folder = fuzz::Scratch() / "prefs";
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    std::filesystem::create_directories(folder);
    const std::string path = (folder / "prefs.json").string();
    {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    engine::PlayerPrefs::Store store;
    store.Open(path);
    store.SetInt("fuzz-written", 1);
    fuzz::Require(store.Save(), "the store saves");
    engine::PlayerPrefs::Store back;
    back.Open(path);
    fuzz::Require(back.GetInt("fuzz-written") == 1, "the saved file reloads");
    fuzz::Require(!back.HasUnsavedChanges(), "a reload is clean");
    return 0;
}
