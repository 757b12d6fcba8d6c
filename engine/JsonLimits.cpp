#include "engine/JsonLimits.h"

#include <unordered_map>
#include <vector>

namespace engine {

namespace {

using OrderedJson = nlohmann::ordered_json;

// Builds the document from the parser's events. A hash of the keys per open object finds repeats.
class InOrderBuilder {
  public:
    InOrderBuilder(OrderedJson& root, int maxDepth) : root_(root), maxDepth_(maxDepth) {}

    bool null() { return Put(OrderedJson(nullptr)); }
    bool boolean(bool v) { return Put(OrderedJson(v)); }
    bool number_integer(OrderedJson::number_integer_t v) { return Put(OrderedJson(v)); }
    bool number_unsigned(OrderedJson::number_unsigned_t v) { return Put(OrderedJson(v)); }
    bool number_float(OrderedJson::number_float_t v, const std::string&) { return Put(OrderedJson(v)); }
    bool string(std::string& v) { return Put(OrderedJson(std::move(v))); }
    bool binary(OrderedJson::binary_t&) { return false; }  // JSON text has none

    bool start_object(std::size_t) { return Open(OrderedJson::object()); }
    bool start_array(std::size_t) { return Open(OrderedJson::array()); }
    bool end_object() { return Close(); }
    bool end_array() { return Close(); }

    bool key(std::string& k) {
        pendingKey_ = std::move(k);
        return true;
    }

    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& e) {
        why = e.id == 101 ? "it is not valid JSON (byte " + std::to_string(position) + ")"
                          : "it holds a value that cannot be read (JSON error " + std::to_string(e.id) + ")";
        return false;
    }

    std::string why;

  private:
    using Member = std::pair<std::string, OrderedJson>;
    struct Open_ {
        OrderedJson* value;  // where the container goes
        bool isObject = false;
        std::vector<Member> members;                        // objects: filled here, moved in at the end
        std::unordered_map<std::string, std::size_t> keys;  // objects: member index by key
    };

    // Places a finished value where the parser is: the root, the next element of an array, or
    // the member named by the last key.
    OrderedJson* Place(OrderedJson&& v) {
        if (stack_.empty()) {
            root_ = std::move(v);
            return &root_;
        }
        Open_& top = stack_.back();
        if (!top.isObject) {
            auto& elements = top.value->get_ref<OrderedJson::array_t&>();
            elements.push_back(std::move(v));
            return &elements.back();
        }
        auto [it, fresh] = top.keys.try_emplace(pendingKey_, top.members.size());
        if (!fresh) {
            top.members[it->second].second = std::move(v);
            return &top.members[it->second].second;
        }
        top.members.emplace_back(std::move(pendingKey_), std::move(v));
        return &top.members.back().second;
    }

    bool Put(OrderedJson&& v) {
        Place(std::move(v));
        return true;
    }

    bool Open(OrderedJson&& container) {
        if (static_cast<int>(stack_.size()) >= maxDepth_) {
            why = "it is nested deeper than " + std::to_string(maxDepth_) + " levels";
            return false;
        }
        const bool isObject = container.is_object();
        OrderedJson* placed = Place(std::move(container));
        stack_.push_back({placed, isObject, {}, {}});
        return true;
    }

    bool Close() {
        Open_& top = stack_.back();
        if (top.isObject) {
            // ordered_map is a vector of pairs with a const key, which cannot move while it grows:
            // the members are gathered in a movable vector and moved in once, skipping the map's
            // linear search for each key.
            auto& object = static_cast<std::vector<std::pair<const std::string, OrderedJson>>&>(
                top.value->get_ref<OrderedJson::object_t&>());
            object.reserve(top.members.size());
            for (Member& m : top.members) object.emplace_back(std::move(m.first), std::move(m.second));
        }
        stack_.pop_back();
        return true;
    }

    OrderedJson& root_;
    int maxDepth_;
    std::vector<Open_> stack_;
    std::string pendingKey_;
};

}  // namespace

bool ParseJsonInOrder(std::string_view text, nlohmann::ordered_json& out, std::string& why, int maxDepth) {
    out = OrderedJson();
    InOrderBuilder builder(out, maxDepth);
    bool ok = false;
    try {
        ok = OrderedJson::sax_parse(text.begin(), text.end(), &builder);
    } catch (const std::exception& e) {
        builder.why = std::string("it cannot be read (") + e.what() + ")";
        ok = false;
    }
    if (!ok) {
        why = builder.why.empty() ? "it is not valid JSON" : builder.why;
        out = OrderedJson();
    }
    return ok;
}

int JsonNestingDepth(std::string_view text, int limit) {
    int depth = 0, deepest = 0;
    bool inString = false, escaped = false;
    for (char c : text) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        switch (c) {
            case '"':
                inString = true;
                break;
            case '[':
            case '{':
                if (++depth > deepest) {
                    deepest = depth;
                    if (deepest > limit) return deepest;
                }
                break;
            case ']':
            case '}':
                if (depth > 0) --depth;
                break;
            default:
                break;
        }
    }
    return deepest;
}

}  // namespace engine
