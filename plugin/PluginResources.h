#pragma once
// Second component on the hub's scene object: the localization text and the templates of the
// in-engine dialogs, all assigned by the scene.
#include <string>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/Resources.h"
#include "engine/Transform.h"

namespace OrvoPlugin {

class PluginResources : public engine::Behaviour {
  public:
    /// The localization table (CSV text); empty when the resource is missing.
    std::string Localization;
    /// Dialog templates. They are hidden when this component wakes and stay hidden; the dialog
    /// manager shows copies of them (Copy). A template object carries its builder (DialogTemplate).
    engine::WeakRef<engine::GameObject> RateUsDialog;
    engine::WeakRef<engine::GameObject> ParentalGate;
    engine::WeakRef<engine::GameObject> Feedback;
    engine::WeakRef<engine::GameObject> RateUsStar;

    /// The child of the hub's object with that name ("a/b" reaches deeper), inactive ones
    /// included; nullptr when there is none.
    engine::GameObject* GetSceneObject(const std::string& objectName) const;

    using engine::Component::GetComponent;
    /// The T component of that child; nullptr when there is no such child or component.
    template <class T>
    T* GetComponent(const std::string& objectName) const {
        engine::GameObject* go = GetSceneObject(objectName);
        return go ? go->GetComponent<T>() : nullptr;
    }

    void Awake() override;

    /// A fresh, active copy of a template, built in the active scene by the template's
    /// DialogTemplate builder; nullptr when the template is missing or has no builder.
    static engine::GameObject* Copy(const engine::WeakRef<engine::GameObject>& dialogTemplate);
};

/// On a dialog template's object: the builder that makes a copy of the template. Objects cannot
/// be cloned, so a template is one run of its builder, kept hidden, and a copy is another run.
class DialogTemplate : public engine::Behaviour {
  public:
    engine::Prefab build;

    /// Runs build once as the template: a hidden child of parent carrying this builder.
    static engine::GameObject* Make(engine::Transform* parent, engine::Prefab build);
};

}  // namespace OrvoPlugin
