#include "plugin/PluginResources.h"

namespace OrvoPlugin {

engine::GameObject* PluginResources::GetSceneObject(const std::string& objectName) const {
    if (objectName.empty()) return nullptr;
    engine::Transform* child = transform()->Find(objectName);
    return child ? child->gameObject() : nullptr;
}

void PluginResources::Awake() {
    for (auto* tmpl : {&RateUsDialog, &ParentalGate, &Feedback, &RateUsStar})
        if (engine::GameObject* go = tmpl->Get()) go->SetActive(false);
}

}  // namespace OrvoPlugin
