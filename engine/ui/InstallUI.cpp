/*
 * Fills in whichever input and UI systems the engine lacks, so calling it again adds no
 * duplicates. InputSystem has to be resolved first because two of the later systems are
 * constructed with a reference to it.
 */
#include "engine/ui/InstallUI.h"

#include <memory>

#include "engine/Engine.h"
#include "engine/input/InputSystem.h"
#include "engine/input/GamepadInput.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/FocusNavigator.h"
#include "engine/ui/UIRenderer.h"

namespace engine {

void InstallInputAndUI(Engine& engine) {
    InputSystem* input = engine.GetSystem<InputSystem>();
    // The unique_ptr is handed over here, so the pointer AddSystem returns is the one to use
    // afterwards.
    if (!input) input = engine.AddSystem(std::make_unique<InputSystem>());
    if (!engine.GetSystem<GamepadInput>()) engine.AddSystem(std::make_unique<GamepadInput>(*input));
    if (!engine.GetSystem<EventSystem>()) engine.AddSystem(std::make_unique<EventSystem>(*input));
    if (!engine.GetSystem<FocusNavigator>()) engine.AddSystem(std::make_unique<FocusNavigator>());
    if (!engine.GetSystem<UIRenderer>()) engine.AddSystem(std::make_unique<UIRenderer>());
}

}  // namespace engine
