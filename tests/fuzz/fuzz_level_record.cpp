// A stored level record (the "Level" + N preference): it reads as a record or as nothing, and a
// record read back from its own text is the same record.
#include <cstddef>
#include <cstdint>

#include "game/Level.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto level = Level::FromJson(fuzz::Text(data, size));
    if (!level) return 0;
    auto again = Level::FromJson(level->ToJson());
    fuzz::Require(again.has_value(), "a record's own text reads back");
    fuzz::Require(again->levelNo == level->levelNo && again->stars == level->stars &&
                      again->TotalCoins == level->TotalCoins,
                  "a record reads back the same");
    return 0;
}
