#pragma once
// Adds the input and UI systems to an engine in the order they must run each frame: input
// (applies the frame's events), game controllers (turned into keys), event system (delivers
// pointer events), keyboard focus, UI renderer.
// Systems already present are kept.

namespace engine {

class Engine;

void InstallInputAndUI(Engine& engine);

}  // namespace engine
