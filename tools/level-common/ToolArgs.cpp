/*
 * Each option is stored as a name with a reader that refers to the caller's variable, so those
 * variables must outlive the call to Parse. Parse walks the arguments once and hands each reader
 * the current index, which the reader moves on over the values it takes. Numbers and lists are
 * read into temporaries and stored only when every check has passed. Options that were read before
 * a failing argument keep their new values.
 */
#include "tools/level-common/ToolArgs.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace leveltools {

bool ParseInt(const std::string& text, int& out) {
    if (text.empty()) return false;
    char* end = nullptr;
    // strtol reports overflow through errno and does not clear it on success, so an old ERANGE
    // would reject a good number.
    errno = 0;
    long v = std::strtol(text.c_str(), &end, 10);
    // The int limits matter where long is wider: 3000000000 fits a 64-bit long without ERANGE but
    // not an int. Text without digits leaves end at its first character, so it fails here too.
    if (*end != '\0' || errno == ERANGE || v < INT_MIN || v > INT_MAX) return false;
    out = static_cast<int>(v);
    return true;
}

bool ParseFloat(const std::string& text, float& out) {
    if (text.empty()) return false;
    char* end = nullptr;
    float v = std::strtof(text.c_str(), &end);
    // strtof accepts "inf" and "nan" and gives infinity on overflow. A NaN would also pass the
    // range test in NumberReader, since both of its comparisons are false.
    if (*end != '\0' || !std::isfinite(v)) return false;
    out = v;
    return true;
}

std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::stringstream in(text);
    std::string part;
    while (std::getline(in, part, separator)) parts.push_back(part);
    return parts;
}

namespace {

// The one value after args[at], or false when there is none.
bool TakeValue(const std::vector<std::string>& args, std::size_t& at, std::string& value) {
    if (at + 1 >= args.size()) return false;
    // The next argument is taken whatever it looks like: in "--jobs -3" the -3 reaches the range
    // check and is not looked up as an option.
    value = args[++at];
    return true;
}

// A reader of one number from lo to hi, parsed by `parse`.
template <class T>
auto NumberReader(T& out, T lo, T hi, bool (*parse)(const std::string&, T&)) {
    // The limits and the parser are copied because the reader runs after this function has
    // returned; the result variable is held by reference.
    return [&out, lo, hi, parse](const std::vector<std::string>& args, std::size_t& at) {
        std::string v;
        T n{};
        if (!TakeValue(args, at, v) || !parse(v, n) || n < lo || n > hi) return false;
        out = n;
        return true;
    };
}

}  // namespace

void ToolArgs::Text(const char* name, std::string& out) {
    options_.push_back({name, [&out](const std::vector<std::string>& args, std::size_t& at) {
                            return TakeValue(args, at, out);
                        }});
}

void ToolArgs::Int(const char* name, int& out, int lo, int hi) {
    options_.push_back({name, NumberReader(out, lo, hi, &ParseInt)});
}

void ToolArgs::Float(const char* name, float& out, float lo, float hi) {
    options_.push_back({name, NumberReader(out, lo, hi, &ParseFloat)});
}

void ToolArgs::IntList(const char* name, std::vector<int>& out, int lo, int hi) {
    options_.push_back({name, [&out, lo, hi](const std::vector<std::string>& args, std::size_t& at) {
                            std::string v;
                            if (!TakeValue(args, at, v)) return false;
                            std::vector<int> list;
                            for (const std::string& part : Split(v, ',')) {
                                int n = 0;
                                // Adjacent commas give an empty part, which ParseInt refuses, so
                                // "1,,2" fails as a whole.
                                if (!ParseInt(part, n) || n < lo || n > hi) return false;
                                list.push_back(n);
                            }
                            // An empty argument splits into no parts, so the loop alone would let
                            // it through.
                            if (list.empty()) return false;
                            out = std::move(list);
                            return true;
                        }});
}

void ToolArgs::Texts(const char* name, int count, std::vector<std::string>& out) {
    options_.push_back({name, [&out, count](const std::vector<std::string>& args, std::size_t& at) {
                            // With count = 2 and the option at index 0, the values are at 1 and 2,
                            // so three arguments are needed.
                            if (at + count >= args.size()) return false;
                            out.assign(args.begin() + at + 1, args.begin() + at + 1 + count);
                            at += count;
                            return true;
                        }});
}

void ToolArgs::Flag(const char* name, bool& out) {
    options_.push_back({name, [&out](const std::vector<std::string>&, std::size_t&) {
                            out = true;
                            return true;
                        }});
}

void ToolArgs::Levels(std::vector<int>& out) {
    // Levels and Plain set the same handler, so the later call decides how plain arguments are
    // read.
    plain_ = [&out](const std::string& arg) {
        int n = 0;
        if (!ParseInt(arg, n) || n < 1) return false;
        out.push_back(n);
        return true;
    };
}

void ToolArgs::Plain(std::vector<std::string>& out) {
    plain_ = [&out](const std::string& arg) {
        out.push_back(arg);
        return true;
    };
}

bool ToolArgs::Parse(const std::vector<std::string>& args) {
    error_.clear();
    // A reader leaves the index on the last value it took, and the loop's own step then moves to
    // the next argument.
    for (std::size_t at = 0; at < args.size(); ++at) {
        const std::string& arg = args[at];
        // "-" alone is a plain argument (the usual name of standard input).
        if (arg.size() > 1 && arg[0] == '-') {
            const Option* option = nullptr;
            // The search runs to the end, so the later of two options with the same name is used.
            for (const Option& o : options_)
                if (o.name == arg) option = &o;
            if (!option) {
                error_ = "unknown option " + arg;
                return false;
            }
            if (!option->read(args, at)) {
                error_ = "a missing or bad value for " + arg;
                return false;
            }
        } else if (!plain_ || !plain_(arg)) {
            error_ = plain_ ? "a bad argument '" + arg + "'" : "an unexpected argument '" + arg + "'";
            return false;
        }
    }
    return true;
}

}  // namespace leveltools
