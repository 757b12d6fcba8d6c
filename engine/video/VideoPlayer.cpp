/*
 * Plays a video clip from a local file or a web address by decoding it on a worker thread and
 * showing pictures on the main thread as they come due. A web clip is downloaded into a cache
 * folder first, unless a file for that address is already there. The worker saves and opens the
 * clip, then keeps a short queue of decoded pictures filled; Update advances the clock, takes due
 * pictures from the queue and hands the newest to the texture. Both sides meet only in the shared
 * playback object, which is replaced for each worker, so flags such as ended or failed never need
 * resetting.
 */
#include "engine/video/VideoPlayer.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <vector>

#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/FileUtil.h"
#include "engine/GameObject.h"
#include "engine/MainThread.h"
#include "engine/Time.h"
#include "engine/net/WebRequest.h"

namespace engine {

namespace fs = std::filesystem;

// What the player and its worker share. The worker fills `ready` (oldest first, at most kAhead
// pictures); the main thread takes the due ones and gives used pictures back through `spare`.
struct VideoPlayback {
    static constexpr std::size_t kAhead = 3;

    // Guards the two queues, stop, error, the sizes and the length. The atomics below are read
    // without it.
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::unique_ptr<VideoFrame>> ready;
    std::vector<std::unique_ptr<VideoFrame>> spare;
    bool stop = false;
    std::string error;  // set before failed
    int width = 0, height = 0;
    double length = 0;  // set before prepared

    // Separate from stop because VideoDecoder::Open polls an atomic and knows nothing of the
    // mutex; stop serves the waits on wake.
    std::atomic<bool> cancel{false};
    std::atomic<bool> prepared{false};
    std::atomic<bool> failed{false};
    std::atomic<bool> ended{false};
    std::atomic<bool> looping{false};

    void Fail(std::string why) {
        {
            std::lock_guard lock(mutex);
            error = std::move(why);
        }
        // Set only after the text is stored, so whoever sees the flag finds the reason already in
        // place.
        failed = true;
        WakeMainThread();
    }
    // A frame loop waiting idle for input runs a frame, in which the player sees the news.
    static void WakeMainThread() {
        MainThread::Post([] {});
    }
};

namespace {

bool IsWebAddress(const std::string& url) {
    auto starts = [&](const char* scheme) {
        std::size_t n = std::char_traits<char>::length(scheme);
        // The scheme alone is not an address: something must follow it. Letter case is ignored on
        // the url side only, so the schemes passed in must be lower case.
        if (url.size() <= n) return false;
        for (std::size_t i = 0; i < n; ++i)
            if (std::tolower(static_cast<unsigned char>(url[i])) != scheme[i]) return false;
        return true;
    };
    return starts("http://") || starts("https://");
}

// Keeps the newest kMaxCachedClips clips of the cache folder (a write in progress, a hidden
// temporary, is left alone).
void PruneCache(const fs::path& folder, const fs::path& keep) {
    std::error_code ec;
    std::vector<std::pair<fs::file_time_type, fs::path>> files;
    for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator();
         it.increment(ec))
        if (it->is_regular_file(ec) && it->path() != keep &&
            it->path().filename().string().rfind("clip-", 0) == 0)
            files.emplace_back(it->last_write_time(ec), it->path());
    // The clip in keep is not in the list but takes one place, hence one fewer than the limit may
    // stay besides it. Were the limit 4, three others would pass here and a fourth would cost the
    // oldest its place.
    if (static_cast<int>(files.size()) < VideoPlayer::kMaxCachedClips) return;
    std::sort(files.begin(), files.end(), [](auto& a, auto& b) { return a.first > b.first; });
    for (std::size_t i = VideoPlayer::kMaxCachedClips - 1; i < files.size(); ++i)
        fs::remove(files[i].second, ec);
}

struct Job {
    std::string path;
    std::shared_ptr<const std::string> body;  // a download to save at path first
    bool cached = false;                      // path is a cache file: remove it when it does not play
};

// Body of the worker thread. It holds its own reference to the playback and runs until stop is set
// or the clip cannot be saved or opened.
void Work(std::shared_ptr<VideoPlayback> p, Job job) {
    if (job.body) {
        fs::path file(job.path);
        std::string why;
        if (!EnsureDirectory(file.parent_path().string()) || !WriteFileDurably(job.path, *job.body, &why)) {
            p->Fail("cannot save the clip to '" + job.path + "': " + why);
            return;
        }
        // Gives up this reference to the downloaded bytes, as decoding reads from the file and
        // need not keep the whole clip in memory.
        job.body.reset();
        PruneCache(file.parent_path(), file);
    }
    std::string why;
    std::unique_ptr<VideoDecoder> decoder = VideoDecoder::Open(job.path, &why, {}, &p->cancel);
    if (!decoder) {
        // An Open broken off by cancel says nothing about the file, so the cache keeps it.
        // Otherwise removing it lets the next Prepare download the clip again instead of failing
        // on the same file.
        if (job.cached && !p->cancel) {
            std::error_code ec;
            fs::remove(job.path, ec);
        }
        p->Fail(why);
        return;
    }
    {
        std::lock_guard lock(p->mutex);
        p->width = decoder->width();
        p->height = decoder->height();
        p->length = decoder->duration();
    }
    double offset = 0;  // clip lengths played before this round (looping)
    for (;;) {
        std::unique_ptr<VideoFrame> frame;
        {
            std::unique_lock lock(p->mutex);
            // Sleeps while the queue is full. The picture is taken out under the lock but decoded
            // after it is released, so the main thread does not wait for a decode.
            p->wake.wait(lock, [&] { return p->stop || p->ready.size() < VideoPlayback::kAhead; });
            if (p->stop) return;
            if (!p->spare.empty()) {
                frame = std::move(p->spare.back());
                p->spare.pop_back();
            }
        }
        if (!frame) frame = std::make_unique<VideoFrame>();
        if (!decoder->DecodeNext(*frame)) {
            // Order matters: a decoding error ends playback even when looping, and Rewind runs
            // only when another round is wanted.
            bool again = decoder->error().empty() && p->looping && decoder->Rewind();
            if (again) {
                // Keeps picture times rising across rounds, as the player's clock does not go
                // back. With a 10 second clip, the picture at 0.5 in the second round is due at
                // 10.5.
                offset += decoder->duration();
                std::lock_guard lock(p->mutex);
                p->spare.push_back(std::move(frame));
                continue;
            }
            if (!decoder->error().empty())
                Debug::LogWarning("VideoPlayer: " + decoder->error() + " in '" + job.path + "'");
            p->ended = true;
            // Stays parked with the last pictures still queued for the main thread, until
            // StopWorker sets stop and joins.
            std::unique_lock lock(p->mutex);
            p->wake.wait(lock, [&] { return p->stop; });
            return;
        }
        frame->time += offset;
        {
            std::lock_guard lock(p->mutex);
            p->ready.push_back(std::move(frame));
        }
        // Comes after the push, so a prepared player has had a first picture queued. The exchange
        // makes only that first one wake the main thread.
        if (!p->prepared.exchange(true)) VideoPlayback::WakeMainThread();
    }
}

}  // namespace

VideoPlayer::VideoPlayer() = default;

VideoPlayer::~VideoPlayer() {
    StopWorker();
}

std::string VideoPlayer::CacheFolder() {
    const std::string& data = Application::persistentDataPath();
    return data.empty() ? std::string() : data + "/VideoCache";
}

std::string VideoPlayer::CacheFileName(const std::string& url) {
    // Query and fragment are cut off only to find the extension: "a/Clip.MP4?v=2" gives ".mp4". A
    // dot with a slash after it belongs to a host or folder and is ignored.
    std::string path = url.substr(0, url.find_first_of("?#"));
    std::string ext = ".video";
    if (std::size_t dot = path.rfind('.');
        dot != std::string::npos && path.find('/', dot) == std::string::npos) {
        std::string e = path.substr(dot);
        for (char& c : e) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        for (const char* known : {".webm", ".mp4", ".mkv", ".mov", ".m4v"})
            if (e == known) ext = e;
    }
    // Hashes the whole url, query included, so addresses differing only there are cached apart.
    return "clip-" + HashedName(url) + ext;
}

void VideoPlayer::SetUrl(std::string url) {
    // Setting the same source again leaves a running clip alone. Only one of url_ and filePath_ is
    // kept, and a change stops playback.
    if (url == url_ && filePath_.empty()) return;
    Stop();
    url_ = std::move(url);
    filePath_.clear();
}

void VideoPlayer::SetFilePath(std::string path) {
    if (path == filePath_ && url_.empty()) return;
    Stop();
    filePath_ = std::move(path);
    url_.clear();
}

void VideoPlayer::Fail(const std::string& why) {
    error_ = why;
    Debug::LogWarning("VideoPlayer '" + (gameObject() ? name() : std::string()) + "': " + why);
}

void VideoPlayer::Prepare() {
    // A failed playback still counts here, so trying again after the worker has failed takes a
    // Stop first.
    if (playback_ || download_) return;
    error_.clear();
    failureSeen_ = false;
    finished_ = false;
    if (!filePath_.empty()) {
        StartWorker(filePath_, nullptr, false);
        return;
    }
    if (url_.empty()) return Fail("no source set");
    if (!IsWebAddress(url_)) return Fail("only http and https addresses are played, not '" + url_ + "'");
    std::string folder = CacheFolder();
    if (folder.empty()) return Fail("no data folder to keep the clip in");
    std::string path = folder + "/" + CacheFileName(url_);
    std::error_code ec;
    if (fs::is_regular_file(path, ec)) {
        StartWorker(path, nullptr, true);
        return;
    }
    download_ = std::make_unique<WebRequest>(WebRequest::Get(url_));
    download_->SetMaxBodyBytes(std::min(kMaxDownloadBytes, WebRequest::defaults().maxBodyBytes));
    download_->Send();
    downloadPath_ = path;
}

void VideoPlayer::StartWorker(std::string path, std::shared_ptr<const std::string> body, bool cached) {
    // The old thread must be joined before worker_ is assigned: assigning over a joinable
    // std::thread terminates the program.
    StopWorker();
    playback_ = std::make_shared<VideoPlayback>();
    playback_->looping = isLooping;
    framesShown_ = 0;
    worker_ = std::thread(Work, playback_, Job{std::move(path), std::move(body), cached});
}

void VideoPlayer::StopWorker() {
    if (playback_) {
        playback_->cancel = true;
        {
            std::lock_guard lock(playback_->mutex);
            // Set under the mutex so the change cannot fall between the worker's check of stop and
            // its going to sleep, which would lose the wake-up and hang the join.
            playback_->stop = true;
        }
        playback_->wake.notify_all();
    }
    if (worker_.joinable()) worker_.join();
    playback_.reset();
}

bool VideoPlayer::isPrepared() const {
    return playback_ && playback_->prepared;
}

void VideoPlayer::Play() {
    if (!playback_ && !download_) Prepare();
    if (!playing_) {
        finished_ = false;
        // A negative tick means there is no earlier one to measure from, so time spent paused is
        // not added to the clock.
        lastTick_ = -1;
    }
    playing_ = true;
}

void VideoPlayer::Pause() {
    playing_ = false;
    lastTick_ = -1;
}

void VideoPlayer::Stop() {
    download_.reset();
    StopWorker();
    playing_ = false;
    finished_ = false;
    clock_ = 0;
    lastTick_ = -1;
}

bool VideoPlayer::isPlaying() const {
    return playing_ && isPrepared() && !finished_;
}

int VideoPlayer::width() const {
    if (!isPrepared()) return 0;
    std::lock_guard lock(playback_->mutex);
    return playback_->width;
}

int VideoPlayer::height() const {
    if (!isPrepared()) return 0;
    std::lock_guard lock(playback_->mutex);
    return playback_->height;
}

double VideoPlayer::length() const {
    if (!isPrepared()) return 0;
    std::lock_guard lock(playback_->mutex);
    return playback_->length;
}

void VideoPlayer::Update() {
    if (download_ && download_->isDone()) {
        // Taken out of download_ first, so the player no longer counts as downloading, and after a
        // failed fetch Prepare can start over.
        std::unique_ptr<WebRequest> done = std::move(download_);
        if (done->error()) {
            Fail("cannot fetch '" + url_ + "': " + *done->error());
        } else {
            StartWorker(downloadPath_, done->sharedText(), true);
        }
    }
    if (!playback_) return;
    if (playback_->failed && !failureSeen_) {
        failureSeen_ = true;
        std::lock_guard lock(playback_->mutex);
        Fail(playback_->error);
    }
    // Copied on every Update so a change during play reaches the worker, which reads it when it
    // runs out of pictures.
    playback_->looping = isLooping;
    if (!playing_ || finished_ || !playback_->prepared) return;

    // Real time, including the time an idle frame loop waited between pictures.
    const double now = Time::unscaledTimeAsDouble();
    if (lastTick_ >= 0) clock_ += now - lastTick_;
    lastTick_ = now;
    std::unique_ptr<VideoFrame> newest;
    bool empty;
    {
        std::lock_guard lock(playback_->mutex);
        // Skips pictures that are already late. With the clock at 0.07 and pictures at 0, 0.033
        // and 0.067, all three are taken, the last is shown and the others go back to spare.
        while (!playback_->ready.empty() && playback_->ready.front()->time <= clock_) {
            if (newest) playback_->spare.push_back(std::move(newest));
            newest = std::move(playback_->ready.front());
            playback_->ready.pop_front();
        }
        empty = playback_->ready.empty();
    }
    if (newest) {
        playback_->wake.notify_one();
        ++framesShown_;
        if (targetTexture) {
            // The picture goes back to the worker's spares when the texture lets go of it (or is
            // freed when the player has gone by then).
            std::weak_ptr<VideoPlayback> home = playback_;
            VideoFrame* raw = newest.release();
            // Must run without the mutex held: if the texture lets go of its previous picture
            // here, that picture's deleter locks the same mutex.
            targetTexture->SetFrame(std::shared_ptr<const VideoFrame>(raw, [home](const VideoFrame* f) {
                auto* frame = const_cast<VideoFrame*>(f);
                if (auto p = home.lock()) {
                    std::lock_guard lock(p->mutex);
                    p->spare.emplace_back(frame);
                } else {
                    delete frame;
                }
            }));
        } else {
            std::lock_guard lock(playback_->mutex);
            playback_->spare.push_back(std::move(newest));
        }
    }
    if (empty && playback_->ended) {
        // Out of pictures and not looping: the last one stays on the texture.
        finished_ = true;
    }
}

void VideoPlayer::OnDestroy() {
    Stop();
}

double VideoPlayer::SecondsUntilChange() const {
    // Main loop hint: how long it may idle before Update has a new picture to show.
    if (!playing_ || finished_ || !isPrepared()) return kNeverChanges;
    // Until the next picture is due: a 30 fps clip needs every second frame of a 60 fps loop.
    // Without a picture ready the worker is behind: look again next frame.
    std::lock_guard lock(playback_->mutex);
    if (lastTick_ < 0 || playback_->ready.empty()) return 0;
    // The loop asks again after waiting part of the time (SkipIdleTime moved the clock on).
    const double now = clock_ + (Time::unscaledTimeAsDouble() - lastTick_);
    // With the clock at 0.067, 0.010 passed since the last tick and the next picture at 0.100,
    // this gives 0.023. An overdue picture gives 0, not a negative wait.
    return std::max(0.0, playback_->ready.front()->time - now);
}

}  // namespace engine
