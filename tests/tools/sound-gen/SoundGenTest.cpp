// Runs the real sound-gen tool and checks what it writes: the files the game loads at run time.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A row's name is the file stem that File turns into a path. The channel count also sorts the
// clips: the checks treat 1 as an effect and anything else as music. Both length bounds are
// inclusive.
struct ClipCase {
    const char* name;
    int channels;
    double minSeconds;
    double maxSeconds;
};

// Effects are short one-shots; the music is a long stereo loop.
const ClipCase kClips[] = {
    {"Shoot", 1, 0.05, 1.5},   {"Back", 1, 0.05, 1.5},          {"Select", 1, 0.05, 1.5},
    {"Play", 1, 0.05, 1.5},    {"LevelComplete", 1, 0.05, 1.5}, {"Electric", 1, 0.05, 1.5},
    {"PowerUp", 1, 0.05, 1.5}, {"WallHit", 1, 0.05, 1.5},       {"CoinTrail", 1, 0.05, 1.5},
    {"Music", 2, 60.0, 120.0},
};

// Opening at the end makes tellg the file size. A file that cannot be opened gives an empty
// vector, which Parse then reports as not being a RIFF/WAVE file.
std::vector<std::uint8_t> ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return {};
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(in.tellg()));
    in.seekg(0);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return bytes;
}

// Builds the value from the highest byte down, so the bytes 44 AC 00 00 (hex) give 0xAC44 = 44100.
// The caller must keep at + bytes within the vector.
std::uint32_t Le(const std::vector<std::uint8_t>& b, std::size_t at, int bytes) {
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | b[at + static_cast<std::size_t>(i)];
    return v;
}

// Parse sets valid only once it has copied a data chunk; until then problem holds the reason.
// Samples of the channels are interleaved, as in the file.
struct Wav {
    bool valid = false;
    std::string problem;
    int format = 0;
    int channels = 0;
    int rate = 0;
    int bits = 0;
    int blockAlign = 0;
    std::vector<std::int16_t> samples;

    // Samples are counted over both channels, so 88200 stereo samples at 44100 Hz are 44100
    // frames, or one second.
    double Seconds() const {
        return channels > 0 ? static_cast<double>(samples.size()) / channels / rate : 0.0;
    }
};

// A strict reader: RIFF sizes must add up, "fmt " must come before "data".
Wav Parse(const std::vector<std::uint8_t>& b) {
    Wav w;
    // The size test must come first: the two strings read up to byte 12.
    if (b.size() < 12 || std::string(b.begin(), b.begin() + 4) != "RIFF" ||
        std::string(b.begin() + 8, b.begin() + 12) != "WAVE") {
        w.problem = "not a RIFF/WAVE file";
        return w;
    }
    // The RIFF size leaves out its own 8-byte header, so a file of 1044 bytes must state 1036.
    if (Le(b, 4, 4) != b.size() - 8) {
        w.problem = "RIFF size does not match the file size";
        return w;
    }
    std::size_t at = 12;
    bool haveFormat = false;
    while (at + 8 <= b.size()) {
        const std::string id(b.begin() + static_cast<std::ptrdiff_t>(at),
                             b.begin() + static_cast<std::ptrdiff_t>(at + 4));
        const std::size_t size = Le(b, at + 4, 4);
        const std::size_t body = at + 8;
        // The sample copy below reads the body without further checks and relies on this one.
        if (body + size > b.size()) {
            w.problem = "chunk " + id + " runs past the end";
            return w;
        }
        if (id == "fmt ") {
            w.format = static_cast<int>(Le(b, body, 2));
            w.channels = static_cast<int>(Le(b, body + 2, 2));
            w.rate = static_cast<int>(Le(b, body + 4, 4));
            w.blockAlign = static_cast<int>(Le(b, body + 12, 2));
            w.bits = static_cast<int>(Le(b, body + 14, 2));
            // Bytes per second must equal frames per second times bytes per frame: 44100 * 4 =
            // 176400 for 16-bit stereo.
            if (Le(b, body + 8, 4) != static_cast<std::uint32_t>(w.rate * w.blockAlign)) {
                w.problem = "byte rate does not match";
                return w;
            }
            haveFormat = true;
        } else if (id == "data") {
            if (!haveFormat) {
                w.problem = "data before fmt";
                return w;
            }
            // Samples are taken as two bytes each whatever the bits field says; the shape test is
            // what insists on 16.
            w.samples.resize(size / 2);
            const std::uint8_t* p = b.data() + body;
            for (std::size_t i = 0; i < w.samples.size(); ++i) {
                // The low byte comes first. The cast restores the sign: FF FF becomes 65535 and
                // then -1.
                w.samples[i] = static_cast<std::int16_t>(p[2 * i] | (p[2 * i + 1] << 8));
            }
            w.valid = true;
            return w;
        }
        // Chunks are padded to an even length that the size does not count, so a body of 5 bytes
        // advances by 6.
        at = body + size + (size & 1);
    }
    w.problem = "no data chunk";
    return w;
}

// Starts the tool with its output discarded; returns the child's pid or -1.
pid_t StartTool(const std::vector<std::string>& args) {
    // The list must end in a null pointer. Its entries point into args, which outlives the spawn
    // call.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(SOUND_GEN_EXE));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // These redirections apply in the child only, so the test's own output is untouched.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    // The pid is unspecified after a failed spawn, so it is put back to the -1 that WaitTool
    // recognises.
    if (posix_spawn(&pid, SOUND_GEN_EXE, &actions, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// Exit status of a started tool, or -1 when it did not start or did not exit normally.
int WaitTool(pid_t pid) {
    int status = 0;
    // The sign test matters: waitpid(-1) would wait for any child and could reap the other run's
    // process.
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid) return -1;
    // Death by a signal also gives -1, which no exit status (0 to 255) can be mistaken for.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int RunTool(const std::vector<std::string>& args) {
    return WaitTool(StartTool(args));
}

// Decibels relative to 32767: a peak of 23198 gives about -3.0. Silence returns -120, since
// log10(0) is not finite.
double PeakDb(const Wav& w) {
    int peak = 0;
    for (std::int16_t s : w.samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
    return peak > 0 ? 20.0 * std::log10(peak / 32767.0) : -120.0;
}

// Generates the set twice into fresh folders once for all the checks below; ctest runs this binary as a
// single test, so the generation cost is paid once.
class SoundGenOutput : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        // The pid keeps test processes running at the same time apart; the removal clears what an
        // earlier process with the same pid may have left.
        root_ = fs::temp_directory_path() / ("sound-gen-test-" + std::to_string(::getpid()));
        fs::remove_all(root_);
        // Two separate processes, run side by side to keep the test short.
        const pid_t first = StartTool({(root_ / "first").string()});
        const pid_t second = StartTool({(root_ / "second").string()});
        // Both children are waited for even when one fails. The statuses are only stored here;
        // each test asserts those it depends on.
        firstStatus_ = WaitTool(first);
        secondStatus_ = WaitTool(second);
    }

    static void TearDownTestSuite() {
        // The cache is static, so without this a repeated run in the same process would check
        // clips from the deleted folder.
        parsed_.clear();
        fs::remove_all(root_);
    }

    static fs::path File(const char* run, const char* name) {
        return root_ / run / (std::string(name) + ".wav");
    }

    // Parsed once per clip and shared by the checks.
    static const Wav& Load(const char* name) {
        // Only the first run is parsed; the byte comparison covers the second. References into a
        // std::map survive later insertions, so callers may keep them. A missing file is cached
        // too, as an invalid Wav.
        auto it = parsed_.find(name);
        if (it == parsed_.end()) it = parsed_.emplace(name, Parse(ReadBytes(File("first", name)))).first;
        return it->second;
    }

    static fs::path root_;
    static std::map<std::string, Wav> parsed_;
    static int firstStatus_;
    static int secondStatus_;
};

fs::path SoundGenOutput::root_;
std::map<std::string, Wav> SoundGenOutput::parsed_;
// Starting at -1 makes the tests fail unless the tool really ran and returned 0.
int SoundGenOutput::firstStatus_ = -1;
int SoundGenOutput::secondStatus_ = -1;

// The emptiness check is needed because two missing files would otherwise compare as equal.
TEST_F(SoundGenOutput, TwoRunsWriteTheSameBytes) {
    ASSERT_EQ(firstStatus_, 0);
    ASSERT_EQ(secondStatus_, 0);
    for (const ClipCase& c : kClips) {
        SCOPED_TRACE(c.name);
        const std::vector<std::uint8_t> first = ReadBytes(File("first", c.name));
        ASSERT_FALSE(first.empty());
        // Comparing inside EXPECT_TRUE keeps a mismatch from printing the byte vectors.
        EXPECT_TRUE(first == ReadBytes(File("second", c.name)));
    }
}

TEST_F(SoundGenOutput, EveryClipIs16BitPcmOfTheExpectedShapeAndLength) {
    ASSERT_EQ(firstStatus_, 0);
    for (const ClipCase& c : kClips) {
        SCOPED_TRACE(c.name);
        const Wav& w = Load(c.name);
        ASSERT_TRUE(w.valid) << w.problem;
        // Format 1 is plain PCM in a WAV header.
        EXPECT_EQ(w.format, 1);
        EXPECT_EQ(w.bits, 16);
        EXPECT_EQ(w.rate, 44100);
        EXPECT_EQ(w.channels, c.channels);
        EXPECT_EQ(w.blockAlign, 2 * c.channels);
        EXPECT_GE(w.Seconds(), c.minSeconds);
        EXPECT_LE(w.Seconds(), c.maxSeconds);
    }
}

TEST_F(SoundGenOutput, LevelsKeepHeadroomAndMusicSitsUnderEffects) {
    ASSERT_EQ(firstStatus_, 0);
    // Starts at full scale and falls to the lowest effect peak. The music is compared against it,
    // so it has to stay last in kClips: with the quietest effect at -3.2 dB, the music must peak
    // below -5.2 dB.
    double quietestEffect = 0.0;
    for (const ClipCase& c : kClips) {
        SCOPED_TRACE(c.name);
        const Wav& w = Load(c.name);
        ASSERT_TRUE(w.valid) << w.problem;
        const auto [lo, hi] = std::minmax_element(w.samples.begin(), w.samples.end());
        EXPECT_GT(*lo, -32767) << "clipped at negative full scale";
        EXPECT_LT(*hi, 32767) << "clipped at positive full scale";
        const double peak = PeakDb(w);
        if (c.channels == 1) {
            EXPECT_NEAR(peak, -3.0, 0.5);
            quietestEffect = std::min(quietestEffect, peak);
        } else {
            EXPECT_LT(peak, quietestEffect - 2.0);
        }
    }
}

TEST_F(SoundGenOutput, EffectsStartAndEndInSilence) {
    ASSERT_EQ(firstStatus_, 0);
    for (const ClipCase& c : kClips) {
        if (c.channels != 1) continue;
        SCOPED_TRACE(c.name);
        const Wav& w = Load(c.name);
        ASSERT_TRUE(w.valid) << w.problem;
        // Guards front() and back() below, and rejects a clip too short to be a sound.
        ASSERT_GT(w.samples.size(), 100u);
        // A non-zero first or last sample is a step the listener hears as a click.
        EXPECT_EQ(w.samples.front(), 0);
        EXPECT_EQ(w.samples.back(), 0);
    }
}

// Compares the curvature where the loop closes with the median curvature inside the piece, for
// each channel separately.
TEST_F(SoundGenOutput, MusicWrapsFromLastFrameToFirstWithoutAJump) {
    ASSERT_EQ(firstStatus_, 0);
    const Wav& w = Load("Music");
    ASSERT_TRUE(w.valid) << w.problem;
    ASSERT_EQ(w.channels, 2);
    const std::size_t frames = w.samples.size() / 2;
    ASSERT_GT(frames, 4u);
    for (std::size_t ch = 0; ch < 2; ++ch) {
        SCOPED_TRACE(ch == 0 ? "left" : "right");
        // The modulo joins the end to the start: frame number frames is frame 0 again.
        auto at = [&](std::size_t frame) { return static_cast<int>(w.samples[(frame % frames) * 2 + ch]); };
        // Curvature (second difference) at frame i; across the seam it uses the frames on both sides.
        auto bend = [&](std::size_t i) { return std::abs(at(i + frames - 1) - 2 * at(i) + at(i + 1)); };
        std::vector<int> bends;
        bends.reserve(frames);
        // Only interior frames are collected, so a bad seam cannot raise the level it is judged
        // by.
        for (std::size_t i = 1; i + 1 < frames; ++i) bends.push_back(bend(i));
        // The median is found without a full sort, and a few sharp attacks do not shift it as they
        // would a mean.
        std::nth_element(bends.begin(), bends.begin() + static_cast<std::ptrdiff_t>(bends.size() / 2),
                         bends.end());
        const int typical = bends[bends.size() / 2];
        // A splice shows up as a kink far above the piece's ordinary curvature.
        EXPECT_LE(bend(0), 6 * typical);
        // This window holds the last two frames and frame 0; bend(0) holds the last frame and the
        // first two. No other window crosses the seam. With a median of 50, a bend of 300 still
        // passes.
        EXPECT_LE(bend(frames - 1), 6 * typical);
        // The music must not be near-silence that trivially passes the checks above.
        EXPECT_GT(typical, 4);
    }
}

// The expected status separates wrong arguments (2) from output that cannot be written (1).
struct BadRun {
    const char* what;
    std::vector<std::string> args;
    int status;
};

TEST(SoundGenCommandLine, BadInvocationsFailWithAnErrorInsteadOfWriting) {
    const fs::path root = fs::temp_directory_path() / ("sound-gen-cli-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root);
    // No folder can be created below a regular file, so this path forces the write failure
    // whatever the user's permissions are.
    const fs::path blocker = root / "file";
    std::ofstream(blocker) << "not a folder";
    const std::vector<BadRun> runs = {
        {"no output folder", {}, 2},
        {"unknown option", {(root / "out").string(), "--loud"}, 2},
        {"output below a regular file", {(blocker / "audio").string()}, 1},
    };
    for (const BadRun& r : runs) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(RunTool(r.args), r.status);
    }
    // The run with the unknown option also named this folder, so its absence shows that the tool
    // gave up before creating anything.
    EXPECT_FALSE(fs::exists(root / "out"));
    fs::remove_all(root);
}

}  // namespace
