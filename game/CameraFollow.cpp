/*
 * Start records the offset once and LateUpdate adds it to the player's position, checking each
 * time that the player still exists; without one the object stays put.
 */
#include "game/CameraFollow.h"

#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"

void CameraFollow::Start() {
    engine::GameObject* target = player.Get();
    if (!target) {
        engine::Debug::LogWarning("CameraFollow on " + name() + " has nothing to follow");
        return;
    }
    offset = transform()->position() - target->transform()->position();
}

void CameraFollow::LateUpdate() {
    if (engine::GameObject* target = player.Get())
        transform()->SetPosition(target->transform()->position() + offset);
}
