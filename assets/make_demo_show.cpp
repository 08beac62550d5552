// Writes the demo show: a two-minute MIDI script (one message a line,
// "seconds status data1 data2") that plays the bundled set like a VJ would:
// layers faded in and out on every effect, pictures and movies, parameter
// sweeps, bus A/B crossfades, tempo changes, the feedback picture, the
// frei0r bank's filters and generators and the shader bank; layers laid on
// in the add, screen and multiply blend modes, beat-locked fades and
// crossfades, and a picture cut on the beat.
// Effects are named; their slots come from the staged effect bank, read as
// the engine's scan fills it, so adding an effect moves no number here.
//   make_demo_show OUT.txt STAGE
#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "moruControllers.h"
#include "staged_effect_slots.h"

namespace {

// Texture slots of the bundled banks: 0 is the feedback picture; sub-bank 01
// and 04 start with their movies.
enum Texture {
    Feedback = 0,
    Movie1 = 8, Movie2 = 9, Movie3 = 10,
    Movie4 = 32, Movie5 = 33, Movie6 = 34,
};

constexpr int kControlChange = 0xB0;
// Values of the beat-locked fade controllers: below 64 to 0, from 64 to
// 127; value % 64 = 3 is 8 beats.
constexpr int kFadeInEightBeats = 64 + 3;
constexpr int kFadeOutEightBeats = 3;
constexpr int kToBusAEightBeats = 3;
// Values of the blend mode controller, one inside each of its ranges.
constexpr int kAlphaOver = 0, kAdd = 32, kScreen = 64, kMultiply = 96;

struct Message {
    double seconds;
    int status, data1, data2;
};

struct Layer {
    int track;
    const char *effect;
    int texture, side;
    double in, out;  // fully up from in + 2 s, down to 0 at out
    int peak;
    bool onTheBeat = false;  // fades of 8 beats (controller 90) instead of the 2 s ramps
};

struct Sweep {
    int track, param;  // param 1..16
    double from, to;
    int v0, v1;
};

class Show {
public:
    void send(double t, int channel, int controller, int value)
    {
        messages_.push_back({t, kControlChange | channel, controller, value});
    }
    // A straight ramp of one controller, ten steps a second.
    void ramp(int channel, int controller, double from, double to, int v0, int v1)
    {
        const int steps = std::max(1, static_cast<int>((to - from) * 10));
        for (int i = 0; i <= steps; ++i) {
            const double f = static_cast<double>(i) / steps;
            send(from + (to - from) * f, channel, controller, v0 + static_cast<int>((v1 - v0) * f + (v1 > v0 ? 0.5 : -0.5)));
        }
    }
    // A layer on an effect the bank does not hold is reported and fails the run.
    void layer(const Layer &l, const std::map<std::string, int> &effectSlots)
    {
        const auto slot = effectSlots.find(l.effect);
        if (slot == effectSlots.end()) {
            std::fprintf(stderr, "make_demo_show: no effect %s in the staged bank\n", l.effect);
            missing_ = true;
            return;
        }
        send(l.in, l.track, MORU_CC_EFFECT, slot->second);
        send(l.in, l.track, MORU_CC_TEXTURE, l.texture);
        send(l.in, l.track, MORU_CC_SIDE, l.side);
        if (l.onTheBeat) {
            // In over 8 beats; out over 8 beats starting early enough to
            // land before the track's next layer at any of the show's tempos.
            send(l.in, l.track, MORU_CC_FADE_VOLUME, kFadeInEightBeats);
            send(l.out - 4.0, l.track, MORU_CC_FADE_VOLUME, kFadeOutEightBeats);
            return;
        }
        ramp(l.track, MORU_CC_VOLUME, l.in, l.in + 2.0, 0, l.peak);
        ramp(l.track, MORU_CC_VOLUME, l.out - 2.0, l.out, l.peak, 0);
    }
    void sweep(const Sweep &s) { ramp(s.track, MORU_CC_PARAM_FIRST + s.param - 1, s.from, s.to, s.v0, s.v1); }
    // The switcher's crossfader: one message for every channel.
    void crossfade(double from, double to, int v0, int v1)
    {
        for (int channel = 0; channel < 16; ++channel) ramp(channel, MORU_CC_CROSSFADE, from, to, v0, v1);
    }
    bool write(const char *path)
    {
        std::stable_sort(messages_.begin(), messages_.end(),
                         [](const Message &a, const Message &b) { return a.seconds < b.seconds; });
        std::FILE *file = std::fopen(path, "w");
        if (!file) return false;
        std::fprintf(file, "# morux demo show: seconds status data1 data2\n");
        for (const Message &m : messages_) {
            const long ms = static_cast<long>(m.seconds * 1000 + 0.5);
            std::fprintf(file, "%ld.%03ld %02x %d %d\n", ms / 1000, ms % 1000, m.status, m.data1, m.data2);
        }
        return std::fclose(file) == 0;
    }

    bool missing() const { return missing_; }

private:
    std::vector<Message> messages_;
    bool missing_ = false;
};

}  // namespace

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_demo_show OUT.txt STAGE\n");
        return 2;
    }
    const std::map<std::string, int> effectSlots = morux::stagedEffectSlots(argv[2]);
    Show show;
    show.send(0.0, 0, MORU_CC_SET_BPM, 30);  // 120 BPM
    show.crossfade(0.0, 0.0, 0, 0);

    const Layer layers[] = {
        {0, "tube1", 1, 0, 0.0, 18.0, 127},
        {1, "swirl", Movie1, 127, 8.0, 30.0, 127},
        {2, "vapor", 17, 0, 16.0, 40.0, 110},
        {3, "flicker", Movie3, 0, 18.0, 34.0, 100},
        {4, "ripple", 3, 0, 24.0, 48.0, 127, true},
        {5, "donut1", Movie2, 127, 32.0, 56.0, 120},
        {6, "meshview", 20, 127, 40.0, 64.0, 127},
        {7, "drift", 25, 0, 48.0, 72.0, 127},
        {8, "sheets", Movie4, 0, 56.0, 80.0, 120},
        {9, "room", 5, 127, 58.0, 84.0, 100},
        {10, "posters", 12, 127, 64.0, 90.0, 127},
        {11, "reelplay", Feedback, 0, 72.0, 96.0, 90},
        {12, "tube3d", Movie5, 0, 74.0, 100.0, 127},
        {1, "swirl", 22, 127, 86.0, 108.0, 127},
        {13, "tube1", Movie6, 127, 96.0, 116.0, 127},
        {14, "vapor", 28, 0, 98.0, 118.0, 100},
        {15, "ripple", 7, 127, 100.0, 120.0, 127},
        {3, "flicker", 30, 0, 104.0, 120.0, 110},
        // frei0r: filters on movies and the feedback picture, two generators.
        {0, "pixeliz0r", Movie1, 0, 20.0, 36.0, 110},
        {2, "cartoon", Movie2, 127, 42.0, 60.0, 120},
        {4, "plasma", 1, 0, 50.0, 66.0, 80},
        {5, "vertigo", Feedback, 127, 66.0, 84.0, 100},
        {7, "glow", Movie4, 0, 76.0, 92.0, 110},
        {8, "rgbsplit0r", Movie5, 127, 84.0, 100.0, 110},
        {10, "lissajous0r", 1, 0, 92.0, 108.0, 90},
        {0, "distort0r", Movie3, 0, 100.0, 116.0, 120},
        // ISF shaders of the bundled shader bank in the gaps of the tracks
        // above; they follow the beat through their beatPhase inputs.
        {0, "plasma_cycle", 1, 127, 40.0, 58.0, 90},
        {0, "chroma_split", 25, 0, 60.0, 78.0, 100},
        {2, "kaleido", Movie2, 0, 62.0, 80.0, 110},
        {4, "echo_trails", Movie3, 127, 68.0, 86.0, 120},
        {5, "beat_pulse", 17, 0, 86.0, 104.0, 110},
        {6, "pixel_steps", 20, 0, 66.0, 86.0, 110},
        {7, "tunnel_rings", 1, 127, 94.0, 112.0, 100},
        {9, "wipe_on_beat", 5, 127, 86.0, 104.0, 110},  // from the picture to the feedback
        {11, "strobe_tint", 12, 127, 98.0, 116.0, 90},
    };
    for (const Layer &l : layers) show.layer(l, effectSlots);

    const Sweep sweeps[] = {
        {0, 1, 2.0, 16.0, 63, 127},    // tube1 T Speed
        {0, 2, 4.0, 16.0, 63, 20},     // tube1 R Speed
        {1, 9, 10.0, 28.0, 63, 127},   // swirl Twist Phase
        {1, 10, 10.0, 28.0, 63, 110},  // swirl Twist Scale
        {2, 1, 18.0, 38.0, 63, 127},   // vapor Rotation
        {2, 2, 18.0, 38.0, 63, 100},   // vapor Speed
        {3, 1, 20.0, 32.0, 127, 40},   // flicker Blink Speed X
        {4, 9, 26.0, 46.0, 0, 127},    // ripple Water Drop X
        {4, 10, 26.0, 46.0, 127, 0},   // ripple Water Drop Y
        {5, 3, 34.0, 54.0, 63, 127},   // donut1 Rot H
        {5, 4, 34.0, 54.0, 63, 10},    // donut1 Rot V
        {6, 16, 42.0, 62.0, 0, 127},   // meshview OBJ id: every mesh in turn
        {6, 4, 42.0, 62.0, 63, 127},   // meshview Rot Z
        {6, 5, 42.0, 62.0, 63, 100},   // meshview Rot X
        {7, 1, 50.0, 70.0, 63, 120},   // drift TexScale H
        {7, 5, 50.0, 70.0, 63, 127},   // drift TexRot H
        {8, 1, 58.0, 78.0, 63, 127},   // sheets Speed X
        {8, 3, 58.0, 78.0, 63, 90},    // sheets Rotation
        {9, 1, 60.0, 82.0, 63, 100},   // room Rotation X
        {9, 2, 60.0, 82.0, 63, 30},    // room Rotation Y
        {10, 5, 66.0, 88.0, 63, 127},  // posters Speed X
        {10, 3, 66.0, 88.0, 127, 60},  // posters Scale X
        {11, 1, 74.0, 94.0, 63, 70},   // reelplay TexScale X on the feedback
        {11, 3, 74.0, 94.0, 63, 80},   // reelplay TexRot
        {12, 9, 76.0, 98.0, 63, 127},  // tube3d Speed
        {12, 10, 76.0, 98.0, 63, 0},   // tube3d Rotation
        {1, 3, 88.0, 106.0, 63, 127},  // swirl T Rot
        {13, 2, 98.0, 114.0, 63, 127}, // tube1 R Speed
        {15, 9, 102.0, 118.0, 127, 0}, // ripple Water Drop X
        {0, 1, 22.0, 34.0, 10, 60},    // pixeliz0r Block width
        {5, 2, 68.0, 82.0, 40, 110},   // vertigo Zoomrate
        {7, 1, 78.0, 90.0, 20, 100},   // glow Blur
        {8, 1, 86.0, 98.0, 0, 80},     // rgbsplit0r Vertical split distance
        {0, 2, 102.0, 114.0, 20, 90},  // distort0r Frequency
        {0, 1, 42.0, 56.0, 30, 110},   // plasma_cycle Scale
        {0, 1, 62.0, 76.0, 20, 110},   // chroma_split Spread
        {2, 1, 64.0, 78.0, 30, 100},   // kaleido Segments: 4 to 8
        {4, 2, 70.0, 84.0, 63, 110},   // echo_trails Twist
        {5, 1, 88.0, 102.0, 40, 127},  // beat_pulse Pulse depth
        {9, 1, 88.0, 102.0, 0, 127},   // wipe_on_beat Progress
    };
    for (const Sweep &s : sweeps) show.sweep(s);

    // Bus A to B and back; tempo changes.
    show.crossfade(12.0, 16.0, 0, 127);
    show.crossfade(44.0, 50.0, 127, 30);
    show.crossfade(62.0, 66.0, 30, 110);
    // To bus A on the beat: 8 beats from 90 s.
    show.send(90.0, MORU_SYSTEM_CHANNEL, MORU_CC_FADE_CROSSFADE, kToBusAEightBeats);
    show.crossfade(106.0, 110.0, 0, 64);
    // Blend modes: the tunnel added on, the next tube screened, the room
    // multiplied over what lies under it (and back to alpha over after).
    show.send(74.0, 12, MORU_CC_BLEND_MODE, kAdd);
    show.send(96.0, 13, MORU_CC_BLEND_MODE, kScreen);
    show.send(58.0, 9, MORU_CC_BLEND_MODE, kMultiply);
    show.send(85.0, 9, MORU_CC_BLEND_MODE, kAlphaOver);
    // The swirl's picture changes to a movie on the next beat after 100 s.
    show.send(100.0, 1, MORU_CC_TEXTURE_ON_BEAT, Movie1);
    show.send(20.0, 0, MORU_CC_SET_BPM, 32);  // 128 BPM
    show.send(60.0, 0, MORU_CC_SET_BPM, 35);  // 140 BPM
    for (int i = 0; i < 10; ++i) show.send(80.0 + i * 0.5, 0, MORU_CC_NUDGE_BPM, 126);  // +10 BPM
    show.send(86.0, 0, MORU_CC_BEAT_DIVISOR, 2);  // half-beat cycles
    show.send(100.0, 0, MORU_CC_BEAT_DIVISOR, 1);
    show.send(104.0, 0, MORU_CC_SET_BPM, 31);  // 124 BPM

    if (show.missing()) return 1;
    if (!show.write(argv[1])) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}
