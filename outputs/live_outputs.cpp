#define GL_GLEXT_PROTOTYPES 1
#include "live_outputs.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>

#include "output_target.h"
#include "video_writer_module.h"

namespace morux {

namespace {

constexpr size_t kTargetRoom = 4096;
constexpr int kIndicatorSide = 12;
constexpr int kIndicatorLeft = 60;  // right of the fps panel (54 wide)
constexpr int kIndicatorTop = 4;

int64_t steadyMicros()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

LiveOutputSettings settingsOf(const char *label, bool reconnect)
{
    LiveOutputSettings settings;
    settings.label = label;
    settings.reconnect = reconnect;
    return settings;
}

}  // namespace

OutputRegion recordIndicatorRect(int screenHeight)
{
    return {kIndicatorLeft, screenHeight - kIndicatorTop - kIndicatorSide, kIndicatorSide, kIndicatorSide};
}

OutputRegion streamIndicatorRect(int screenHeight)
{
    OutputRegion rect = recordIndicatorRect(screenHeight);
    rect.x += kIndicatorSide + kIndicatorSide / 2;
    return rect;
}

OutputRegion outputSizeOf(const OutputRegion &region)
{
    return {region.x, region.y, std::max(2, region.width & ~1), std::max(2, region.height & ~1)};
}

LiveOutputs::LiveOutputs(OutputOptions options, int screenWidth, int screenHeight)
    : options_(std::move(options)),
      screenWidth_(screenWidth),
      screenHeight_(screenHeight),
      record_(settingsOf("record", false)),
      stream_(settingsOf("stream", true))
{
    recordTarget_.target.reserve(kTargetRoom);
    recordTarget_.codec = options_.recordCodec;
    recordTarget_.live = streamTarget_.live = true;
    streamTarget_.target = options_.stream;
    streamTarget_.codec = "h264";
    // A program started with the recording on records from its first frame:
    // the encoder is loaded now, at start-up, not while the frames wait.
    if (!options_.record.empty()) videoWriterModule();
    // Known at start-up, so switching the stream on only reports it.
    const std::string scheme = urlScheme(options_.stream);
    if (options_.stream.empty())
        std::snprintf(streamProblem_, sizeof streamProblem_, "stream: no URL to stream to; start morux with --stream URL");
    else if (scheme.empty() || !ffmpegWritesScheme(scheme))
        std::snprintf(streamProblem_, sizeof streamProblem_, "stream: %s: unknown URL scheme; this FFmpeg writes %s",
                      options_.stream.c_str(), ffmpegOutputSchemes().c_str());
}

void LiveOutputs::note(const char *line)
{
    std::fprintf(stderr, "%s\n", line);
    std::snprintf(note_, sizeof note_, "%s", line);
}

void LiveOutputs::startRecord(const OutputRegion &size)
{
    char name[kTargetRoom];
    recordTakeName(options_.record, ++recordTakes_, std::time(nullptr), name, sizeof name);
    recordTarget_.target.assign(name);
    recordTarget_.layout = layoutFor(recordTarget_.codec, size);
    recordTarget_.width = size.width;
    recordTarget_.height = size.height;
    record_.start(recordTarget_);
}

void LiveOutputs::startStream(const OutputRegion &size)
{
    if (streamProblem_[0] != '\0') {
        note(streamProblem_);
        return;
    }
    streamTarget_.layout = layoutFor(streamTarget_.codec, size);
    streamTarget_.width = size.width;
    streamTarget_.height = size.height;
    stream_.start(streamTarget_);
}

// The planes where the encoder takes them and the picture's sides are even
// (whole 2 x 2 chroma blocks); RGBA for the rest.
PictureLayout LiveOutputs::layoutFor(const std::string &codec, const OutputRegion &size)
{
    const PictureLayout layout = cheapestLayoutFor(codec);
    return layout == PictureLayout::Yuv420pPlanes && (size.width % 2 != 0 || size.height % 2 != 0)
               ? PictureLayout::RgbaBottomUp
               : layout;
}

// The planes are drawn on the GPU where the pass is worth it and the width
// is a multiple of 8 (four codes a texel, Cb and Cr rows each a whole number
// of texels); otherwise the RGBA read-back is converted as the frame hands it
// over (LiveOutput::offerRgbaAsPlanes).
bool LiveOutputs::planesOnGpu() { return planesPass_.usable() && size_.width % 8 == 0; }

bool LiveOutputs::takes(const LiveOutput &output, const VideoWriterOptions &target, Readback readback)
{
    if (!output.running()) return false;
    const bool planes = target.layout == PictureLayout::Yuv420pPlanes;
    return readback == Readback::GpuPlanes ? planes && planesOnGpu() : !planes || !planesOnGpu();
}

bool LiveOutputs::reads(Readback readback)
{
    return takes(record_, recordTarget_, readback) || takes(stream_, streamTarget_, readback);
}

// At the end of the program the last pictures may wait for room: nothing
// is drawn any more, and the file should end with what was shown.
void LiveOutputs::offer(Readback readback, const uint8_t *picture, int64_t timeMicros)
{
    const auto give = [&](LiveOutput &output, const VideoWriterOptions &target) {
        if (!takes(output, target, readback)) return;
        if (readback == Readback::Rgba && target.layout == PictureLayout::Yuv420pPlanes)
            output.offerRgbaAsPlanes(picture, size_.width, size_.height, timeMicros, ending_);
        else
            output.offer(picture, timeMicros, ending_);
    };
    give(record_, recordTarget_);
    give(stream_, streamTarget_);
}

void LiveOutputs::offerRgba(void *self, const uint8_t *picture, int64_t timeMicros)
{
    static_cast<LiveOutputs *>(self)->offer(Readback::Rgba, picture, timeMicros);
}

void LiveOutputs::offerPlanes(void *self, const uint8_t *picture, int64_t timeMicros)
{
    static_cast<LiveOutputs *>(self)->offer(Readback::GpuPlanes, picture, timeMicros);
}

void LiveOutputs::drainReadbacks()
{
    rgbaReadback_.drain(offerRgba, this);
    planesReadback_.drain(offerPlanes, this);
}

// Starts the read-back of the block in each layout a running output takes;
// a layout no output takes any more (its output ended by a fault) forgets
// its pictures, so a later output does not get them.
void LiveOutputs::read(const OutputRegion &block)
{
    const int64_t now = steadyMicros();
    if (!reads(Readback::Rgba)) rgbaReadback_.discard();
    if (!reads(Readback::GpuPlanes)) planesReadback_.discard();
    if (reads(Readback::Rgba)) rgbaReadback_.read(block.x, block.y, block.width, block.height, now, offerRgba, this);
    if (reads(Readback::GpuPlanes) && planesPass_.draw(block.x, block.y, block.width, block.height)) {
        GLint readFramebuffer = 0;
        glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFramebuffer);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, planesPass_.framebuffer());
        planesReadback_.read(0, 0, block.width / 4, block.height + block.height / 2, now, offerPlanes, this);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(readFramebuffer));
    }
}

void LiveOutputs::frame(const OutputRegion &region, bool &recordOn, bool &streamOn)
{
    // The encoder (morulib/videowriter.so) is loaded off the frame loop when
    // an output is first switched on: until it is in, the switch stays on
    // and nothing starts (nothing can be running before it).
    if (((recordOn && !recordOn_) || (streamOn && !streamOn_)) && !videoWriterModuleReady()) return;
    const bool wasRunning = record_.running() || stream_.running();
    if (!wasRunning) size_ = outputSizeOf(region);
    // Pictures still in flight belong to an output about to stop.
    if ((recordOn_ && !recordOn) || (streamOn_ && !streamOn)) drainReadbacks();
    if (recordOn && !recordOn_) startRecord(size_);
    if (!recordOn && recordOn_) record_.stop();
    if (streamOn && !streamOn_) startStream(size_);
    if (!streamOn && streamOn_) stream_.stop();
    // An output a fault ended (or that could not start) is off again, so the
    // next "on" starts it anew.
    recordOn = recordOn_ = record_.running();
    streamOn = streamOn_ = stream_.running();
    const bool running = recordOn || streamOn;
    if (running) {
        // The size stays as started; the block follows the region's corner,
        // kept inside the screen.
        const int x = std::clamp(region.x, 0, std::max(0, screenWidth_ - size_.width));
        const int y = std::clamp(region.y, 0, std::max(0, screenHeight_ - size_.height));
        read({x, y, size_.width, size_.height});
    } else if (reading_) {
        rgbaReadback_.discard();
        planesReadback_.discard();
    }
    reading_ = running;
    reportDrops(steadyMicros());
}

// Pictures the encoders could not take: one line a second per output.
void LiveOutputs::reportDrops(int64_t nowMicros)
{
    if (nowMicros - lastDropReport_ < 1000000) return;
    lastDropReport_ = nowMicros;
    for (LiveOutput *output : {&record_, &stream_}) {
        if (const uint32_t dropped = output->takeDropped()) {
            char line[LiveOutput::kMessageBytes];
            std::snprintf(line, sizeof line, "%s: %u frames dropped in the last second, the encoder is behind",
                          output == &record_ ? "record" : "stream", dropped);
            note(line);
        }
    }
}

bool LiveOutputs::takeLine(char *out, size_t size)
{
    if (note_[0] != '\0') {
        std::snprintf(out, size, "%s", note_);
        note_[0] = '\0';
        return true;
    }
    return record_.takeMessage(out, size) || stream_.takeMessage(out, size);
}

void LiveOutputs::drawIndicator() const
{
    const bool recording = record_.running(), streaming = stream_.running();
    if (!recording && !streaming) return;
    glPushAttrib(GL_ENABLE_BIT | GL_VIEWPORT_BIT | GL_CURRENT_BIT);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glViewport(0, 0, screenWidth_, screenHeight_);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0, screenWidth_, 0, screenHeight_, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glColor3f(1.0f, 0.0f, 0.0f);
    glBegin(GL_QUADS);
    for (const OutputRegion &r :
         {recording ? recordIndicatorRect(screenHeight_) : OutputRegion{}, streaming ? streamIndicatorRect(screenHeight_) : OutputRegion{}}) {
        if (r.width == 0) continue;
        glVertex2i(r.x, r.y);
        glVertex2i(r.x + r.width, r.y);
        glVertex2i(r.x + r.width, r.y + r.height);
        glVertex2i(r.x, r.y + r.height);
    }
    glEnd();
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopAttrib();
}

void LiveOutputs::finish()
{
    ending_ = true;
    if (reading_) drainReadbacks();
    reading_ = false;
    record_.stop();
    stream_.stop();
    record_.waitIdle();
    stream_.waitIdle();
    char line[LiveOutput::kMessageBytes];
    while (takeLine(line, sizeof line)) {
    }
}

}  // namespace morux
