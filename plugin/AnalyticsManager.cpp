/*
 * Forwards game events and logged errors to the analytics client. In non-debug builds each
 * LogEvent overload packs its arguments into an action for Dispatch, which moves it to the main
 * thread and runs it through the plugin hub, or directly under a guard when there is no hub.
 * Errors take a separate path: a log listener passes them to the client at once, on whatever
 * thread logged them. The client is shared with those callbacks, so it stays alive for actions
 * still waiting when the manager is destroyed.
 */
#include "plugin/AnalyticsManager.h"

#include <cctype>
#include <exception>
#include <map>
#include <stdexcept>

#include "engine/Application.h"
#include "engine/CallGuarded.h"
#include "engine/Debug.h"
#include "engine/MainThread.h"
#include "plugin/OrvoPluginConfig.h"
#include "plugin/PluginManager.h"
#include "sdk/analytics/AnalyticsClient.h"

namespace OrvoPlugin::Analytics {

namespace {
std::string Join(const std::vector<std::string>& items) {
    std::string out;
    for (size_t i = 0; i < items.size(); ++i) out += (i ? ", " : "") + items[i];
    return out;
}
}  // namespace

AnalyticsManager::AnalyticsManager() {
    sdk::analytics::AnalyticsClient::Options options;
    options.dataFolder = engine::Application::persistentDataPath();
    options.collectorUrl = OrvoPluginConfig::ANALYTICS_COLLECTOR_URL();
    options.extraAuthorityFile = OrvoPluginConfig::WEB_EXTRA_CA_FILE();
    client_ = std::make_shared<sdk::analytics::AnalyticsClient>(std::move(options));

    const std::string& iosKey = OrvoPluginConfig::ANALYTICS_KEY_IOS();
    const std::string& androidKey = OrvoPluginConfig::ANALYTICS_KEY_ANDROID();
    // Both keys are required, whatever the platform. With either one empty the client is created
    // but not started, and no log listener is added.
    if (iosKey.empty() || androidKey.empty()) return;
    client_->SetLogLevel(sdk::analytics::LogLevel::Verbose);
    client_->Start(iosKey, androidKey);
    // The hook holds the client itself: the log may call it from another thread while this
    // facade is going away. The client never logs at error level, so it cannot feed itself.
    logListener_ =
        engine::Debug::AddListener([client = client_](engine::LogLevel level, const std::string& message) {
            if (level == engine::LogLevel::Error)
                client->OnError(kUncaughtExceptionId, message, ErrorSource(message));
        });
}

// The listener goes first, so no new log message is routed to the client once it shuts down.
AnalyticsManager::~AnalyticsManager() {
    if (logListener_) engine::Debug::RemoveListener(logListener_);
    client_->Shutdown();
}

void AnalyticsManager::LogEvent(const std::string& eventName) {
    if (engine::Application::isDebugBuild()) return;
    // Captures copies, as the action may run after the caller's string and this manager are gone.
    Dispatch([client = client_, eventName] {
        PluginManager::Log("Analytics Event : " + eventName);
        client->LogEvent(eventName);
    });
}

void AnalyticsManager::LogEvent(const std::string& eventName, const std::vector<std::string>& parameters) {
    if (PluginManager::IsDebugBuild()) return;
    Dispatch([client = client_, eventName, parameters] {
        std::map<std::string, std::string> map;
        // Parameters alternate key and value; a last key without a value is ignored, so {"level",
        // "3", "mode"} sends only level = 3, though the log line lists all three.
        for (size_t i = 0; i + 1 < parameters.size(); i += 2) {
            // A repeated key drops the whole event, before it is logged or sent, instead of
            // picking one of the values. The exception surfaces where the action runs, not in the
            // caller of LogEvent.
            if (!map.emplace(parameters[i], parameters[i + 1]).second)
                throw std::invalid_argument("Analytics event '" + eventName + "' not sent: parameter key '" +
                                            parameters[i] + "' is repeated");
        }
        PluginManager::Log("Analytics Event : " + eventName + ", " + Join(parameters));
        client->LogEvent(eventName, std::move(map));
    });
}

void AnalyticsManager::LogEvent(const std::string& eventName, bool isTimed) {
    if (engine::Application::isDebugBuild()) return;
    Dispatch([client = client_, eventName, isTimed] {
        PluginManager::Log("Analytics Event : " + eventName + ", " + (isTimed ? "True" : "False"));
        client->LogEvent(eventName, isTimed);
    });
}

void AnalyticsManager::Flush() {
    // Bypasses Dispatch, so it has to be called on the main thread and does not wait for events
    // still queued there.
    client_->Flush();
}

void AnalyticsManager::Dispatch(std::function<void()> action) {
    // A call from another thread (a native callback) goes to the main thread first: the hub's
    // routines and the SDK client are main-thread only.
    if (!engine::MainThread::IsMainThread()) {
        // Calls Dispatch again once on the main thread, so the hub is looked up at that time. It
        // does not capture the manager, which may be gone by then.
        engine::MainThread::Post([action = std::move(action)]() mutable { Dispatch(std::move(action)); });
        return;
    }
    if (PluginManager* hub = PluginManager::Instance()) {
        hub->RunAsRoutine(std::move(action));
        return;
    }
    // Without a hub (only at shutdown or in isolation) the action runs here, contained alike.
    engine::CallGuarded(action, [](const char* text) {
        // The text can be null, in which case a fixed message is logged.
        engine::Debug::LogError(text ? std::string("Analytics: ") + text : "Analytics: an event failed");
    });
}

// Takes the source from the start of a message: "Shop: no sprite" gives "Shop" and "a::B: failed"
// gives "a::B". Text such as "404: missing" or "Bad value: 3" gives the default name, because it
// starts with a digit or has a space before the colon.
std::string AnalyticsManager::ErrorSource(const std::string& message) {
    // A leading identifier, possibly qualified ("a::B"), directly followed by ": ".
    auto identChar = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
    if (message.empty() || !identChar(message[0]) || std::isdigit(static_cast<unsigned char>(message[0])))
        return "AnalyticsManager";
    size_t i = 0;
    while (i < message.size()) {
        if (identChar(message[i])) {
            ++i;
        } else if (message.compare(i, 2, "::") == 0) {
            i += 2;
        } else {
            break;
        }
    }
    // The first character passed the check above, so i is at least 1 and i - 1 is valid. Looking
    // back rejects a qualifier with no name after it: "a::: x" stops at the third colon and gets
    // the default.
    if (message.compare(i, 2, ": ") == 0 && message[i - 1] != ':') return message.substr(0, i);
    return "AnalyticsManager";
}

}  // namespace OrvoPlugin::Analytics
