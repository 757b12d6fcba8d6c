#pragma once
// The command line of a level tool, described once as a table of options:
//
//   leveltools::ToolArgs args;
//   args.Int("--jobs", settings.jobs, 1, INT_MAX);
//   args.Text("--out", settings.out);
//   args.Levels(settings.levels);
//   if (!args.Parse(argv)) { usage; return 2; }
//
// Parse never throws. An unknown option, a missing value or one that does not read (out of its
// range, not a number, an empty part in a list) fails the whole line with error() saying which;
// a variable keeps its value unless its option read.
#include <functional>
#include <string>
#include <vector>

namespace leveltools {

/// A whole decimal number with nothing after it, within an int.
bool ParseInt(const std::string& text, int& out);
/// A finite decimal number with nothing after it.
bool ParseFloat(const std::string& text, float& out);
/// The parts of `text` between `separator`s ("1,2" -> "1", "2"; "" -> none).
std::vector<std::string> Split(const std::string& text, char separator);

class ToolArgs {
  public:
    /// "--name VALUE": any text.
    void Text(const char* name, std::string& out);
    /// "--name N": a whole number from lo to hi.
    void Int(const char* name, int& out, int lo, int hi);
    /// "--name X": a number from lo to hi.
    void Float(const char* name, float& out, float lo, float hi);
    /// "--name A,B,...": whole numbers from lo to hi, at least one.
    void IntList(const char* name, std::vector<int>& out, int lo, int hi);
    /// "--name V1 V2 ... Vcount": the next `count` arguments, as they are.
    void Texts(const char* name, int count, std::vector<std::string>& out);
    /// "--name": no value; sets `out`.
    void Flag(const char* name, bool& out);
    /// Plain arguments (not options) as level numbers, 1 or more. Without this (or Plain), a
    /// plain argument is an error.
    void Levels(std::vector<int>& out);
    /// Plain arguments as they are.
    void Plain(std::vector<std::string>& out);

    /// Reads the command line (without the program's name). False with error() on the first
    /// argument that does not read.
    bool Parse(const std::vector<std::string>& args);
    const std::string& error() const { return error_; }

  private:
    // Reads the option's values from args[at + 1 ...], moving `at` past them; false when they
    // do not read.
    using Reader = std::function<bool(const std::vector<std::string>& args, std::size_t& at)>;
    struct Option {
        std::string name;
        Reader read;
    };
    std::vector<Option> options_;
    std::function<bool(const std::string&)> plain_;
    std::string error_;
};

}  // namespace leveltools
