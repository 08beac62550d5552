/*
 * Renders a MIDI script offline into a video file at a fixed frame rate, with no display and no
 * dropped frames. runOfflineRender works out the frame count, opens a headless GL context and a
 * VideoWriter, then runs one Engine display per frame while a FrameScriptSource feeds it the
 * script's messages. Each frame's pixels are read into a picture taken from EncodePipe and sent
 * back to it, and EncodePipe's worker thread encodes them with times derived from the frame index.
 * Drawing and encoding overlap, but a full pipe makes the drawing wait. Progress prints a rate
 * line as it goes and the figures for the steady part of the render at the end.
 */
#include "offline_render.h"

#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <fstream>
#include <iterator>
#include <mutex>
#include <thread>
#include <vector>

#include "engine.h"
#include "frame_schedule.h"
#include "frame_script_source.h"
#include "headless_gl.h"
#include "video_writer.h"

namespace morux {

namespace {

using Clock = std::chrono::steady_clock;

// Pictures between the drawing thread and the encoder: the encoder works on
// one while the next is drawn. Offline nothing is dropped: a full pipe makes
// the drawing wait.
class EncodePipe {
public:
    // The pictures are allocated once and move between free_ and queued_, so this count bounds how
    // far drawing can run ahead of encoding.
    static constexpr int kPictures = 3;

    EncodePipe(VideoWriter &writer, size_t pictureBytes, int fps) : writer_(writer), fps_(fps)
    {
        for (auto &picture : pictures_) {
            picture.resize(pictureBytes);
            free_.push_back(&picture);
        }
        // The worker starts last, once every picture is already in free_.
        worker_ = std::thread([this] { encodeAll(); });
    }

    // Joins the worker, so it never outlives the writer it refers to or the pictures it encodes.
    ~EncodePipe() { close(); }

    // A picture to draw into; nullptr once the encoder has failed.
    std::vector<uint8_t> *take()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        // Wakes on a failure too, so a drawing loop waiting for a picture is not left blocked.
        changed_.wait(lock, [this] { return !free_.empty() || failed_; });
        if (failed_) return nullptr;
        std::vector<uint8_t> *picture = free_.front();
        free_.pop_front();
        return picture;
    }

    // Until take() hands this picture out again, it belongs to the worker; the frame index becomes
    // its time there.
    void send(std::vector<uint8_t> *picture, int64_t frame)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        queued_.push_back({picture, frame});
        changed_.notify_all();
    }

    // Waits for every picture sent; false with *error set when one failed.
    bool close(std::string *error = nullptr)
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // The worker still writes everything queued before it returns, so close() loses no
            // sent picture unless a write failed.
            closing_ = true;
            changed_.notify_all();
        }
        if (worker_.joinable()) worker_.join();
        // join() orders the worker's last writes before these reads, so no lock is needed here.
        if (failed_ && error) *error = error_;
        return !failed_;
    }

private:
    struct Queued {
        std::vector<uint8_t> *picture;
        int64_t frame;
    };

    void encodeAll()
    {
        for (;;) {
            Queued next{};
            {
                std::unique_lock<std::mutex> lock(mutex_);
                changed_.wait(lock, [this] { return !queued_.empty() || closing_; });
                // Returns only once the queue is empty, so closing never cuts off pictures already
                // sent.
                if (queued_.empty()) return;
                next = queued_.front();
                queued_.pop_front();
            }
            std::string error;
            // The write runs outside the lock, so take() and send() are not held up by encoding.
            const bool written = writer_.write(next.picture->data(), frameMicros(next.frame, fps_), &error);
            std::lock_guard<std::mutex> lock(mutex_);
            free_.push_back(next.picture);
            if (!written) {
                failed_ = true;
                error_ = error;
                // After a failure the rest of the queue is not written, and take() returns nullptr
                // from then on.
                queued_.clear();
            }
            changed_.notify_all();
            if (!written) return;
        }
    }

    VideoWriter &writer_;
    int fps_;
    std::vector<uint8_t> pictures_[kPictures];
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::vector<uint8_t> *> free_;
    std::deque<Queued> queued_;
    bool closing_ = false;
    bool failed_ = false;
    std::string error_;
    std::thread worker_;
};

// Returns false only when the file cannot be opened; malformed lines are reported and skipped.
bool readScript(const std::string &path, MidiScript *script)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        std::fprintf(stderr, "morux: cannot read the MIDI script %s: %s\n", path.c_str(), std::strerror(errno));
        return false;
    }
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    *script = parseMidiScript(text.data(), text.size());
    for (const int line : script->malformedLines)
        std::fprintf(stderr, "morux: %s:%d: malformed MIDI script line skipped\n", path.c_str(), line);
    return true;
}

// The progress line: in place on a terminal, a line a second in a log.
class Progress {
public:
    // On a terminal (stderr is a tty) the line is rewritten in place.
    explicit Progress(int64_t total) : total_(total), start_(Clock::now()), last_(start_), inPlace_(isatty(2)) {}

    void frameDone(int64_t done)
    {
        const Clock::time_point now = Clock::now();
        // Prints at most once a second, but the last frame always prints.
        if (done < total_ && now - last_ < std::chrono::seconds(1)) return;
        last_ = now;
        char line[128];
        formatRenderProgress(line, sizeof line, done, total_, elapsed());
        // The trailing spaces cover what is left of a longer earlier line.
        std::fprintf(stderr, inPlace_ ? "\r%s   " : "%s\n", line);
        if (inPlace_ && done == total_) std::fputc('\n', stderr);
    }

    double elapsed() const { return std::chrono::duration<double>(Clock::now() - start_).count(); }

    // The rate figures count from the end of the first frame, which uploads
    // every texture and primes the movies: the steady rate of the show.
    void firstFrameDone()
    {
        steadyStart_ = Clock::now();
        steadyCpu_ = processCpuSeconds();
    }
    double steadyRate(int64_t frames) const
    {
        // frames - 1 leaves out the first frame; the caller asks only when frames > 1.
        return static_cast<double>(frames - 1) / std::chrono::duration<double>(Clock::now() - steadyStart_).count();
    }
    // CPU time of the whole process (the drawing and encoding threads
    // included) per frame: the steadier figure on a loaded machine.
    double steadyCpuMsPerFrame(int64_t frames) const
    {
        return (processCpuSeconds() - steadyCpu_) * 1000.0 / static_cast<double>(frames - 1);
    }

private:
    static double processCpuSeconds()
    {
        timespec now{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
        return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
    }

    int64_t total_;
    Clock::time_point start_, last_, steadyStart_;
    double steadyCpu_ = 0.0;
    bool inPlace_;
};

}  // namespace

int runOfflineRender(const RunOptions &options)
{
    const std::string &scriptPath = options.renderScript;
    MidiScript script;
    if (!readScript(scriptPath, &script)) return 1;
    // An explicit duration wins; otherwise the render lasts until the last message's time, and an
    // empty script gives 0 s, which leads to the error below.
    const double seconds = options.renderDuration > 0.0 ? options.renderDuration
                           : script.messages.empty()    ? 0.0
                                                        : script.messages.back().seconds;
    const int fps = options.renderFps;
    const int64_t frames = renderFrameCount(seconds, fps);
    if (frames <= 0) {
        std::fprintf(stderr, "morux: %s has no message after 0 s, so nothing to render; give --duration S\n",
                     scriptPath.c_str());
        return 2;
    }
    const int width = options.renderWidth, height = options.renderHeight;

    std::string error;
    std::unique_ptr<HeadlessGl> gl = HeadlessGl::create(width, height, &error);
    if (!gl) {
        std::fprintf(stderr, "morux: %s\n", error.c_str());
        return 1;
    }
    std::unique_ptr<VideoWriter> writer =
        VideoWriter::open({options.renderOut, width, height, options.outputCodec, fps}, &error);
    if (!writer) {
        std::fprintf(stderr, "morux: %s\n", error.c_str());
        return 1;
    }
    std::printf("render: %s to %s, %dx%d at %d frames/s, %lld frames (%.3f s), %s, GL %s\n", scriptPath.c_str(),
                options.renderOut.c_str(), width, height, fps, static_cast<long long>(frames),
                static_cast<double>(frames) / fps, options.outputCodec.c_str(), gl->renderer().c_str());
    std::fflush(stdout);

    Engine engine(width, height, 0, options);
    engine.initialise();
    FrameScriptSource scriptSource(std::move(script.messages), fps);
    engine.addControlSource(&scriptSource);

    // Four bytes a pixel, multiplied as size_t: 1920 x 1080 gives 8294400 bytes a picture.
    EncodePipe pipe(*writer, static_cast<size_t>(width) * height * 4, fps);
    Progress progress(frames);
    for (int64_t frame = 0; frame < frames; ++frame) {
        engine.display();
        std::vector<uint8_t> *picture = pipe.take();
        // A nullptr means the encoder failed; close() below reports its error.
        if (!picture) break;
        gl->readPixels(picture->data());
        pipe.send(picture, frame);
        // Called after frame 0 is handed over, so the steady figures start at the end of the first
        // frame.
        if (frame == 0) progress.firstFrameDone();
        progress.frameDone(frame + 1);
    }
    // The pipe is closed first, so the worker has stopped writing before the file is finished; on
    // a pipe failure finish() is not called.
    if (!pipe.close(&error) || !writer->finish(&error)) {
        std::fprintf(stderr, "\nmorux: %s\n", error.c_str());
        return 1;
    }
    // Skipped for a single frame, where the steady figures would divide by zero.
    if (frames > 1)
        std::printf("render: %lld frames in %.2f s (after the first: %.2f frames/s, %.1f CPU ms/frame) to %s\n",
                    static_cast<long long>(frames), progress.elapsed(), progress.steadyRate(frames),
                    progress.steadyCpuMsPerFrame(frames), options.renderOut.c_str());
    return 0;
}

}  // namespace morux
