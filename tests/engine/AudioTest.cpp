// Clips, sources and the audio system: the frame clock decides what plays, with or without a device.
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>

#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/MixerAudioBackend.h"
#include "support/ScopedEnv.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

using namespace engine;

namespace {

using testsupport::ScopedEnv;

// Sixty frames make one second, so the frame counts below convert directly: 12 frames are 0.2 s
// and 30 are 0.5 s.
constexpr float kFrame = 1.f / 60.f;

// A WAV of `seconds` of a quiet square wave at 8 kHz.
std::vector<std::uint8_t> ToneWav(float seconds, int channels = 1, int frequency = 8000) {
    // Length is counted in frames and then multiplied by the channels: half a second of mono at 8
    // kHz is 4000 values, and one second of stereo is 16000 values for 8000 frames.
    std::vector<std::int16_t> samples(static_cast<size_t>(seconds * frequency) * channels);
    // The sign flips every 20 values, which in mono at 8 kHz gives a period of 40 samples, or 200
    // Hz.
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = (i / 20) % 2 ? 3000 : -3000;
    return AudioClip::EncodeWav(samples, channels, frequency);
}

void WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    // Binary mode keeps the bytes as they are on every platform. The stream is a temporary that
    // closes at the end of the statement, so the file is complete when the function returns.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// Load takes a bare name and finds it as a WAV in the audio folder below the generated path, so
// the fixture creates that folder and points the path at it.
class AudioClipTest : public ::testing::Test {
  protected:
    testsupport::TempDir dir;
    void SetUp() override {
        std::filesystem::create_directories(dir.path() / "audio");
        Application::SetGeneratedPath(dir.str());
    }
    // The path is global to the process and would otherwise outlive the temporary folder and reach
    // into later tests.
    void TearDown() override { Application::SetGeneratedPath(""); }
};

TEST_F(AudioClipTest, LoadsAGeneratedSoundByName) {
    WriteFile(dir.file("audio/Shoot.wav"), ToneWav(0.5f));
    WriteFile(dir.file("audio/Music.wav"), ToneWav(1.0f, 2, 8000));
    AudioClipPtr shoot = AudioClip::Load("Shoot");
    ASSERT_TRUE(shoot);
    EXPECT_EQ(shoot->name(), "Shoot");
    EXPECT_EQ(shoot->samples(), 4000);
    EXPECT_EQ(shoot->channels(), 1);
    EXPECT_FLOAT_EQ(shoot->length(), 0.5f);
    AudioClipPtr music = AudioClip::Load("Music");
    ASSERT_TRUE(music);
    EXPECT_EQ(music->channels(), 2);
    EXPECT_FLOAT_EQ(music->length(), 1.0f);  // frames, not samples, make the length
}

TEST_F(AudioClipTest, BadFilesAndNamesGiveNoClipAndALogLine) {
    WriteFile(dir.file("audio/Empty.wav"), {});
    std::string text = "this is not a wav file";
    WriteFile(dir.file("audio/Text.wav"), std::vector<std::uint8_t>(text.begin(), text.end()));
    auto header = ToneWav(0.1f);
    // The 44 bytes are the RIFF, format and data headers of a plain PCM file. The data header
    // still announces the 800 samples, or 1600 bytes, that were cut off.
    header.resize(44);  // a valid header announcing data that is not there
    WriteFile(dir.file("audio/Cut.wav"), header);
    for (std::string name : {"Missing", "Empty", "Text", "Cut", "../audio/Text", ""}) {
        SCOPED_TRACE(name);
        // A new capture for each name, so the last line checked below belongs to this load and not
        // to an earlier one.
        testsupport::LogCapture log;
        EXPECT_FALSE(AudioClip::Load(name));
        ASSERT_FALSE(log.lines.empty());
        EXPECT_NE(log.lines.back().find("'" + name + "'"), std::string::npos) << log.lines.back();
    }
}

TEST_F(AudioClipTest, AChangedFileIsReadAgain) {
    WriteFile(dir.file("audio/Back.wav"), ToneWav(0.5f));
    AudioClipPtr first = AudioClip::Load("Back");
    EXPECT_EQ(AudioClip::Load("Back"), first);  // in use: shared
    // The first clip is still held here, so a copy in use must not keep the loader from noticing
    // that the file has changed.
    WriteFile(dir.file("audio/Back.wav"), ToneWav(0.25f));
    AudioClipPtr second = AudioClip::Load("Back");
    ASSERT_TRUE(second);
    EXPECT_FLOAT_EQ(second->length(), 0.25f);
}

// Sources on the silent backend, the way tests and headless runs see them.
class AudioSourceTest : public ::testing::Test {
  protected:
    // Members are built from top to bottom, and later ones need earlier ones: the audio system
    // needs the engine, and MakeSource uses both the speaker object and the half-second clip.
    // Moving the source up would make it read members that aren't set yet.
    Engine engine;
    AudioSystem* audio = engine.AddSystem(AudioSystem::CreateSilent());
    AudioClipPtr half = AudioClip::FromWavBytes("Half", ToneWav(0.5f));
    AudioClipPtr tenth = AudioClip::FromWavBytes("Tenth", ToneWav(0.1f));
    GameObject* go = GameObject::Create("speaker");
    AudioSource* source = MakeSource();

    // Gives a source that stays quiet until a test plays it. Calling it again puts a second source
    // on the same speaker, as the ducking test does.
    AudioSource* MakeSource() {
        auto* s = go->AddComponent<AudioSource>();
        s->playOnAwake = false;
        s->clip = half;
        return s;
    }
    void Frames(int n, float dt = kFrame) {
        for (int i = 0; i < n; ++i) engine.Frame(dt);
    }
};

TEST_F(AudioSourceTest, AClipPlaysForItsLengthOnTheFrameClock) {
    source->Play();
    EXPECT_TRUE(source->isPlaying());
    EXPECT_EQ(source->time(), 0);
    Frames(12);
    EXPECT_NEAR(source->time(), 0.2f, 1e-4f);
    Frames(17);  // 29 frames: just short of 0.5 s
    EXPECT_TRUE(source->isPlaying());
    // 31 frames are about 0.517 s. The check skips frame 30, which falls on 0.5 s, where rounding
    // in the summed steps could tip it either way.
    Frames(2);
    EXPECT_FALSE(source->isPlaying());
    // A clip that has ended leaves nothing behind: its voice is removed and the time goes back to
    // 0.
    EXPECT_EQ(source->time(), 0);
    EXPECT_TRUE(source->voices().empty());
}

TEST_F(AudioSourceTest, ALoopWrapsAndGoesOnEvenWhenGameTimeStands) {
    source->loop = true;
    source->Play();
    Time::SetTimeScale(0);  // a paused game keeps its music
    Frames(42);             // 0.7 s
    EXPECT_TRUE(source->isPlaying());
    // 0.7 s into a clip of 0.5 s is 0.2 s into its second round.
    EXPECT_NEAR(source->time(), 0.2f, 1e-3f);
    // The time scale is static, so it is put back for the tests that follow.
    Time::SetTimeScale(1);
}

TEST_F(AudioSourceTest, OneShotsOverlapTheClipAndStopEndsThemAll) {
    source->loop = true;
    source->Play();
    Frames(3);
    // A one-shot adds a voice of its own instead of replacing the clip's, so two of them on top of
    // the loop make three voices.
    source->PlayOneShot(tenth);
    source->PlayOneShot(tenth, 0.5f);
    ASSERT_EQ(source->voices().size(), 3u);
    EXPECT_FALSE(source->voices()[0].oneShot);       // the clip's voice comes first
    EXPECT_NEAR(source->time(), 3 * kFrame, 1e-5f);  // one-shots leave the clip's place alone

    // Seven frames are about 0.117 s, enough to end the 0.1 s one-shots, while the looping clip
    // keeps its voice.
    Frames(7);  // the one-shots have run their 0.1 s
    EXPECT_EQ(source->voices().size(), 1u);
    source->PlayOneShot(tenth);
    source->Play();  // restarting the clip keeps the one-shot
    EXPECT_EQ(source->voices().size(), 2u);
    EXPECT_EQ(source->time(), 0);

    // Unlike Play, which replaces the clip's voice alone, Stop also ends the one-shot that is
    // still running.
    source->Stop();
    EXPECT_FALSE(source->isPlaying());
    EXPECT_TRUE(source->voices().empty());
}

TEST_F(AudioSourceTest, PauseHoldsThePlaceAndUnPauseGoesOn) {
    source->Play();
    Frames(6);
    source->Pause();
    EXPECT_FALSE(source->isPlaying());
    EXPECT_TRUE(source->isPaused());
    // A full second, twice the clip's length. If time still ran during the pause, the clip would
    // have ended instead of standing at 0.1 s.
    Frames(60);
    EXPECT_NEAR(source->time(), 0.1f, 1e-4f);
    source->UnPause();
    Frames(6);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_NEAR(source->time(), 0.2f, 1e-4f);
}

TEST_F(AudioSourceTest, PlayOnAwakeAndDeactivation) {
    GameObject* other = GameObject::Create("jukebox");
    AudioSource* music = nullptr;
    {
        Engine::BuildScope scope;  // like a scene builder: fields first, then Awake/OnEnable
        music = other->AddComponent<AudioSource>();
        music->clip = half;
        music->loop = true;
    }
    // Awake runs when the build scope closes, so this check has to stand after the brace. Inside
    // the scope the source wouldn't have started yet.
    EXPECT_TRUE(music->isPlaying());
    other->SetActive(false);
    EXPECT_FALSE(music->isPlaying());
    other->SetActive(true);
    EXPECT_TRUE(music->isPlaying());  // enabled again: plays on awake again
}

TEST_F(AudioSourceTest, WhatCannotPlayIsLoggedAndIgnored) {
    // One capture serves both halves of the test, which works because a disabled source and a
    // missing clip give different messages.
    testsupport::LogCapture log;
    source->SetEnabled(false);
    source->Play();
    source->PlayOneShot(tenth);
    EXPECT_FALSE(source->isPlaying());
    EXPECT_TRUE(log.Contains("disabled audio source of 'speaker'"));

    source->SetEnabled(true);
    source->clip = nullptr;
    source->Play();
    source->PlayOneShot(nullptr);
    EXPECT_FALSE(source->isPlaying());
    EXPECT_TRUE(log.Contains("has no clip to play"));
    EXPECT_TRUE(log.Contains("PlayOneShot was called with no clip"));
}

TEST_F(AudioSourceTest, VolumeIsClampedAndMuteSilencesTheOutput) {
    // Below 0 becomes 0 and above 1 becomes 1. NaN needs its own treatment, because comparisons
    // with it are false and a plain clamp would hand it straight back.
    for (auto [in, out] : {std::pair{0.5f, 0.5f}, {-1.f, 0.f}, {7.f, 1.f}, {std::nanf(""), 0.f}}) {
        source->SetVolume(in);
        EXPECT_EQ(source->volume(), out) << in;
    }
    source->SetVolume(0.8f);
    // Mute acts on what is sent out and leaves the set volume alone, so unmuting needs no stored
    // copy.
    source->mute = true;
    EXPECT_EQ(source->outputVolume(), 0);
    EXPECT_EQ(source->volume(), 0.8f);
}

TEST_F(AudioSourceTest, DuckingLowersMusicSmoothlyAndLeavesEffectsAndVolumes) {
    // Only this source joins the music group. The fixture's own source stays in its default group
    // and shows that effects aren't ducked.
    AudioSource* music = MakeSource();
    music->group = AudioGroup::Music;
    music->SetVolume(0.8f);
    AudioSystem::SetDucked(true);
    EXPECT_TRUE(AudioSystem::IsDucked());
    Frames(9);  // half of the 0.3 s ease
    // Nine frames are 0.15 s, so the level is halfway from 1 to the ducked level: 1 - 0.75 / 2 =
    // 0.625 for a ducked level of 0.25.
    EXPECT_NEAR(audio->duckLevel(), 0.625f, 1e-3f);
    // 21 frames in all are 0.35 s, past the 0.3 s ease, so the level has settled and can be
    // compared exactly.
    Frames(12);
    EXPECT_FLOAT_EQ(music->outputVolume(), 0.8f * AudioSystem::kDuckedLevel);
    EXPECT_FLOAT_EQ(source->outputVolume(), 1.f);
    EXPECT_FLOAT_EQ(music->volume(), 0.8f);  // what game code set is untouched
    AudioSystem::SetDucked(false);
    // The way back takes the same 0.3 s, and 20 frames are about 0.333 s.
    Frames(20);
    EXPECT_FLOAT_EQ(music->outputVolume(), 0.8f);
}

TEST(AudioDeviceTest, NoDeviceMeansOneWarningAndSilentButWorkingSources) {
    // Set before the audio system is created, since SDL picks its driver when audio is opened.
    ScopedEnv env("SDL_AUDIODRIVER", "kestrun-no-such-driver");
    testsupport::LogCapture log;
    Engine engine;
    AudioSystem* audio = engine.AddSystem(AudioSystem::CreateWithDevice());
    EXPECT_TRUE(audio->silent());
    ASSERT_EQ(log.lines.size(), 1u);
    // rfind with a start position of 0 can match only at the beginning, so this tests for a
    // prefix.
    EXPECT_EQ(log.lines[0].rfind("Couldn't open audio: ", 0), 0u) << log.lines[0];
    EXPECT_NE(log.lines[0].find(" \u2014 continuing without sound"), std::string::npos) << log.lines[0];

    auto* source = GameObject::Create("speaker")->AddComponent<AudioSource>();
    source->PlayOneShot(AudioClip::FromWavBytes("Tick", ToneWav(0.1f)));
    EXPECT_TRUE(source->isPlaying());
    for (int i = 0; i < 7; ++i) engine.Frame(kFrame);
    EXPECT_FALSE(source->isPlaying());
    // Still one line: playing and stepping without a device must not repeat the warning.
    EXPECT_EQ(log.lines.size(), 1u);
}

// SDL's dummy driver opens a real mixer without sound hardware.
class MixerTest : public ::testing::Test {
  protected:
    // Declared before the engine so that the variable is set when the device opens. Members are
    // destroyed in reverse order, so it also stays set until the engine is gone.
    ScopedEnv env{"SDL_AUDIODRIVER", "dummy"};
    Engine engine;
    AudioSystem* audio = engine.AddSystem(AudioSystem::CreateWithDevice());
    // The cast gives null when the system ended up with another backend, so the tests assert on it
    // before they use it.
    MixerAudioBackend* mixer = dynamic_cast<MixerAudioBackend*>(&audio->backend());
    AudioSource* source = GameObject::Create("speaker")->AddComponent<AudioSource>();
    // Goes from a voice's position in the source to its backend handle and on to the mixer
    // channel. at() throws if there is no such voice.
    int ChannelOf(size_t voice) { return mixer->ChannelOf(source->voices().at(voice).handle); }
};

TEST_F(MixerTest, VoicesGetChannelsOfTheirOwnAndFollowVolumeAndMuteEveryFrame) {
    ASSERT_NE(mixer, nullptr) << audio->backend().name();
    source->clip = AudioClip::FromWavBytes("Loop", ToneWav(2.f, 2, 22050));
    source->loop = true;
    source->Play();
    source->PlayOneShot(AudioClip::FromWavBytes("Tick", ToneWav(1.f)));
    int music = ChannelOf(0), shot = ChannelOf(1);
    ASSERT_GE(music, 0);
    ASSERT_GE(shot, 0);
    EXPECT_NE(music, shot);
    EXPECT_TRUE(Mix_Playing(music));
    // A volume of -1 makes SDL_mixer report the current value without changing it.
    EXPECT_EQ(Mix_Volume(music, -1), MIX_MAX_VOLUME);

    source->SetVolume(0.5f);
    engine.Frame(kFrame);
    // Half of SDL_mixer's maximum of 128. The new volume is looked for after a frame, when the
    // system passes it on to the channel.
    EXPECT_EQ(Mix_Volume(music, -1), 64);
    source->mute = true;
    engine.Frame(kFrame);
    EXPECT_EQ(Mix_Volume(music, -1), 0);
    // Mute belongs to the source, so the one-shot goes silent along with the clip.
    EXPECT_EQ(Mix_Volume(shot, -1), 0);

    // No frame is run after Stop: the channels have to be halted and handed back by the call
    // itself.
    source->Stop();
    EXPECT_FALSE(Mix_Playing(music));
    EXPECT_FALSE(Mix_Playing(shot));
    EXPECT_EQ(mixer->channelsInUse(), 0);
}

TEST_F(MixerTest, FileClipsAreDecodedFromTheFileAndAVanishedFileStaysSilent) {
    ASSERT_NE(mixer, nullptr);
    testsupport::TempDir dir;
    WriteFile(dir.file("Kept.wav"), ToneWav(1.f));
    WriteFile(dir.file("Gone.wav"), ToneWav(1.f));
    AudioClipPtr kept = AudioClip::LoadFile(dir.file("Kept.wav"));
    AudioClipPtr gone = AudioClip::LoadFile(dir.file("Gone.wav"));
    // Loading got what it needed to describe the clip, but the sound is decoded at playback, so a
    // file removed in between is noticed only when the clip is played.
    std::filesystem::remove(dir.file("Gone.wav"));
    testsupport::LogCapture log;
    source->PlayOneShot(kept);
    source->PlayOneShot(gone);
    EXPECT_TRUE(Mix_Playing(ChannelOf(0)));
    // Handle 0 marks a voice that the backend isn't playing. It still counts as a voice of the
    // source and runs on the frame clock.
    EXPECT_EQ(source->voices()[1].handle, 0);
    EXPECT_TRUE(log.Contains("Couldn't decode audio clip 'Gone'"));
    EXPECT_EQ(source->voices().size(), 2u);  // the game still hears both
}

TEST_F(MixerTest, ALongFileClipIsStreamedWithVolumePauseAndStop) {
    ASSERT_NE(mixer, nullptr);
    testsupport::TempDir dir;
    // One second over the limit, so the clip is long enough to be streamed rather than decoded
    // whole.
    const float seconds = MixerAudioBackend::kStreamSeconds + 1;
    WriteFile(dir.file("Music.wav"), ToneWav(seconds));
    WriteFile(dir.file("Other.wav"), ToneWav(seconds));
    AudioClipPtr music = AudioClip::LoadFile(dir.file("Music.wav"));
    ASSERT_TRUE(music);
    EXPECT_NEAR(music->length(), seconds, 1e-3f);
    source->clip = music;
    source->loop = true;
    source->Play();
    int handle = source->voices().at(0).handle;
    EXPECT_TRUE(mixer->IsStreamed(handle));
    EXPECT_TRUE(Mix_PlayingMusic());
    source->SetVolume(0.5f);
    engine.Frame(kFrame);
    EXPECT_EQ(Mix_VolumeMusic(-1), 64);
    // A second long clip while the stream is taken plays from a decoded copy on a channel.
    source->PlayOneShot(AudioClip::LoadFile(dir.file("Other.wav")));
    // SDL_mixer plays one music stream at a time, and the looping clip holds it.
    EXPECT_FALSE(mixer->IsStreamed(source->voices().at(1).handle));
    EXPECT_GE(ChannelOf(1), 0);
    source->Pause();
    engine.Frame(kFrame);
    EXPECT_TRUE(Mix_PausedMusic());
    source->Stop();
    EXPECT_FALSE(Mix_PlayingMusic());
    EXPECT_EQ(mixer->channelsInUse(), 0);
    // Short file clips are decoded as before.
    WriteFile(dir.file("Short.wav"), ToneWav(1.f));
    // Stop has cleared the voices, so this one-shot is voice 0. The stream is free again by now,
    // which leaves the clip's length as the reason for not using it.
    source->PlayOneShot(AudioClip::LoadFile(dir.file("Short.wav")));
    EXPECT_FALSE(mixer->IsStreamed(source->voices().at(0).handle));
}

// The length from a PCM file's header is what decoding the whole file tells.
TEST_F(AudioClipTest, HeaderLengthsMatchTheDecodedFile) {
    // Builds a WAV byte by byte so that the cases can vary what ToneWav doesn't: the format tag,
    // the sample width, the extensible header and a chunk ahead of the data.
    auto pcm = [](unsigned tag, unsigned channels, unsigned rate, unsigned bits, unsigned frames,
                  bool extensible, std::vector<std::uint8_t> extraChunk) {
        std::vector<std::uint8_t> out;
        // Writes the lowest byte first, as RIFF requires: 22 in two bytes becomes 0x16 0x00.
        auto put = [&](std::uint32_t v, int n) {
            for (int i = 0; i < n; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
        };
        auto tagText = [&](const char* t) {
            for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(t[i]));
        };
        // A block is one frame over all channels: 24-bit stereo takes 2 * 24 / 8 = 6 bytes, so 777
        // frames are 4662 bytes of data.
        unsigned block = channels * bits / 8, data = block * frames, fmtSize = extensible ? 40 : 16;
        tagText("RIFF");
        // The RIFF size counts everything after itself. For the 8-bit mono case that is 4 + 8 + 16
        // + 0 + 8 + 1000 = 1036.
        put(4 + 8 + fmtSize + extraChunk.size() + 8 + data, 4);
        tagText("WAVE");
        tagText("fmt ");
        put(fmtSize, 4);
        put(extensible ? 0xFFFE : tag, 2);
        put(channels, 2);
        put(rate, 4);
        put(rate * block, 4);
        put(block, 2);
        put(bits, 2);
        if (extensible) {
            // The extension is 22 bytes long: 2 for the valid bits, 4 for the speaker mask and 16
            // for the subformat GUID. With its own 2-byte size field it brings the format chunk
            // from 16 to 40 bytes.
            put(22, 2);
            put(bits, 2);
            // Speaker mask: 3 is front left plus front right, 4 is front centre.
            put(channels == 2 ? 3 : 4, 4);
            put(tag, 2);  // the subformat GUID starts with the format tag
            const std::uint8_t rest[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                           0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
            for (std::uint8_t b : rest) out.push_back(b);
        }
        for (std::uint8_t b : extraChunk) out.push_back(b);
        tagText("data");
        put(data, 4);
        for (unsigned i = 0; i < data; ++i) out.push_back(static_cast<std::uint8_t>(i * 7));
        return out;
    };
    // The size field says 3 and leaves out the padding byte. A reader that steps on by 3 instead
    // of 4 would miss the data chunk behind it.
    std::vector<std::uint8_t> list = {'L', 'I', 'S', 'T', 3, 0, 0, 0, 'a', 'b', 'c', 0};  // odd size, padded
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
    };
    std::vector<Case> cases = {
        {"16-bit stereo", ToneWav(0.3f, 2, 22050)},
        {"8-bit mono", pcm(1, 1, 11025, 8, 1000, false, {})},
        {"24-bit stereo", pcm(1, 2, 48000, 24, 777, false, {})},
        {"32-bit float", pcm(3, 1, 44100, 32, 500, false, {})},
        {"extensible 16-bit", pcm(1, 2, 44100, 16, 1234, true, {})},
        {"a chunk before the data", pcm(1, 1, 8000, 16, 300, false, list)},
    };
    for (const Case& c : cases) {
        std::string path = dir.file("case.wav");
        WriteFile(path, c.bytes);
        AudioClipPtr clip = AudioClip::LoadFile(path);
        ASSERT_TRUE(clip) << c.what;
        SDL_AudioSpec spec{};
        Uint8* data = nullptr;
        Uint32 length = 0;
        // SDL decodes the whole file and so gives a length that doesn't depend on the clip's own
        // reading of the header.
        ASSERT_TRUE(SDL_LoadWAV(path.c_str(), &spec, &data, &length)) << c.what << ": " << SDL_GetError();
        SDL_FreeWAV(data);
        EXPECT_EQ(clip->frequency(), spec.freq) << c.what;
        EXPECT_EQ(clip->channels(), spec.channels) << c.what;
        // The sample width comes from SDL's output format, not from the file, because SDL widens
        // 24-bit samples to 32: 777 stereo frames decode to 6216 bytes, and 6216 / (4 * 2) = 777.
        EXPECT_EQ(clip->samples(),
                  static_cast<int>(length / (SDL_AUDIO_BITSIZE(spec.format) / 8 * spec.channels)))
            << c.what;
        std::filesystem::remove(path);
    }
}

TEST_F(MixerTest, ManyOneShotsGrowTheChannelPoolUpToItsLimit) {
    ASSERT_NE(mixer, nullptr);
    auto tick = AudioClip::FromWavBytes("Tick", ToneWav(1.f));
    // No frame runs during the loop, so none of the one-second clips can end and give its channel
    // back.
    for (int i = 0; i < MixerAudioBackend::kMaxChannels + 5; ++i) source->PlayOneShot(tick);
    EXPECT_EQ(mixer->channelsInUse(), MixerAudioBackend::kMaxChannels);
    // The ones beyond the pool are silent but still count for the game.
    EXPECT_EQ(source->voices().size(), static_cast<size_t>(MixerAudioBackend::kMaxChannels + 5));
    EXPECT_EQ(source->voices().back().handle, 0);
}

}  // namespace
