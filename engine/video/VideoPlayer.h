#pragma once
// Plays a clip into a RenderTexture.
//
//   auto* player = go->AddComponent<VideoPlayer>();
//   player->SetUrl("https://host/clip.webm");   // or SetFilePath for a file the app chose
//   player->targetTexture = texture;           // shown by a RawImage
//   player->Prepare();                         // isPrepared() once the first picture decoded
//   player->Play();
//
// Sources:
// - SetUrl takes http and https addresses only. The clip is fetched through WebRequest (its TLS
//   rules and time-outs, at most kMaxDownloadBytes) into <persistent data>/VideoCache/, named
//   after a hash of the address, and played from that file; a cached copy is used without a
//   request. The video library never sees an address.
// - SetFilePath plays a local file the app itself names (packaged clips, tests). An address or a
//   path that came from outside must not reach it.
// A source that cannot be played (not a video, damaged, truncated, an unsupported codec, a failed
// download) never becomes prepared; the reason is in error() and logged once as a warning. A
// cached copy that does not play is deleted, so the next Prepare fetches it again.
//
// Threads: opening, checking and decoding run on a worker thread of the player, which keeps a
// few pictures ready ahead. Update (main thread) only moves the clock on and hands the newest due
// picture to targetTexture; the upload happens when the texture is drawn. A frame of the game
// never waits for the decoder. Playback follows real time (unscaled, idle waits included); an idle
// frame loop runs a frame when the next picture is due.
//
// Sound: clips play without sound; audio tracks are skipped (`mute` is kept on).
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "engine/Component.h"
#include "engine/video/RenderTexture.h"

namespace engine {

class WebRequest;
struct VideoPlayback;

class VideoPlayer : public Behaviour {
  public:
    VideoPlayer();
    ~VideoPlayer() override;

    /// Largest clip fetched from an address.
    static constexpr std::size_t kMaxDownloadBytes = 32u << 20;
    /// Clips kept in the cache folder; older ones are removed when a new one is saved.
    static constexpr int kMaxCachedClips = 8;
    /// The cache folder: <persistent data>/VideoCache.
    static std::string CacheFolder();
    /// The cache file of an address (a hash of it, and its extension when it is a known one).
    static std::string CacheFileName(const std::string& url);

    /// Where the pictures go (shared with what shows them).
    std::shared_ptr<RenderTexture> targetTexture;
    /// Starts again from the beginning at the end of the clip.
    bool isLooping = false;
    /// Clips play muted; there is no sound output.
    bool mute = true;

    /// The source: an http or https address (see above). Changing it stops what plays.
    void SetUrl(std::string url);
    const std::string& url() const { return url_; }
    /// The source: a local file chosen by the app.
    void SetFilePath(std::string path);
    const std::string& filePath() const { return filePath_; }

    /// Starts opening the source (a download first for an address); does nothing while a
    /// preparation runs or after it succeeded.
    void Prepare();
    bool isPrepared() const;
    /// Plays once prepared (Prepare is started when needed); no effect while playing.
    void Play();
    void Pause();
    /// Stops and lets go of the clip: time 0, not prepared.
    void Stop();
    /// Playing: Play was asked, the clip is prepared and has not run out.
    bool isPlaying() const;

    /// Seconds played.
    double time() const { return clock_; }
    /// Picture size and length of the prepared clip (0 before).
    int width() const;
    int height() const;
    double length() const;
    /// Why the last preparation failed; empty otherwise.
    const std::string& error() const { return error_; }
    /// Pictures handed to targetTexture (or dropped without one) since the clip was prepared.
    long framesShown() const { return framesShown_; }

    void Update() override;
    void OnDestroy() override;
    /// While a clip plays: the time until its next picture is due; otherwise only when
    /// something arrives (the worker wakes the frame loop when a clip is prepared or fails).
    double SecondsUntilChange() const override;

  private:
    void StartWorker(std::string path, std::shared_ptr<const std::string> body, bool cached);
    void StopWorker();
    void Fail(const std::string& why);

    std::string url_;
    std::string filePath_;
    std::unique_ptr<WebRequest> download_;
    std::string downloadPath_;
    std::shared_ptr<VideoPlayback> playback_;
    std::thread worker_;
    bool playing_ = false;
    bool finished_ = false;
    bool failureSeen_ = false;
    double clock_ = 0;
    double lastTick_ = -1;  // unscaled time of the last clock step; < 0 before the first
    long framesShown_ = 0;
    std::string error_;
};

}  // namespace engine
