/*
 * Dispatches calls arriving by Java method name to the matching C++ method, after checking the
 * arguments, and converts the result back for Java.
 */
#include "plugin/webview/WebViewCallback.h"

#include "engine/Debug.h"

namespace OrvoPlugin::WebView {

using sdk::android::JavaType;
using sdk::android::JavaValue;

WebViewCallback::WebViewCallback(CloseBrowserHandler closeBrowserHandlerIn)
    : sdk::android::JavaProxy(javaInterface), closeBrowserHandler(std::move(closeBrowserHandlerIn)) {}

JavaValue WebViewCallback::Invoke(const std::string& methodName, const std::vector<JavaValue>& args) {
    if (methodName == "redirectURL") {
        RequireArgs(methodName, args, {JavaType::String});
        // A Java null address is passed on as an empty string, so the redirect function always
        // receives a valid string.
        std::optional<std::string> answer =
            redirectURL(args[0].isNull() ? std::string() : args[0].AsString());
        // An empty optional becomes an empty JavaValue, which stays distinct from an empty string
        // answer.
        return answer ? JavaValue(*answer) : JavaValue();
    }
    if (methodName == "closeBrowserView") {
        RequireArgs(methodName, args, {JavaType::Int});
        closeBrowserView(args[0].AsInt());
        return {};
    }
    // Names this interface does not define are left to the base proxy.
    return JavaProxy::Invoke(methodName, args);
}

std::optional<std::string> WebViewCallback::redirectURL(const std::string& url) const {
    engine::Debug::Log("Redirecting to " + url);
    if (!redirect) return url;
    return redirect(url);
}

void WebViewCallback::closeBrowserView(int32_t result) const {
    if (closeBrowserHandler) closeBrowserHandler(result);
}

}  // namespace OrvoPlugin::WebView
