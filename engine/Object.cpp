/*
 * Gives each object its id and life token, and routes destruction requests by dynamic type.
 * WeakRefs expire when the token is released with the object.
 */
#include "engine/Object.h"

#include "engine/Component.h"
#include "engine/Debug.h"
#include "engine/Transform.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"

namespace engine {

namespace {
int g_nextInstanceId = 1;
}

Object::Object() : life_(std::make_shared<char>(0)), id_(g_nextInstanceId++) {}

Object::~Object() = default;

void Object::Destroy(Object* obj) {
    if (!obj || obj->destroyRequested_) return;
    if (auto* go = dynamic_cast<GameObject*>(obj)) {
        go->RequestDestroy();
    } else if (dynamic_cast<Transform*>(obj)) {
        // Handled ahead of the Component branch, so a Transform never reaches RequestDestroy from
        // here.
        Debug::LogError("A Transform cannot be destroyed on its own; destroy its GameObject");
    } else if (auto* c = dynamic_cast<Component*>(obj)) {
        c->RequestDestroy();
    }
}

}  // namespace engine
