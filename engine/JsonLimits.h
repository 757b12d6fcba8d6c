#pragma once
// Bounds for JSON that comes from outside the program (files a user can edit, downloads).
//
// The JSON library parses without recursion, but printing, comparing and walking a value recurse
// once per level: a file nested a hundred thousand levels deep overflows the stack long after it
// parsed. Text from outside is therefore checked for its nesting before it is parsed.
#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace engine {

/// Far deeper than the data files an app writes or ships need.
inline constexpr int kMaxJsonDepth = 64;

/// The deepest nesting of arrays and objects in `text`, counting brackets outside strings. Stops
/// counting once `limit` is passed (the result is then limit + 1). Text that is not JSON gives a
/// number too; the parser reports what is wrong with it.
int JsonNestingDepth(std::string_view text, int limit = kMaxJsonDepth);

/// Parses `text` into `out` (a nlohmann::json or ordered_json) when it is JSON nested no deeper
/// than `maxDepth`. Never throws; on failure `why` says what is wrong without quoting the text
/// (which may hold a key or a password).
template <class JsonT>
bool ParseJsonBounded(std::string_view text, JsonT& out, std::string& why, int maxDepth = kMaxJsonDepth) {
    if (JsonNestingDepth(text, maxDepth) > maxDepth) {
        why = "it is nested deeper than " + std::to_string(maxDepth) + " levels";
        return false;
    }
    try {
        out = JsonT::parse(text.begin(), text.end());
        return true;
    } catch (const typename JsonT::parse_error& e) {
        why = "it is not valid JSON (byte " + std::to_string(e.byte) + ")";
    } catch (const typename JsonT::exception& e) {
        // For example a number beyond the double range.
        why = "it holds a value that cannot be read (JSON error " + std::to_string(e.id) + ")";
    } catch (const std::exception& e) {
        why = std::string("it cannot be read (") + e.what() + ")";
    }
    out = JsonT();
    return false;
}

/// Parses `text` into an ordered_json (members in text order) in time linear in its length: the
/// library's own parser looks up every new member among the ones before it, which is quadratic in
/// the members of one object (a layer of 200,000 tiles does not finish). A member whose key
/// repeats keeps its first place and takes the last value, as with the library's parser. Fails
/// (with `why`) when the text is not JSON or is nested deeper than `maxDepth`.
bool ParseJsonInOrder(std::string_view text, nlohmann::ordered_json& out, std::string& why,
                      int maxDepth = kMaxJsonDepth);

}  // namespace engine
