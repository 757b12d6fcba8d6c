/*
 * Looks up children of the hub's object and manages dialog templates. Make runs a builder once and
 * stores it on the hidden result; Copy later finds that stored builder and runs it again, so
 * showing a dialog leaves its template untouched.
 */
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

engine::GameObject* PluginResources::Copy(const engine::WeakRef<engine::GameObject>& dialogTemplate) {
    engine::GameObject* tmpl = dialogTemplate.Get();
    auto* source = tmpl ? tmpl->GetComponent<DialogTemplate>() : nullptr;
    if (!source || !source->build) return nullptr;
    engine::GameObject* copy = engine::Instantiate(source->build);
    if (copy) copy->SetActive(true);
    return copy;
}

engine::GameObject* DialogTemplate::Make(engine::Transform* parent, engine::Prefab build) {
    engine::GameObject* go = engine::Instantiate(build);
    if (!go) return nullptr;
    go->SetActive(false);
    go->transform()->SetParent(parent, false);
    // The builder is moved only here, after Instantiate has used it; moving it earlier would leave
    // nothing to run.
    go->AddComponent<DialogTemplate>()->build = std::move(build);
    return go;
}

}  // namespace OrvoPlugin
