/*
 * Asks the hub for its thumbnail manager on waking and passes it the canvas of the same object;
 * without a hub or manager it only logs a warning.
 */
#include "plugin/moreapps/MoreApps.h"

#include "engine/Debug.h"
#include "engine/ui/Canvas.h"
#include "plugin/PluginManager.h"
#include "plugin/moreapps/MoreAppsThumb.h"

namespace OrvoPlugin::MoreApps {

void MoreApps::Awake() {
    PluginManager* hub = PluginManager::Instance();
    if (!hub || !hub->moreAppsThumb()) {
        engine::Debug::LogWarning("MoreApps: no service hub; no more-apps thumbnail");
        return;
    }
    hub->moreAppsThumb()->DisplayMoreAppsThumb(GetComponent<engine::Canvas>(), 0);
}

}  // namespace OrvoPlugin::MoreApps
