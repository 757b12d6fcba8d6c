// An analytics outbox file of any content: it loads (unreadable lines left out), its entries are
// whole JSON objects, and taking a batch out leaves a file that loads to the rest.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <nlohmann/json.hpp>

#include "sdk/analytics/AnalyticsOutbox.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto file = fuzz::Scratch() / "outbox.jsonl";
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    sdk::analytics::AnalyticsOutbox outbox(file, 64);
    auto report = outbox.Load();
    fuzz::Require(report.loaded == outbox.Size() && outbox.Size() <= 64, "the outbox keeps its bound");
    auto batch = outbox.Peek(5);
    for (const auto& line : batch.lines) {
        auto parsed = nlohmann::json::parse(line, nullptr, false);
        fuzz::Require(!parsed.is_discarded() && parsed.is_object(), "only JSON objects are kept");
    }
    outbox.Remove(batch);
    const size_t left = outbox.Size();
    sdk::analytics::AnalyticsOutbox again(file, 64);
    fuzz::Require(again.Load().loaded == left, "the rewritten file loads to what is left");
    return 0;
}
