// An input script of any content: it parses, its text form parses back with no error to the same
// text, and the commands play for a few frames.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/Engine.h"
#include "engine/input/InputSystem.h"
#include "engine/input/Screen.h"
#include "engine/script/InputScript.h"
#include "engine/script/ScriptPlayer.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::QuietLogs();
    engine::InputScript script = engine::InputScript::Parse(fuzz::Text(data, size), "fuzz");
    const std::string text = script.ToText();
    engine::InputScript back = engine::InputScript::Parse(text, "fuzz round trip");
    fuzz::Require(back.errorCount == 0, "the text form parses without errors");
    fuzz::Require(back.commands.size() == script.commands.size(), "the text form keeps every command");
    fuzz::Require(back.ToText() == text, "the text form is stable");

    // A fresh engine each time: frames count from 1 as in a run.
    engine::Screen::SetSize(540, 960);
    engine::Engine engine;
    auto* input = engine.AddSystem(std::make_unique<engine::InputSystem>());
    engine.AddSystem(std::make_unique<engine::ScriptPlayer>(*input, std::move(script)));
    for (int i = 0; i < 3; ++i) engine.Frame(1.f / 60.f);
    return 0;
}
