// Placeholder bodies so the render API links while its implementation is written.
// Each function moves to its own class file as it is implemented.
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Graphics.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SpriteLibrary.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TilemapRenderer.h"
#include "engine/render/TrailRenderer.h"

namespace engine {

SpritePtr SpriteLibrary::Get(const std::string&) { return nullptr; }
MaterialPtr SpriteLibrary::GetMaterial(const std::string&) { return nullptr; }
std::vector<std::string> SpriteLibrary::Names() { return {}; }
int SpriteLibrary::Price(const std::string&) { return -1; }
void SpriteLibrary::Reset() {}

// Searches by tag on each call and caches nothing. The result is null when no object with the tag
// is found, so callers have to check it.
Camera* Camera::main() {
    GameObject* go = GameObject::FindWithTag("MainCamera");
    return go ? go->GetComponent<Camera>() : nullptr;
}
float Camera::pixelWidth() const { return 540; }
float Camera::pixelHeight() const { return 960; }
// This and the five conversions below return their argument, so screen, viewport and world
// coordinates coincide and a conversion there and back gives the same point.
Vec3 Camera::ScreenToWorldPoint(Vec3 s) const { return s; }
Vec3 Camera::ScreenToViewportPoint(Vec3 s) const { return s; }
Vec3 Camera::ViewportToWorldPoint(Vec3 v) const { return v; }
Vec3 Camera::ViewportToScreenPoint(Vec3 v) const { return v; }
Vec3 Camera::WorldToScreenPoint(Vec3 w) const { return w; }
Vec3 Camera::WorldToViewportPoint(Vec3 w) const { return w; }
// One unit per pixel agrees with the unchanged coordinates above.
float Camera::WorldUnitsPerPixel() const { return 1; }

void SpriteRenderer::Draw(Graphics&, const Camera&) {}
void TilemapRenderer::Draw(Graphics&, const Camera&) {}
void TrailRenderer::Clear() { points_.clear(); }
void TrailRenderer::LateUpdate() {
    if (!emitting) return;
    Vec3 p = transform()->position();
    // Distance is measured from the last stored point, not from the last frame, so slow movement
    // adds up until it reaches minVertexDistance.
    if (points_.empty() || Vec3::Distance(points_.back().position, p) >= minVertexDistance)
        points_.push_back({p, Time::timeAsDouble()});
    while (!points_.empty() && Time::timeAsDouble() - points_.front().born > time) points_.pop_front();
}
void TrailRenderer::Draw(Graphics&, const Camera&) {}

RenderSystem::RenderSystem(Display& d) : display_(d) {}
RenderSystem::~RenderSystem() = default;
// The pass is stored with the current id and the counter moves on only in the return, so the
// caller gets the same id that RemoveScreenPass compares.
int RenderSystem::AddScreenPass(int order, std::function<void(Graphics&)> pass) {
    passes_.push_back({nextId_, order, std::move(pass)});
    return nextId_++;
}
// An id that matches no pass leaves the list as it was.
void RenderSystem::RemoveScreenPass(int id) { std::erase_if(passes_, [id](const Pass& p) { return p.id == id; }); }
void RenderSystem::Render() {}

}  // namespace engine
