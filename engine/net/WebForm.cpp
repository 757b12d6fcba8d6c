/*
 * Builds and parses form bodies of name=value pairs joined by '&'. Encode escapes each name and
 * value before joining them, and Decode splits before unescaping, so an '&' or '=' inside a value
 * survives the round trip. Fields keep their order, and repeated names are kept.
 */
#include "engine/net/WebForm.h"

namespace engine {

void WebForm::AddField(std::string name, std::string value) {
    fields_.emplace_back(std::move(name), std::move(value));
}

// Returns the first field with this name, pointing into the form itself, or null when there is
// none.
const std::string* WebForm::Find(std::string_view name) const {
    for (auto& [n, v] : fields_)
        if (n == name) return &v;
    return nullptr;
}

std::string WebForm::Escape(std::string_view text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                     c == '.' || c == '_' || c == '~';
        if (plain) {
            out += static_cast<char>(c);
        } else if (c == ' ') {
            out += '+';
        } else {
            out += '%';
            // c is unsigned, so both halves index 0 to 15: byte 0xE9 becomes "%E9".
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::string WebForm::Encode() const {
    std::string out;
    for (auto& [name, value] : fields_) {
        if (!out.empty()) out += '&';
        out += Escape(name);
        out += '=';
        out += Escape(value);
    }
    return out;
}

namespace {
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
}  // namespace

std::string WebForm::Unescape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '+') {
            out += ' ';
        } else if (c == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 &&
                   HexValue(text[i + 2]) >= 0) {
            // "%41" gives 4 * 16 + 1 = 65, which is 'A'.
            out += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
            i += 2;
        } else {
            // An incomplete or non-hex escape such as "%4" or "%zz" stays as written.
            out += c;
        }
    }
    return out;
}

WebForm WebForm::Decode(std::string_view body) {
    WebForm form;
    size_t start = 0;
    // At the last pair end is body.size(), so start becomes one more and the loop stops.
    while (start <= body.size()) {
        size_t end = body.find('&', start);
        if (end == std::string_view::npos) end = body.size();
        std::string_view pair = body.substr(start, end - start);
        // Empty pieces are skipped: "a=1&&b=2" gives two fields.
        if (!pair.empty()) {
            // Only the first '=' separates, so "a=b=c" has the value "b=c".
            size_t eq = pair.find('=');
            if (eq == std::string_view::npos) {
                form.AddField(Unescape(pair), "");
            } else {
                form.AddField(Unescape(pair.substr(0, eq)), Unescape(pair.substr(eq + 1)));
            }
        }
        start = end + 1;
    }
    return form;
}

}  // namespace engine
