// LiveOutputs: the engine's live outputs, the recording and the stream, fed
// from one asynchronous read-back of the output region. The engine calls
// frame() once a display pass after the tracks drew (before the control
// surface), drawIndicator() after the surface, and finish() before the
// program ends.
//
// Threads: main thread only (it holds the GL context); each output encodes
// on a worker thread of its own (live_output.h). Nothing here allocates or
// waits in a display pass, except finish(), which waits for the files to be
// finalised.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "live_output.h"
#include "pbo_readback.h"
#include "yuv_planes_pass.h"

namespace morux {

struct OutputOptions {
    std::string record;               // --record FILE: started at once; later takes FILE-2, FILE-3 ...
    std::string recordCodec = "h264";  // --codec NAME: or an intra codec for editing (ffv1, utvideo, ...)
    std::string stream;               // --stream URL: started at once; controller MORU_CC_STREAM switches it
};

// The block of the screen an output shows, lower-left origin.
struct OutputRegion {
    int x = 0, y = 0, width = 0, height = 0;
};

// Where the indicator of each output sits on a screen of that height: a red
// square for the recording, one beside it for the stream, right of the fps
// panel at the top-left corner.
OutputRegion recordIndicatorRect(int screenHeight);
OutputRegion streamIndicatorRect(int screenHeight);

// The size an output of region takes: even width and height (the 4:2:0
// encoders need them), at least 2 x 2.
OutputRegion outputSizeOf(const OutputRegion &region);

class LiveOutputs {
public:
    LiveOutputs(OutputOptions options, int screenWidth, int screenHeight);

    // Main thread, once a display pass with the output region of this pass
    // and the switches of the routed controllers: starts or stops an output
    // when its switch changed, reads the region back while an output runs,
    // reports dropped pictures once a second. A switch whose output a fault
    // ended (or that cannot start) is set back to off.
    void frame(const OutputRegion &region, bool &recordOn, bool &streamOn);
    // Main thread: the small red squares of the outputs that run.
    void drawIndicator() const;
    // Main thread: the next line for the console (outputs opened, faults,
    // drops, summaries); false when there is none.
    bool takeLine(char *out, size_t size);
    // Main thread, at the end of the program: the pictures still in flight
    // go to the outputs, which are stopped and finalised.
    void finish();

    bool recording() const { return record_.running(); }
    bool streaming() const { return stream_.running(); }

private:
    // The two read-backs: the output region's RGBA, and the planes the GPU
    // pass drew.
    enum class Readback { Rgba, GpuPlanes };
    static void offerRgba(void *self, const uint8_t *picture, int64_t timeMicros);
    static void offerPlanes(void *self, const uint8_t *picture, int64_t timeMicros);
    void offer(Readback readback, const uint8_t *picture, int64_t timeMicros);
    static PictureLayout layoutFor(const std::string &codec, const OutputRegion &size);
    bool planesOnGpu();
    bool takes(const LiveOutput &output, const VideoWriterOptions &target, Readback readback);
    bool reads(Readback readback);
    void read(const OutputRegion &block);
    void drainReadbacks();
    void startRecord(const OutputRegion &size);
    void startStream(const OutputRegion &size);
    void reportDrops(int64_t nowMicros);
    void note(const char *line);

    OutputOptions options_;
    int screenWidth_, screenHeight_;
    LiveOutput record_;
    LiveOutput stream_;
    // An H.264 output takes the encoder's planes: converted on the GPU and
    // read back at 1.5 bytes a pixel where the renderer is a GPU, else read
    // back as RGBA and converted as the frame hands them over. The other
    // codecs take RGBA. Each read-back runs while an output takes it.
    YuvPlanesPass planesPass_;
    PboReadback rgbaReadback_, planesReadback_;
    VideoWriterOptions recordTarget_, streamTarget_;  // room reserved at construction
    OutputRegion size_;     // the size the running outputs were started with
    bool recordOn_ = false, streamOn_ = false;  // the switches as last seen
    bool reading_ = false;  // the read-back runs
    bool ending_ = false;   // finish() runs: the last pictures wait for room
    int recordTakes_ = 0;
    int64_t lastDropReport_ = 0;
    char note_[LiveOutput::kMessageBytes] = {};  // one line of our own for the console
    char streamProblem_[LiveOutput::kMessageBytes] = {};  // why the stream cannot start, if it cannot
};

}  // namespace morux
