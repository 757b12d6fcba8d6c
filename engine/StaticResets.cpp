/*
 * Collects reset callbacks in a function-local static, so registrations made during static
 * initialisation find the list already constructed.
 */
#include "engine/StaticResets.h"

#include <vector>

namespace engine {

namespace {
std::vector<std::function<void()>>& Registry() {
    static std::vector<std::function<void()>> r;
    return r;
}
}  // namespace

void StaticResets::Register(std::function<void()> reset) {
    Registry().push_back(std::move(reset));
}

void StaticResets::RunAll() {
    for (auto& fn : Registry()) fn();
}

}  // namespace engine
