#pragma once
// Holder of the native plug-in's Java class and instance for the dialog side; the in-app browser
// keeps its own pair. The rules of both are in plugin/NativePluginHolder.h. Main thread only.
#include "plugin/NativePluginHolder.h"

namespace OrvoPlugin::UI {

class NativePluginManager : public NativePluginHolder<NativePluginManager> {};

}  // namespace OrvoPlugin::UI
