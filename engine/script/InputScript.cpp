/*
 * Turns a line-based text of timed input commands into an InputScript and writes one back as text.
 * Load reads a file and hands it to Parse, which splits each line with Tokenize and walks the
 * tokens with LineParser. A command starts at its own @frame or at a cursor that follows the
 * previous accepted command. A bad line is logged, counted and skipped without moving that cursor.
 * ToText writes an absolute frame for each command, so waits disappear into the frame numbers.
 */
#include "engine/script/InputScript.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "engine/Debug.h"
#include "engine/FileUtil.h"

namespace engine {

namespace {

// The text is stored without its quotes, so the flag is what tells an object named "frames" from
// the keyword.
struct Token {
    std::string text;
    bool quoted = false;
};

// Splits a line into words and "quoted names"; '#' outside quotes ends the line.
bool Tokenize(const std::string& line, std::vector<Token>& out, std::string& error) {
    size_t i = 0;
    while (i < line.size()) {
        char c = line[i];
        if (c == '#') break;
        // The cast is needed because isspace is undefined for negative char values, which bytes
        // above 127 can be.
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
            continue;
        }
        if (c == '"') {
            // There is no escape character: the next quote ends the name, so a name cannot contain
            // one. An empty pair of quotes gives an empty quoted token.
            size_t end = line.find('"', i + 1);
            if (end == std::string::npos) {
                error = "unclosed quote";
                return false;
            }
            out.push_back({line.substr(i + 1, end - i - 1), true});
            i = end + 1;
            continue;
        }
        // A bare word also ends at a quote or '#', so tap"Ball" gives the two tokens tap and Ball.
        size_t end = i;
        while (end < line.size() && !std::isspace(static_cast<unsigned char>(line[end])) &&
               line[end] != '#' && line[end] != '"')
            ++end;
        // The first character is none of the stopping ones, so a bare token has at least one
        // character. Parse relies on this when it looks at text[0].
        out.push_back({line.substr(i, end - i), false});
        i = end;
    }
    // "270, 700" reads as one point.
    for (size_t k = 0; k + 1 < out.size(); ++k) {
        // A lone comma does not join, and neither do quoted names. The index moves on after a
        // join, so "1, 2, 3" becomes "1,2," and "3", and the first of these is then refused as a
        // point.
        if (!out[k].quoted && !out[k + 1].quoted && out[k].text.size() > 1 && out[k].text.back() == ',') {
            out[k].text += out[k + 1].text;
            out.erase(out.begin() + static_cast<long>(k) + 1);
        }
    }
    return true;
}

bool ParseFloat(const std::string& s, float& out) {
    if (s.empty()) return false;
    const char* b = s.data();
    // from_chars does not accept a leading plus sign, so it is stepped over here.
    if (*b == '+') ++b;
    auto [p, ec] = std::from_chars(b, s.data() + s.size(), out);
    // The whole text has to be used up, which refuses "12px". from_chars also reads "inf" and
    // "nan", and the last test refuses those.
    return ec == std::errc() && p == s.data() + s.size() && std::isfinite(out);
}

// Whole numbers of frames, frame numbers and ids: beyond InputScript::kMaxFrame is refused, so
// no sum of them overflows.
bool ParseLong(const std::string& s, long& out) {
    if (s.empty()) return false;
    // Parsed into a local so that out keeps its value when the text is refused. A leading plus
    // sign is not accepted here.
    long v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || p != s.data() + s.size() || v > InputScript::kMaxFrame ||
        v < -InputScript::kMaxFrame)
        return false;
    out = v;
    return true;
}

// Characters that end a bare word, so a key name holding one is written quoted.
bool NeedsQuotes(const std::string& name) {
    // A leading '@' marks a frame, and "frames" and "code" have a meaning of their own in the key
    // syntax, so such names need quotes to be read as plain names.
    return name.empty() ||
           std::any_of(name.begin(), name.end(),
                       [](unsigned char c) {
                           return std::isspace(c) || c == '#' || c == '"' || c == ',' || c < 0x20 ||
                                  c == 0x7F;
                       }) ||
           name[0] == '@' || name == "frames" || name == "code";
}

// Prefers the readable name and checks it by converting it back to a key. Control characters force
// the numeric form even though quotes could hold other odd characters, since a line break inside
// the name would split the command in two.
std::string FormatKey(KeyCode key) {
    const std::string name = KeyCodeName(key);
    KeyCode back = KeyCode::None;
    // A name that does not lead back to the same key, or cannot be quoted, is written as its code.
    if (name.find('"') != std::string::npos || !KeyCodeFromName(name, back) || back != key ||
        std::any_of(name.begin(), name.end(), [](unsigned char c) { return c < 0x20 || c == 0x7F; }))
        return "code " + std::to_string(static_cast<long long>(key));
    return NeedsQuotes(name) ? "\"" + name + "\"" : name;
}

bool ParsePoint(const std::string& s, Vec2& out) {
    // Splits at the first comma, so "1,2,3" fails on "2,3". x may already be written when y is
    // refused, so out counts only on success.
    auto comma = s.find(',');
    if (comma == std::string::npos) return false;
    return ParseFloat(s.substr(0, comma), out.x) && ParseFloat(s.substr(comma + 1), out.y);
}

std::string FormatNumber(float v) {
    char buf[64];  // FLT_MAX has 39 digits before the point
    // Rounds in double, where even the largest float times 100 does not overflow.
    double r = std::round(static_cast<double>(v) * 100.0) / 100.0;
    // -0.001 rounds to negative zero, which compares equal to zero and is replaced by the positive
    // one.
    if (r == 0) r = 0;  // no "-0"
    std::snprintf(buf, sizeof buf, "%.2f", r);
    // Two decimals are always present, so trimming zeros stops at the point at the latest:
    // "100.00" becomes "100." and then "100", and "12.50" becomes "12.5".
    std::string s = buf;
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
    return s;
}

std::string FormatTarget(const ScriptTarget& t) {
    if (t.named) return "\"" + t.name + "\"";
    return FormatNumber(t.point.x) + "," + FormatNumber(t.point.y);
}

// A reading position over the tokens of one line. It keeps a reference, so the token vector has to
// outlive it and stay unchanged. The methods that can fail put their reason into error and leave
// the logging to Parse.
class LineParser {
  public:
    LineParser(const std::vector<Token>& tokens) : t_(tokens) {}

    bool AtEnd() const { return i_ >= t_.size(); }
    // Quoted tokens do not match, so a name cannot be mistaken for a keyword.
    bool Peek(const char* word) const { return !AtEnd() && !t_[i_].quoted && t_[i_].text == word; }
    const Token* Next() { return AtEnd() ? nullptr : &t_[i_++]; }

    bool Target(ScriptTarget& out, std::string& error) {
        const Token* tk = Next();
        if (!tk) {
            error = "a point x,y or a \"name\" is missing";
            return false;
        }
        // The quotes alone decide: "270,700" in quotes is an object name, while the same text bare
        // is a point.
        if (tk->quoted) {
            if (tk->text.empty()) {
                error = "empty object name";
                return false;
            }
            out.named = true;
            out.name = tk->text;
            return true;
        }
        if (!ParsePoint(tk->text, out.point)) {
            error = "'" + tk->text + "' is not a point x,y";
            return false;
        }
        return true;
    }

    // The token is consumed even when it is refused, which does no harm because the caller then
    // drops the whole line.
    bool Count(const char* what, long& out, std::string& error) {
        const Token* tk = Next();
        if (!tk || tk->quoted || !ParseLong(tk->text, out) || out < 0) {
            error = std::string(what) + " needs a whole number of frames, 0 or more";
            return false;
        }
        return true;
    }

    /// An optional "frames N" (0 <= N <= kMaxFrame).
    bool OptionalFrames(int& out, std::string& error) {
        // Without the word, out keeps the value it had, so the command's default holds.
        if (!Peek("frames")) return true;
        ++i_;
        long n;
        if (!Count("'frames'", n, error)) return false;
        out = static_cast<int>(n);
        return true;
    }

  private:
    const std::vector<Token>& t_;
    size_t i_ = 0;
};

}  // namespace

InputScript InputScript::Parse(const std::string& text, const std::string& sourceName) {
    InputScript script;
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    // The frame on which the next command without '@' starts. Frames count from 1.
    long cursor = 1;
    while (std::getline(in, line)) {
        ++lineNo;
        // getline leaves the carriage return of Windows line endings in place.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::vector<Token> tokens;
        std::string error;
        // Captures by reference and logs whatever error holds at the call, so the message has to
        // be set first.
        auto fail = [&] {
            Debug::LogError(sourceName + " line " + std::to_string(lineNo) + ": " + error +
                            " (skipped): " + line);
            ++script.errorCount;
        };
        if (!Tokenize(line, tokens, error)) {
            fail();
            continue;
        }
        if (tokens.empty()) continue;

        LineParser p(tokens);
        ScriptCommand cmd;
        cmd.line = lineNo;
        // Works on a copy, so a line that fails later does not shift the commands after it.
        long start = cursor;
        bool absolute = false;
        if (!tokens[0].quoted && tokens[0].text[0] == '@') {
            p.Next();
            long f;
            // A lone '@' leaves an empty number, which ParseLong refuses.
            if (!ParseLong(tokens[0].text.substr(1), f) || f < 1) {
                error = "'" + tokens[0].text + "' is not a frame (@1 or later)";
                fail();
                continue;
            }
            start = f;
            absolute = true;
        }
        // A line that holds nothing but @N ends up here with no word.
        const Token* word = p.Next();
        if (!word || word->quoted) {
            error = "a command is missing";
            fail();
            continue;
        }
        // Accepted only without a frame: "@5 screen 540x960" falls through to the unknown command
        // error. A later screen line replaces an earlier one, and none of them moves the cursor.
        if (word->text == "screen" && !absolute) {
            const Token* size = p.Next();
            long w = 0, h = 0;
            // Splits at the first 'x': "540x960" gives 540 and 960, while "540x960x2" fails
            // because "960x2" is not a whole number.
            const size_t x = size ? size->text.find('x') : std::string::npos;
            if (!size || size->quoted || x == std::string::npos || !ParseLong(size->text.substr(0, x), w) ||
                !ParseLong(size->text.substr(x + 1), h) || w <= 0 || h <= 0 || w > kMaxScreenSide ||
                h > kMaxScreenSide || !p.AtEnd()) {
                error = "'screen' needs a size WxH such as 540x960 (" + std::to_string(kMaxScreenSide) +
                        " at most)";
                fail();
                continue;
            }
            script.screenSize = {static_cast<float>(w), static_cast<float>(h)};
            continue;
        }
        if (word->text == "wait") {
            const Token* d = p.Next();
            long frames = -1;
            if (d && !d->quoted) {
                float seconds;
                // A trailing 's' means seconds, which are multiplied by kFramesPerSecond and
                // rounded to the nearest frame. If the seconds are negative or too long, the
                // branch below sees the same text, refuses it because of the 's' and leaves -1.
                if (d->text.size() > 1 && d->text.back() == 's' &&
                    ParseFloat(d->text.substr(0, d->text.size() - 1), seconds) && seconds >= 0 &&
                    static_cast<double>(seconds) * kFramesPerSecond <= static_cast<double>(kMaxFrame))
                    frames = std::lround(static_cast<double>(seconds) * kFramesPerSecond);
                else if (!ParseLong(d->text, frames))
                    frames = -1;
            }
            if (frames < 0 || !p.AtEnd()) {
                error = "'wait' needs frames (wait 30) or seconds (wait 2.5s), at most " +
                        std::to_string(kMaxFrame) + " frames";
                fail();
                continue;
            }
            if (start + frames > kMaxFrame) {
                error = "the wait ends after frame " + std::to_string(kMaxFrame);
                fail();
                continue;
            }
            // A wait stores no command and only moves the cursor: "@10 wait 30" sets it to 40.
            cursor = start + frames;
            continue;
        }
        // Pointer prefix.
        if (word->text == "touch" || word->text == "button") {
            // The prefix sets only the pointer id. word then moves on to the real command, so the
            // branches below read the same tokens with or without a prefix.
            bool touch = word->text == "touch";
            const Token* n = p.Next();
            long id;
            if (!n || n->quoted || !ParseLong(n->text, id) || id < 0 || (!touch && id > 2) || id > 9) {
                error = touch ? "'touch' needs a finger number 0 to 9"
                              : "'button' needs a mouse button 0, 1 or 2";
                fail();
                continue;
            }
            cmd.pointerId = touch ? static_cast<int>(id) : MousePointerId(static_cast<int>(id));
            word = p.Next();
            if (!word || word->quoted) {
                error = "a command is missing after the pointer";
                fail();
                continue;
            }
        }
        const std::string& w = word->text;
        bool ok = true;
        if (w == "tap") {
            cmd.kind = ScriptCommand::Kind::Tap;
            cmd.points.resize(1);
            // The optional frames are read only after a good target, so the first error is the one
            // reported.
            ok = p.Target(cmd.points[0], error) && p.OptionalFrames(cmd.holdFrames, error);
        } else if (w == "press" || w == "move" || w == "release") {
            cmd.kind = w == "press"  ? ScriptCommand::Kind::Press
                       : w == "move" ? ScriptCommand::Kind::Move
                                     : ScriptCommand::Kind::Release;
            cmd.points.resize(1);
            ok = p.Target(cmd.points[0], error);
        } else if (w == "drag") {
            cmd.kind = ScriptCommand::Kind::Drag;
            cmd.points.resize(1);
            ok = p.Target(cmd.points[0], error);
            // Each further point is stored together with its frame count, so segmentFrames[i - 1]
            // belongs to points[i]. "drag 1,2 -> 3,4 frames 10 -> 5,6 frames 20" gives three
            // points and the counts 10 and 20.
            while (ok && p.Peek("->")) {
                p.Next();
                ScriptTarget t;
                long n;
                ok = p.Target(t, error);
                // Tested here because the count is required for each segment, whereas
                // OptionalFrames would accept its absence.
                if (ok && !p.Peek("frames")) {
                    error = "each '->' point needs 'frames N' after it";
                    ok = false;
                }
                if (ok) {
                    p.Next();
                    ok = p.Count("'frames'", n, error);
                }
                if (ok) {
                    cmd.points.push_back(t);
                    cmd.segmentFrames.push_back(static_cast<int>(n));
                }
            }
            if (ok && cmd.points.size() < 2) {
                error = "'drag' needs '-> x,y frames N'";
                ok = false;
            }
        } else if (w == "wheel") {
            cmd.kind = ScriptCommand::Kind::Wheel;
            const Token* n = p.Next();
            if (!n || n->quoted || !ParseFloat(n->text, cmd.wheel)) {
                error = "'wheel' needs a number of notches";
                ok = false;
            }
        } else if (w == "key") {
            cmd.kind = ScriptCommand::Kind::Key;
            const Token* n = p.Next();
            // Only the bare word starts the numeric form. A quoted "code" is looked up as a key
            // name, which is why NeedsQuotes asks for quotes around it.
            if (n && !n->quoted && n->text == "code") {
                // "key code N": a key by its number, for keys whose name cannot be written.
                const Token* code = p.Next();
                long long value = 0;
                const char* end = code ? code->text.data() + code->text.size() : nullptr;
                // from_chars leaves value at 0 when it fails, including on overflow where it still
                // reaches the end of the digits, so the test for value <= 0 catches that case too.
                if (!code || code->quoted || std::from_chars(code->text.data(), end, value).ptr != end ||
                    code->text.empty() || value <= 0 || value > 0x7FFFFFFF) {
                    error = "'key code' needs a key number";
                    ok = false;
                } else {
                    cmd.key = static_cast<KeyCode>(value);
                }
            } else if (!n || !KeyCodeFromName(n->text, cmd.key)) {
                error = n ? "unknown key '" + n->text + "'" : "'key' needs a key name";
                ok = false;
            }
            // ok is tested first, so an error about the key is not overwritten by one about the
            // frames.
            ok = ok && p.OptionalFrames(cmd.holdFrames, error);
        } else if (w == "quit") {
            cmd.kind = ScriptCommand::Kind::Quit;
        } else {
            error = "unknown command '" + w + "'";
            ok = false;
        }
        // Leftover words fail the line: "quit now" reports an unexpected 'now'.
        if (ok && !p.AtEnd()) {
            error = "unexpected '" + p.Next()->text + "'";
            ok = false;
        }
        if (!ok) {
            fail();
            continue;
        }
        // Set before lastFrame is asked, so the limit is checked against the command's real place
        // in time.
        cmd.frame = start;
        if (cmd.lastFrame() > kMaxFrame) {
            error = "the command ends after frame " + std::to_string(kMaxFrame);
            fail();
            continue;
        }
        // The next command without '@' starts on the frame after this one ends, and this also
        // holds after an absolute frame.
        cursor = cmd.lastFrame() + 1;
        script.commands.push_back(std::move(cmd));
    }
    return script;
}

// Gives nullopt only when the file cannot be read. A file with bad lines still yields a script, so
// callers who care have to look at errorCount.
std::optional<InputScript> InputScript::Load(const std::string& path, std::string* why) {
    std::string text, reason;
    if (!ReadFile(path, text, kMaxFileBytes, &reason)) {
        Debug::LogError("Input script '" + path + "' cannot be read: " + reason);
        if (why) *why = reason;
        return std::nullopt;
    }
    return Parse(text, "Input script '" + path + "'");
}

std::string InputScript::ToText() const {
    std::string out;
    // Written only when both sides are positive, since Parse refuses a size of zero.
    if (screenSize.x > 0 && screenSize.y > 0)
        out += "screen " + std::to_string(static_cast<int>(screenSize.x)) + "x" +
               std::to_string(static_cast<int>(screenSize.y)) + "\n";
    // With a frame on each line, the text does not depend on the cursor. A command that followed
    // "wait 30" simply carries a frame number 30 higher.
    for (const ScriptCommand& c : commands) {
        std::string line = "@" + std::to_string(c.frame) + " ";
        // Wheel, key and quit are written without a pointer prefix.
        if (c.kind != ScriptCommand::Kind::Wheel && c.kind != ScriptCommand::Kind::Key &&
            c.kind != ScriptCommand::Kind::Quit) {
            // Touches name their finger and the other mouse buttons their number, while the left
            // button is written as the bare command.
            if (!IsMousePointer(c.pointerId))
                line += "touch " + std::to_string(c.pointerId) + " ";
            else if (c.pointerId != kMouseLeftPointer)
                line += "button " + std::to_string(MouseButtonOf(c.pointerId)) + " ";
        }
        switch (c.kind) {
            case ScriptCommand::Kind::Tap:
                // at() throws for a command without a point, instead of reading past the end of
                // the vector.
                line += "tap " + FormatTarget(c.points.at(0));
                // A one-frame hold is left unwritten, and a hold of 5 gives "tap 270,700 frames
                // 5".
                if (c.holdFrames != 1) line += " frames " + std::to_string(c.holdFrames);
                break;
            case ScriptCommand::Kind::Press:
                line += "press " + FormatTarget(c.points.at(0));
                break;
            case ScriptCommand::Kind::Move:
                line += "move " + FormatTarget(c.points.at(0));
                break;
            case ScriptCommand::Kind::Release:
                line += "release " + FormatTarget(c.points.at(0));
                break;
            case ScriptCommand::Kind::Drag:
                line += "drag " + FormatTarget(c.points.at(0));
                // Starts at 1 because the first point is where the drag begins and has no frame
                // count of its own.
                for (size_t i = 1; i < c.points.size(); ++i)
                    line += " -> " + FormatTarget(c.points[i]) + " frames " +
                            std::to_string(c.segmentFrames.at(i - 1));
                break;
            case ScriptCommand::Kind::Wheel:
                line += "wheel " + FormatNumber(c.wheel);
                break;
            case ScriptCommand::Kind::Key:
                line += "key " + FormatKey(c.key);
                if (c.holdFrames != 1) line += " frames " + std::to_string(c.holdFrames);
                break;
            case ScriptCommand::Kind::Quit:
                line += "quit";
                break;
        }
        out += line + "\n";
    }
    return out;
}

}  // namespace engine
