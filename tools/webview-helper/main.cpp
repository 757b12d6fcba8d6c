// kestrun-webview-helper: the desktop browser view of the native plug-in stand-in.
//
// A WebKitGTK window in a process of its own, driven by the game over two pipes, one JSON object a
// line (UTF-8, no line breaks inside):
//
//   game -> helper (stdin)
//     {"cmd":"load","url":U,"x":X,"y":Y,"w":W,"h":H,"trust":F}
//                                                     make the view (hidden) and load U; F, when
//                                                     given, is a PEM file of authorities trusted
//                                                     besides the system's
//     {"cmd":"show","x":X,"y":Y,"w":W,"h":H}           show it over the game window (geometry optional)
//     {"cmd":"place","x":X,"y":Y,"w":W,"h":H}          move it to the game window's new place, as it is
//     {"cmd":"close"}                                 close the view
//     {"cmd":"decide","id":N,"url":U|null}            answer to a "navigate" event
//     {"cmd":"quit"}                                  end (so do stdin's end and SIGTERM)
//   helper -> game (stdout)
//     {"event":"ready"}
//     {"event":"navigate","id":N,"url":U,"kind":"navigation"|"new-window","redirect":B}
//     {"event":"loaded","url":U}   {"event":"load-failed","url":U,"message":M}
//     {"event":"closed","by":"user"|"request"}
//
// Every navigation the page is about to make (links, scripts, forms, redirects, the first load,
// target=_blank windows) waits for the game's answer: the decision is kept and answered later,
// so the GTK loop never blocks. A null answer ignores the navigation; the same address goes on;
// another address is loaded instead (without asking again). Only http, https and about:blank
// are ever loaded. A server certificate that the system does not trust is accepted only when it
// verifies against the "trust" authorities (the game's own extra authority setting, used by the
// local promotion server), for that host. New windows are never opened: their address is offered, and loaded
// in this view when the answer allows it. Downloads and permission requests are refused.
//
// The process keeps no state on disk (ephemeral web context) and renders without hardware
// acceleration. The pipes are moved off fds 0 and 1 onto close-on-exec descriptors, so WebKit's
// own child processes never hold them and the game sees end-of-file when this process ends.
#include <fcntl.h>
#include <gtk/gtk.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <glib-unix.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <nlohmann/json.hpp>
#include <string>

namespace {

using json = nlohmann::json;

int g_out = -1;
GtkWidget* g_window = nullptr;
WebKitWebView* g_view = nullptr;
WebKitWebContext* g_context = nullptr;
std::map<long, WebKitPolicyDecision*> g_pending;
long g_nextId = 1;
std::string g_approved;  // an address the game already answered with: loaded without asking again
std::string g_inBuffer;
std::string g_trustFile;     // extra authorities (PEM), or empty
std::string g_allowedHosts;  // "|host|" for each host whose certificate was accepted

void Send(const json& message) {
    std::string line = message.dump(-1, ' ', false, json::error_handler_t::replace) + "\n";
    const char* p = line.data();
    size_t left = line.size();
    while (left > 0) {
        ssize_t n = write(g_out, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            gtk_main_quit();  // the game is gone
            return;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
}

bool IsLoadable(const std::string& url) {
    auto starts = [&](const char* prefix) {
        return g_ascii_strncasecmp(url.c_str(), prefix, strlen(prefix)) == 0;
    };
    return starts("https://") || starts("http://") || url == "about:blank";
}

void DropPending() {
    for (auto& [id, decision] : g_pending) {
        webkit_policy_decision_ignore(decision);
        g_object_unref(decision);
    }
    g_pending.clear();
}

void CloseView(const char* by) {
    if (!g_window) return;
    DropPending();
    g_approved.clear();
    gtk_widget_destroy(g_window);  // takes the view with it
    g_window = nullptr;
    g_view = nullptr;
    Send({{"event", "closed"}, {"by", by}});
}

gboolean OnDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                        gpointer) {
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
        type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)
        return FALSE;  // responses: WebKit's default
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    WebKitURIRequest* request = webkit_navigation_action_get_request(action);
    const gchar* uri = webkit_uri_request_get_uri(request);
    const std::string url = uri ? uri : "";
    const bool newWindow = type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION;
    if (!newWindow && !g_approved.empty() && url == g_approved) {
        g_approved.clear();
        webkit_policy_decision_use(decision);
        return TRUE;
    }
    const long id = g_nextId++;
    g_pending[id] = WEBKIT_POLICY_DECISION(g_object_ref(decision));
    // A new window is never opened: an allowed address is loaded in this view instead.
    if (newWindow) g_object_set_data(G_OBJECT(decision), "kestrun-new-window", GINT_TO_POINTER(1));
    Send({{"event", "navigate"},
          {"id", id},
          {"url", url},
          {"kind", newWindow ? "new-window" : "navigation"},
          {"redirect", static_cast<bool>(webkit_navigation_action_is_redirect(action))}});
    return TRUE;
}

void Decide(long id, const json& answer) {
    auto it = g_pending.find(id);
    if (it == g_pending.end()) return;  // answered already, or dropped with its view
    WebKitPolicyDecision* decision = it->second;
    g_pending.erase(it);
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const gchar* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    const std::string asked = uri ? uri : "";
    const bool isWindow = g_object_get_data(G_OBJECT(decision), "kestrun-new-window") != nullptr;
    if (!answer.is_string()) {
        webkit_policy_decision_ignore(decision);
    } else {
        const std::string url = answer.get<std::string>();
        if (!IsLoadable(url)) {
            std::fprintf(stderr, "webview-helper: not loading a non-web address\n");
            webkit_policy_decision_ignore(decision);
        } else if (url == asked && !isWindow) {
            webkit_policy_decision_use(decision);
        } else {
            webkit_policy_decision_ignore(decision);
            if (g_view) {
                g_approved = url;
                webkit_web_view_load_uri(g_view, url.c_str());
            }
        }
    }
    g_object_unref(decision);
}

GtkWidget* OnCreate(WebKitWebView*, WebKitNavigationAction*, gpointer) {
    return nullptr;  // no second window: new-window navigations were offered to the game already
}

gboolean OnPermission(WebKitWebView*, WebKitPermissionRequest* request, gpointer) {
    webkit_permission_request_deny(request);
    return TRUE;
}

void OnDownload(WebKitWebContext*, WebKitDownload* download, gpointer) {
    webkit_download_cancel(download);
}

void OnLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
    if (event != WEBKIT_LOAD_FINISHED) return;
    const gchar* uri = webkit_web_view_get_uri(view);
    Send({{"event", "loaded"}, {"url", uri ? uri : ""}});
}

gboolean OnLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error, gpointer) {
    Send({{"event", "load-failed"}, {"url", uri ? uri : ""}, {"message", error ? error->message : ""}});
    return FALSE;
}

// A certificate the system does not trust: accepted for its host when it verifies against one of
// the extra authorities, then the page is loaded again (it was answered already). Anything else
// gets WebKit's error page.
gboolean OnTlsError(WebKitWebView* view, gchar* failingUri, GTlsCertificate* certificate,
                    GTlsCertificateFlags, gpointer) {
    if (g_trustFile.empty() || !failingUri || !certificate) return FALSE;
    GUri* uri = g_uri_parse(failingUri, G_URI_FLAGS_NONE, nullptr);
    if (!uri) return FALSE;
    const std::string host = g_uri_get_host(uri) ? g_uri_get_host(uri) : "";
    const int port = g_uri_get_port(uri);
    g_uri_unref(uri);
    if (host.empty() || g_allowedHosts.find("|" + host + "|") != std::string::npos) return FALSE;  // no loops
    GList* authorities = g_tls_certificate_list_new_from_file(g_trustFile.c_str(), nullptr);
    GSocketConnectable* identity =
        g_network_address_new(host.c_str(), static_cast<guint16>(port > 0 ? port : 443));
    bool trusted = false;
    for (GList* a = authorities; a && !trusted; a = a->next)
        trusted = g_tls_certificate_verify(certificate, identity, G_TLS_CERTIFICATE(a->data)) == 0;
    g_object_unref(identity);
    g_list_free_full(authorities, g_object_unref);
    if (!trusted) return FALSE;
    g_allowedHosts += "|" + host + "|";
    webkit_web_context_allow_tls_certificate_for_host(g_context, certificate, host.c_str());
    g_approved = failingUri;
    webkit_web_view_load_uri(view, failingUri);
    return TRUE;
}

gboolean OnDelete(GtkWidget*, GdkEvent*, gpointer) {
    CloseView("user");
    return TRUE;  // CloseView destroyed it
}

void Place(const json& cmd) {
    if (!g_window) return;
    auto num = [&](const char* key, int fallback) {
        auto it = cmd.find(key);
        return it != cmd.end() && it->is_number_integer() ? it->get<int>() : fallback;
    };
    const int w = num("w", 0), h = num("h", 0);
    if (w > 0 && h > 0 && w <= 16384 && h <= 16384) {
        gtk_window_move(GTK_WINDOW(g_window), num("x", 0), num("y", 0));
        gtk_window_resize(GTK_WINDOW(g_window), w, h);
    }
}

void EnsureView() {
    if (g_window) return;
    g_window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(g_window), "Kestrun browser");
    gtk_window_set_decorated(GTK_WINDOW(g_window), FALSE);
    gtk_window_set_keep_above(GTK_WINDOW(g_window), TRUE);
    gtk_window_set_skip_taskbar_hint(GTK_WINDOW(g_window), TRUE);
    gtk_window_set_default_size(GTK_WINDOW(g_window), 540, 960);
    g_signal_connect(g_window, "delete-event", G_CALLBACK(OnDelete), nullptr);

    WebKitSettings* settings = webkit_settings_new();
    webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
    webkit_settings_set_enable_developer_extras(settings, FALSE);
    webkit_settings_set_allow_file_access_from_file_urls(settings, FALSE);
    webkit_settings_set_allow_universal_access_from_file_urls(settings, FALSE);
    g_view = WEBKIT_WEB_VIEW(
        g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", g_context, "settings", settings, nullptr));
    g_object_unref(settings);
    g_signal_connect(g_view, "decide-policy", G_CALLBACK(OnDecidePolicy), nullptr);
    g_signal_connect(g_view, "create", G_CALLBACK(OnCreate), nullptr);
    g_signal_connect(g_view, "permission-request", G_CALLBACK(OnPermission), nullptr);
    g_signal_connect(g_view, "load-changed", G_CALLBACK(OnLoadChanged), nullptr);
    g_signal_connect(g_view, "load-failed", G_CALLBACK(OnLoadFailed), nullptr);
    g_signal_connect(g_view, "load-failed-with-tls-errors", G_CALLBACK(OnTlsError), nullptr);
    gtk_container_add(GTK_CONTAINER(g_window), GTK_WIDGET(g_view));
    gtk_widget_show(GTK_WIDGET(g_view));  // the window itself stays hidden until "show"
}

void Handle(const std::string& line) {
    json cmd = json::parse(line, nullptr, false);
    if (!cmd.is_object() || !cmd.contains("cmd") || !cmd["cmd"].is_string()) {
        std::fprintf(stderr, "webview-helper: ignoring a line that is not a command\n");
        return;
    }
    const std::string name = cmd["cmd"].get<std::string>();
    if (name == "load") {
        if (!cmd.contains("url") || !cmd["url"].is_string()) return;
        const std::string url = cmd["url"].get<std::string>();
        if (!IsLoadable(url)) {
            Send(
                {{"event", "load-failed"}, {"url", url}, {"message", "only http and https pages are shown"}});
            return;
        }
        if (cmd.contains("trust") && cmd["trust"].is_string()) g_trustFile = cmd["trust"].get<std::string>();
        EnsureView();
        Place(cmd);
        DropPending();
        g_approved.clear();
        webkit_web_view_load_uri(g_view, url.c_str());  // offered to the game like any navigation
    } else if (name == "show") {
        if (!g_window) return;
        Place(cmd);
        gtk_widget_show(g_window);
        gtk_window_present(GTK_WINDOW(g_window));
    } else if (name == "place") {
        Place(cmd);
    } else if (name == "close") {
        CloseView("request");
    } else if (name == "decide") {
        if (cmd.contains("id") && cmd["id"].is_number_integer())
            Decide(cmd["id"].get<long>(), cmd.value("url", json()));
    } else if (name == "quit") {
        gtk_main_quit();
    }
}

gboolean OnInput(gint fd, GIOCondition, gpointer) {
    char buf[4096];
    ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return G_SOURCE_CONTINUE;
    if (n <= 0) {
        gtk_main_quit();  // the game closed its end
        return G_SOURCE_REMOVE;
    }
    g_inBuffer.append(buf, static_cast<size_t>(n));
    size_t start = 0;
    for (size_t nl; (nl = g_inBuffer.find('\n', start)) != std::string::npos; start = nl + 1)
        Handle(g_inBuffer.substr(start, nl - start));
    g_inBuffer.erase(0, start);
    if (g_inBuffer.size() > (1u << 20)) g_inBuffer.clear();  // the game never sends such lines
    return G_SOURCE_CONTINUE;
}

// Moves fd onto a close-on-exec descriptor and puts /dev/null in its place.
int Rehome(int fd, int nullFlags) {
    int moved = fcntl(fd, F_DUPFD_CLOEXEC, 3);
    int null = open("/dev/null", nullFlags | O_CLOEXEC);
    if (null >= 0) {
        dup2(null, fd);
        close(null);
    }
    return moved;
}

gboolean OnTerm(gpointer) {
    gtk_main_quit();
    return G_SOURCE_REMOVE;
}

}  // namespace

int main(int argc, char** argv) {
    const int in = Rehome(STDIN_FILENO, O_RDONLY);
    g_out = Rehome(STDOUT_FILENO, O_WRONLY);
    if (in < 0 || g_out < 0) return 1;
    if (!gtk_init_check(&argc, &argv)) {
        std::fprintf(stderr, "webview-helper: no display\n");
        return 1;
    }
    g_unix_signal_add(SIGTERM, OnTerm, nullptr);
    g_context = webkit_web_context_new_ephemeral();
    g_signal_connect(g_context, "download-started", G_CALLBACK(OnDownload), nullptr);
    g_unix_fd_add(in, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR), OnInput, nullptr);
    Send({{"event", "ready"}});
    gtk_main();
    if (g_window) {
        DropPending();
        gtk_widget_destroy(g_window);
    }
    g_object_unref(g_context);
    return 0;
}
