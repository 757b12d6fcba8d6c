/*
 * Answers polling calls from the state the current InputSystem committed for this frame, and reads
 * as idle when there is no such system. Button, key, touch, wheel and axis queries go through
 * SceneInput, which also hides the system while the input is grabbed. The grab owners and the
 * names already reported live in function-local statics that the static reset clears.
 */
#include "engine/input/Input.h"

#include <algorithm>
#include <set>
#include <vector>

#include "engine/Debug.h"
#include "engine/StaticResets.h"
#include "engine/Time.h"
#include "engine/input/InputSystem.h"

namespace engine {

namespace {
constexpr float kAxisPerNotch = 0.1f;
constexpr float kAxisPerPixel = 0.1f;

std::set<std::string>& ReportedNames() {
    static std::set<std::string> names;
    return names;
}

// Game code tends to poll the same name every frame; the set lets each distinct message through
// once until the next reset.
void ReportOnce(const std::string& what) {
    if (ReportedNames().insert(what).second) Debug::LogError(what);
}

// Writes out only on success. The callers leave their variable uninitialised and rely on && to
// skip reading it after a failure.
bool KeyByName(const std::string& name, int& out) {
    KeyCode k;
    if (!KeyCodeFromName(name, k)) {
        ReportOnce("Input key '" + name + "' is unknown");
        return false;
    }
    out = static_cast<int>(k);
    return true;
}
// Owners are compared by address and never dereferenced. A releasedInFrame of -1 means no release
// has happened yet.
struct GrabState {
    std::vector<const void*> owners;
    long releasedInFrame = -1;
};

GrabState& Held() {
    static GrabState state;
    return state;
}

// The input the scene reads: none while an owner holds it.
InputSystem* SceneInput() {
    return Input::grabbed() ? nullptr : InputSystem::current();
}
}  // namespace

// A leftover owner would keep the input grabbed after the reset, and leftover names would suppress
// the first report of a bad name.
KESTRUN_STATIC_RESET(Input, [] {
    ReportedNames().clear();
    Held() = GrabState{};
});

void Input::Grab(const void* owner) {
    auto& owners = Held().owners;
    // An owner is listed once, so repeated grabs by it are undone by a single Ungrab.
    if (std::find(owners.begin(), owners.end(), owner) == owners.end()) owners.push_back(owner);
}

void Input::Ungrab(const void* owner) {
    GrabState& g = Held();
    auto it = std::find(g.owners.begin(), g.owners.end(), owner);
    if (it == g.owners.end()) return;
    g.owners.erase(it);
    // Noted only when the last owner leaves; with two owners, the first release changes nothing
    // for the scene.
    if (g.owners.empty()) g.releasedInFrame = Time::frameCount();
}

bool Input::grabbed() {
    const GrabState& g = Held();
    // If the last owner lets go in frame 120, this stays true for the rest of frame 120 and turns
    // false in 121.
    return !g.owners.empty() || g.releasedInFrame == Time::frameCount();
}

int Input::touchCount() {
    InputSystem* in = SceneInput();
    return in ? static_cast<int>(in->touches().size()) : 0;
}

Touch Input::GetTouch(int index) {
    InputSystem* in = SceneInput();
    // While the input is grabbed, in is null and even index 0 counts as out of range, so callers
    // should loop up to touchCount().
    if (!in || index < 0 || index >= static_cast<int>(in->touches().size())) {
        Debug::LogError("Input.GetTouch(" + std::to_string(index) + "): index out of range (touchCount " +
                        std::to_string(touchCount()) + ")");
        return {};
    }
    return in->touches()[index];
}

bool Input::touchSupported() {
    InputSystem* in = InputSystem::current();
    return in && in->touchSupported();
}

bool Input::GetMouseButtonDown(int button) {
    InputSystem* in = SceneInput();
    return in && in->mouseButtonDown(button);
}

bool Input::GetMouseButton(int button) {
    InputSystem* in = SceneInput();
    return in && in->mouseButton(button);
}

bool Input::GetMouseButtonUp(int button) {
    InputSystem* in = SceneInput();
    return in && in->mouseButtonUp(button);
}

Vec3 Input::mousePosition() {
    InputSystem* in = InputSystem::current();
    return in ? Vec3(in->mousePosition()) : Vec3{};
}

Vec2 Input::mouseScrollDelta() {
    InputSystem* in = SceneInput();
    return in ? in->wheelDelta() : Vec2{};
}

float Input::GetAxis(const std::string& axisName) {
    InputSystem* in = SceneInput();
    // Known names return here even without a system, so a grab never causes an error report. Two
    // notches backwards read as -2 * 0.1 = -0.2.
    if (axisName == "Mouse ScrollWheel") return in ? in->wheelDelta().y * kAxisPerNotch : 0.f;
    if (axisName == "Mouse X") return in ? in->mouseDelta().x * kAxisPerPixel : 0.f;
    if (axisName == "Mouse Y") return in ? in->mouseDelta().y * kAxisPerPixel : 0.f;
    ReportOnce("Input axis '" + axisName + "' is not set up");
    return 0;
}

bool Input::GetKeyDown(KeyCode key) {
    InputSystem* in = SceneInput();
    return in && in->keyDown(static_cast<int>(key));
}

bool Input::GetKey(KeyCode key) {
    InputSystem* in = SceneInput();
    return in && in->key(static_cast<int>(key));
}

bool Input::GetKeyUp(KeyCode key) {
    InputSystem* in = SceneInput();
    return in && in->keyUp(static_cast<int>(key));
}

bool Input::GetKeyDown(const std::string& keyName) {
    int k;
    return KeyByName(keyName, k) && GetKeyDown(static_cast<KeyCode>(k));
}

bool Input::GetKey(const std::string& keyName) {
    int k;
    return KeyByName(keyName, k) && GetKey(static_cast<KeyCode>(k));
}

bool Input::anyKey() {
    InputSystem* in = SceneInput();
    return in && in->anyKey();
}

bool Input::anyKeyDown() {
    InputSystem* in = SceneInput();
    return in && in->anyKeyDown();
}

}  // namespace engine
