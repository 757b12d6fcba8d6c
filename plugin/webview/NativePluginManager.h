#pragma once
// Holder of the native plug-in's Java class and instance for the in-app browser; the dialog side
// keeps its own pair. The rules of both are in plugin/NativePluginHolder.h.
//
// Safe from any thread: a redirect function, which runs on the browser's thread, may ask for the
// view to be closed. The handles are set up under a lock and never change until the next app start.
#include <mutex>

#include "plugin/NativePluginHolder.h"

namespace OrvoPlugin::WebView {

class NativePluginManager : public NativePluginHolder<NativePluginManager, std::recursive_mutex> {};

}  // namespace OrvoPlugin::WebView
