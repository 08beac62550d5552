// The frei0r kind without GL: parameter mapping and reset, list files and the
// search path, working sizes, picture sampling, claim and the load checks,
// against the Debian plug-ins and the fake plug-in's variants.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "frei0r_effect.h"
#include "frei0r_kind.h"
#include "frei0r_list_file.h"
#include "frei0r_params.h"
#include "frei0r_phase.h"
#include "frei0r_picture.h"
#include "frei0r_plugin.h"

using namespace morux::frei0r;

namespace {

// The Debian frei0r plug-ins are loaded from here, so the tests that use them need those plug-ins
// installed.
const std::string kSystem = "/usr/lib/frei0r-1";
// The folder of the fake plug-in builds, given by the build as FAKE_FREI0R_DIR.
const std::string kFakes = FAKE_FREI0R_DIR;

// mkdtemp replaces the XXXXXX in place and creates the folder, so each call gives a new, empty
// folder.
std::string tempFolder()
{
    char pattern[] = "/tmp/frei0r_core_XXXXXX";
    return mkdtemp(pattern);
}

// The stream is a temporary, so the file is written and closed before the statement ends.
void writeFile(const std::string &path, const std::string &text) { std::ofstream(path) << text; }

// Packs a control change as the engine's messages hold it: status in the low byte, controller in
// the second, value in the third. For example, (3, 102, 127) gives 0xB3 | 102 << 8 | 127 << 16.
int32_t controlChange(int channel, int controller, int value)
{
    return 0xB0 | channel | controller << 8 | value << 16;
}

// Every line the kind logged while loading, and the effect, which stays null when the load is
// refused.
struct Loaded {
    std::vector<std::string> lines;
    std::unique_ptr<morux::Effect> effect;
};

// Uses a kind with an empty host view, which is enough for loading and parameters without GL.
Loaded loadCandidate(const morux::EffectCandidate &candidate)
{
    Loaded out;
    Frei0rKind kind(morux::EffectHostView{});
    out.effect = kind.load(candidate, [&](const char *line) { out.lines.emplace_back(line); });
    return out;
}

}  // namespace

TEST(Frei0rParams, LayoutTakesControllersInOrderAndCutsNames)
{
    // Controller costs: a double or bool takes 1, a colour 3 (R, G, B), a position 2 (X, Y) and a
    // string none, so this list needs 7.
    const std::vector<ParamInfo> params = {{"A very long parameter name", F0R_PARAM_DOUBLE},
                                           {"Tint", F0R_PARAM_COLOR},
                                           {"Label", F0R_PARAM_STRING},
                                           {"Centre", F0R_PARAM_POSITION},
                                           {"*Hidden?", F0R_PARAM_BOOL}};
    const ParamLayout layout = layoutParams(params);
    ASSERT_EQ(layout.controllerCount, 7);
    // The string counts as played although it takes no controller.
    EXPECT_EQ(layout.paramsPlayed, 5);
    EXPECT_EQ(layout.paramsLeftOut, 0);
    struct Row {
        int param, type, component;
        const char *name;
    };
    // Names are cut to 12 characters ("A very long " keeps its trailing space), components get a
    // suffix, and the leading '*' of "*Hidden?" becomes '_'.
    const Row rows[] = {{0, F0R_PARAM_DOUBLE, 0, "A very long "}, {1, F0R_PARAM_COLOR, 0, "Tint R"},
                        {1, F0R_PARAM_COLOR, 1, "Tint G"},        {1, F0R_PARAM_COLOR, 2, "Tint B"},
                        {3, F0R_PARAM_POSITION, 0, "Centre X"},   {3, F0R_PARAM_POSITION, 1, "Centre Y"},
                        {4, F0R_PARAM_BOOL, 0, "_Hidden?"}};
    for (int k = 0; k < 7; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(layout.bindings[k].param, rows[k].param);
        EXPECT_EQ(layout.bindings[k].type, rows[k].type);
        EXPECT_EQ(layout.bindings[k].component, rows[k].component);
        EXPECT_STREQ(layout.names[k].data(), rows[k].name);
    }
    // Controllers past the layout are named "*".
    for (int k = 7; k < kControllers; ++k) EXPECT_STREQ(layout.names[k].data(), "*");
}

// Once a parameter does not fit, it and every later one are left out, even the final double that
// would fit in the one remaining controller.
TEST(Frei0rParams, AParameterThatDoesNotFitAndAllAfterItKeepTheirDefaults)
{
    // 15 doubles, then a colour (needs 3, one left), then a double.
    std::vector<ParamInfo> params(15, ParamInfo{"d", F0R_PARAM_DOUBLE});
    params.push_back({"c", F0R_PARAM_COLOR});
    params.push_back({"e", F0R_PARAM_DOUBLE});
    const ParamLayout layout = layoutParams(params);
    EXPECT_EQ(layout.controllerCount, 15);
    EXPECT_EQ(layout.paramsPlayed, 15);
    EXPECT_EQ(layout.paramsLeftOut, 2);
}

TEST(Frei0rParams, ControllerValuesToFrei0rValuesAndBack)
{
    struct Case {
        int type, component;
        unsigned char controller;
        double expected;  // the component as frei0r holds it
        unsigned char shown;
    };
    // A controller value v gives v / 127. A bool is off below 64 and on from 64, and an on bool
    // shows as 127.
    const Case cases[] = {
        {F0R_PARAM_DOUBLE, 0, 0, 0.0, 0},      {F0R_PARAM_DOUBLE, 0, 127, 1.0, 127},
        {F0R_PARAM_DOUBLE, 0, 64, 64 / 127.0, 64}, {F0R_PARAM_BOOL, 0, 63, 0.0, 0},
        {F0R_PARAM_BOOL, 0, 64, 1.0, 127},     {F0R_PARAM_COLOR, 1, 127, 1.0, 127},
        {F0R_PARAM_COLOR, 2, 32, 32 / 127.0, 32}, {F0R_PARAM_POSITION, 0, 100, 100 / 127.0, 100},
        {F0R_PARAM_POSITION, 1, 0, 0.0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << "type " << c.type << " component " << c.component << " value "
                                          << int(c.controller));
        // The other components start at 0.5, so only the bound component can reach the expected
        // value.
        ParamValue value;
        value.position = f0r_param_position_t{0.5, 0.5};
        value.colour = f0r_param_color_t{0.5f, 0.5f, 0.5f};
        const ControllerBinding binding{0, c.type, c.component};
        applyControllerValue(value, binding, c.controller);
        double got = value.number;
        // Reads back just the component the binding names.
        if (c.type == F0R_PARAM_COLOR) got = c.component == 1 ? value.colour.g : value.colour.b;
        if (c.type == F0R_PARAM_POSITION) got = c.component == 0 ? value.position.x : value.position.y;
        EXPECT_NEAR(got, c.expected, 1e-6);
        EXPECT_EQ(controllerValueOf(value, binding), c.shown);
    }
    // Values outside 0..1 (some plug-ins' defaults) show clamped.
    ParamValue big;
    big.number = 7.5;
    // 7.5 shows as 127.
    EXPECT_EQ(controllerValueOf(big, ControllerBinding{0, F0R_PARAM_DOUBLE, 0}), 127);
}

TEST(Frei0rParams, ControllersReachTheInstanceAndResetRestoresTheDefaults)
{
    std::string why;
    std::unique_ptr<Plugin> plugin = Plugin::open(kFakes + "/fake_frei0r.so", why);
    ASSERT_TRUE(plugin) << why;
    const ParamLayout layout = layoutParams(plugin->params());
    f0r_instance_t instance = plugin->construct(16, 16);
    // The defaults are read from a fresh instance. Shown values round value × 127: 0.25 gives
    // 31.75 and so 32, 0.5 gives 63.5 and so 64, and 0.75 gives 95.25 and so 95.
    const ParamDefaults defaults = readDefaults(*plugin, instance, layout);
    // Shown defaults: 0.25 -> 32, colour (1, .5, 0) -> 127 64 0, position (.25, .75) -> 32 95, bool on -> 127.
    const unsigned char shown[] = {32, 127, 64, 0, 32, 95, 127};
    for (int k = 0; k < 7; ++k) EXPECT_EQ(defaults.controllerValues[k], shown[k]) << k;

    ChannelParams params(layout, defaults);
    // Controllers from 102 follow the layout in order: 102 is the double, 103 to 105 red, green
    // and blue, 106 and 107 the position, 108 the bool. 118 lies past them.
    const int32_t msg[] = {
        controlChange(3, 102, 127),  // the double: 1.0
        0x90 | 103 << 8 | 5 << 16,   // a note on, not a controller: ignored
        controlChange(3, 104, 0),    // green 0 (red and blue keep their defaults)
        controlChange(3, 107, 127),  // position y 1.0
        controlChange(3, 108, 10),   // bool off
        controlChange(3, 118, 99),   // past the parameters: ignored
        controlChange(3, 102, 64),   // a later value wins
    };
    params.decode(msg, static_cast<int>(sizeof msg / sizeof msg[0]));
    // decode only updates the channel's values; applyTo is what passes them to the instance.
    params.applyTo(*plugin, instance);
    double number = 0;
    f0r_param_color_t colour{};
    f0r_param_position_t position{};
    plugin->getParam(instance, &number, 0);
    EXPECT_NEAR(number, 64 / 127.0, 1e-9);
    plugin->getParam(instance, &colour, 1);
    // Red and blue keep the defaults 1.0 and 0.0 because only green was sent.
    EXPECT_FLOAT_EQ(colour.r, 1.0f);
    EXPECT_FLOAT_EQ(colour.g, 0.0f);
    EXPECT_FLOAT_EQ(colour.b, 0.0f);
    plugin->getParam(instance, &position, 2);
    EXPECT_DOUBLE_EQ(position.x, 0.25);
    EXPECT_DOUBLE_EQ(position.y, 1.0);
    plugin->getParam(instance, &number, 3);
    EXPECT_EQ(number, 0.0);
    // Controller index 2 is the colour's green.
    EXPECT_EQ(params.controllerValue(0), 64);
    EXPECT_EQ(params.controllerValue(2), 0);

    // reset goes back to the values read from the instance, not to the rounded controller values,
    // which is why 0.25 returns exactly.
    params.reset();
    params.applyTo(*plugin, instance);
    for (int k = 0; k < 7; ++k) EXPECT_EQ(params.controllerValue(k), shown[k]) << k;
    plugin->getParam(instance, &number, 0);
    EXPECT_DOUBLE_EQ(number, 0.25);  // the exact default, not 32 / 127
    plugin->getParam(instance, &colour, 1);
    EXPECT_FLOAT_EQ(colour.g, 0.5f);
    plugin->getParam(instance, &number, 3);
    EXPECT_EQ(number, 1.0);
    char *label = nullptr;
    plugin->getParam(instance, &label, 4);
    EXPECT_STREQ(label, "default");  // strings are never given
    plugin->destruct(instance);
}

// getNumParams counts controllers, not parameters: balanc0r's colour and double make 4. A plug-in
// with no parameters still names controller 0 "*".
TEST(Frei0rParams, DebianPluginDefaultsAndReset)
{
    // pixeliz0r: two doubles; threshold0r: one; balanc0r: a colour and a double.
    struct Case {
        const char *name;
        int controllers;
        const char *firstName;
    };
    const Case cases[] = {{"pixeliz0r", 2, "Block width"}, {"threshold0r", 1, "Threshold"},
                          {"balanc0r", 4, "Neutral Co R"}, {"invert0r", 0, "*"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Loaded loaded = loadCandidate({c.name, kSystem + "/" + c.name + ".so"});
        ASSERT_TRUE(loaded.effect);
        morux::Effect &effect = *loaded.effect;
        EXPECT_EQ(effect.getNumParams(), c.controllers);
        EXPECT_STREQ(effect.getParamName(0), c.firstName);
        if (c.controllers == 0) continue;
        // getParamVal takes the channel first, then the controller.
        const unsigned char initial = effect.getParamVal(5, 0);
        // Values arrive through sim in the engine; the channel's state is the same object.
        auto &frei0r = static_cast<Frei0rEffect &>(effect);
        // The channel's parameters are set through the object the effect keeps, the same state sim
        // would change.
        const_cast<ChannelParams &>(frei0r.params(5)).setController(0, initial == 127 ? 0 : 127);
        EXPECT_NE(effect.getParamVal(5, 0), initial);
        EXPECT_EQ(effect.getParamVal(4, 0), initial);  // channels are separate
        ChanData context{};
        context.ChanId = 5;
        // reset acts on the channel given by the context's ChanId, here channel 5.
        effect.reset(&context);
        EXPECT_EQ(effect.getParamVal(5, 0), initial);
    }
}

TEST(Frei0rListFile, NamesCommentsBlanksAndSuffixes)
{
    const std::string folder = tempFolder();
    // Lines starting with '#' and blank lines are skipped. Names are trimmed and lose ".so", and a
    // CR is dropped. Text after the name and whitespace becomes options, with inner spacing kept
    // and trailing spaces cut.
    writeFile(folder + "/bank.frei0r",
              "# my bank\n\n  pixeliz0r  \nglow.so\r\n#sobel\nvertigo\tphase=0 \nsobel.so  phase=a,b  x\n");
    std::vector<ListEntry> entries;
    std::string why;
    ASSERT_TRUE(readListFile(folder + "/bank.frei0r", entries, why));
    EXPECT_EQ(entries, (std::vector<ListEntry>{{"pixeliz0r", ""}, {"glow", ""}, {"vertigo", "phase=0"},
                                               {"sobel", "phase=a,b  x"}}));
    // A missing file is reported as a failure.
    EXPECT_FALSE(readListFile(folder + "/missing.frei0r", entries, why));
    // Only a non-empty name ending exactly in the lowercase ".frei0r" counts as a list file.
    EXPECT_TRUE(isListFileName("a.frei0r"));
    EXPECT_FALSE(isListFileName(".frei0r"));
    EXPECT_FALSE(isListFileName("a.FREI0R"));
    EXPECT_FALSE(isListFileName("a.frei0r.txt"));
}

TEST(Frei0rListFile, SearchPathOrderAndLookup)
{
    const std::string first = tempFolder(), second = tempFolder();
    writeFile(second + "/mine.so", "");
    writeFile(first + "/glow.so", "");  // shadows the system's
    // The empty entry between the two colons is skipped. The user's folders come first, in order,
    // and the system folders follow.
    setenv("FREI0R_PATH", (first + "::" + second).c_str(), 1);
    const std::vector<std::string> folders = searchFolders();
    // The variable is removed at once so that later tests search the default path.
    unsetenv("FREI0R_PATH");
    ASSERT_GE(folders.size(), 5u);
    EXPECT_EQ(folders[0], first);
    EXPECT_EQ(folders[1], second);
    EXPECT_EQ(folders[2], "/usr/lib/frei0r-1");
    EXPECT_EQ(folders[3], "/usr/local/lib/frei0r-1");
    // The first folder that holds the name wins: first's glow.so shadows the system one.
    EXPECT_EQ(findPlugin("mine", folders), second + "/mine.so");
    EXPECT_EQ(findPlugin("glow", folders), first + "/glow.so");
    EXPECT_EQ(findPlugin("sobel", folders), "/usr/lib/frei0r-1/sobel.so");
    EXPECT_EQ(findPlugin("nothing-such", folders), "");
    // A name that climbs out of a folder with ".." is not looked up.
    EXPECT_EQ(findPlugin("../frei0r-1/sobel", folders), "");
}

TEST(Frei0rPicture, WorkingSizes)
{
    struct Case {
        int vw, vh, w, h;
    };
    // A picture up to 1024 × 768 keeps its size, rounded down to multiples of 8 (410 × 308 gives
    // 408 × 304). Larger ones shrink with their shape, and tiny or empty ones get 8 × 8.
    const Case cases[] = {{1024, 768, 1024, 768}, {640, 480, 640, 480}, {410, 308, 408, 304},
                          {2048, 1536, 1024, 768}, {1536, 2048, 768, 1024}, {3, 2, 8, 8}, {0, 0, 8, 8}};
    for (const Case &c : cases) {
        const WorkingSize s = workingSizeFor(c.vw, c.vh);
        EXPECT_EQ(s.width, c.w) << c.vw << "x" << c.vh;
        EXPECT_EQ(s.height, c.h) << c.vw << "x" << c.vh;
    }
}

TEST(Frei0rPicture, SamplesUprightWithFlipsComponentsAndSwap)
{
    // A 2 x 2 picture, rows bottom first: row 0 = red, green; row 1 = blue, white.
    const uint8_t rgba[] = {255, 0, 0, 10, 0, 255, 0, 20, 0, 0, 255, 30, 255, 255, 255, 40};
    const uint8_t rgb[] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};
    // Written as uint32, these are bytes R, G, B, A = 255 in memory order on a little-endian
    // machine, matching the fake plug-in's RGBA8888.
    const uint32_t red = 0xFF0000FFu, green = 0xFF00FF00u, blue = 0xFFFF0000u, white = 0xFFFFFFFFu;
    uint32_t out[4];
    // The last four numbers place the picture in its texture: 0, 0, 1, 1 reads the rows as stored
    // bottom first, and 0, 1, 1, 0 as stored top first.
    SourcePicture upright{rgba, 2, 2, 4, 2, 2, 0, 0, 1, 1};
    samplePicture(upright, out, 2, 2, false);
    // Top row first: row 1 of the source.
    EXPECT_EQ(out[0], (blue & 0x00FFFFFFu) | 30u << 24);
    EXPECT_EQ(out[3], (green & 0x00FFFFFFu) | 20u << 24);
    SourcePicture topDown{rgb, 2, 2, 3, 2, 2, 0, 1, 1, 0};
    samplePicture(topDown, out, 2, 2, false);
    EXPECT_EQ(out[0], red);
    EXPECT_EQ(out[1], green);
    EXPECT_EQ(out[2], blue);
    EXPECT_EQ(out[3], white);
    // The swap flag exchanges red and blue.
    samplePicture(topDown, out, 2, 2, true);
    EXPECT_EQ(out[0], 0xFFFF0000u);  // red as BGRA: bytes 0, 0, 255, 255
    // Scaled up 4x: each source pixel becomes a 2 x 2 block; a padded
    // texture (picture in 2 x 2 of 4 x 4) samples only the picture.
    uint32_t big[16];
    // The picture fills a 2 × 2 corner of a 4 × 4 texture, and the 4 × 4 output repeats each of
    // its pixels as a 2 × 2 block.
    SourcePicture padded{rgb, 2, 2, 3, 4, 4, 0, 0.5f, 0.5f, 0};
    samplePicture(padded, big, 4, 4, false);
    EXPECT_EQ(big[0], red);
    EXPECT_EQ(big[5], red);
    EXPECT_EQ(big[2], green);
    EXPECT_EQ(big[15], white);
    EXPECT_EQ(big[10], white);
}

// directInput hands the source pixels straight to the plug-in only when they are 4 bytes each,
// stored top first, match the requested size and need no swap. Otherwise it answers null and the
// picture has to be sampled.
TEST(Frei0rPicture, DirectInputOnlyWhenThePixelsAlreadyFit)
{
    std::vector<uint8_t> pixels(8 * 8 * 4, 7);
    SourcePicture topDown{pixels.data(), 8, 8, 4, 8, 8, 0, 1, 1, 0};
    EXPECT_EQ(directInput(topDown, 8, 8, false), reinterpret_cast<const uint32_t *>(pixels.data()));
    EXPECT_EQ(directInput(topDown, 8, 8, true), nullptr);    // red and blue to swap
    EXPECT_EQ(directInput(topDown, 16, 8, false), nullptr);  // another size
    SourcePicture upright{pixels.data(), 8, 8, 4, 8, 8, 0, 0, 1, 1};
    EXPECT_EQ(directInput(upright, 8, 8, false), nullptr);  // rows bottom first
    SourcePicture rgb{pixels.data(), 8, 8, 3, 8, 8, 0, 1, 1, 0};
    EXPECT_EQ(directInput(rgb, 8, 8, false), nullptr);
    // A picture in the corner of a larger texture still qualifies, because its own size matches.
    SourcePicture corner{pixels.data(), 8, 8, 4, 16, 16, 0, 0.5f, 0.5f, 0};
    EXPECT_EQ(directInput(corner, 8, 8, false), reinterpret_cast<const uint32_t *>(pixels.data()));
}

TEST(Frei0rKind, ClaimsFrei0rLibrariesAndListFilesOnly)
{
    const std::string folder = tempFolder();
    // The link gives a real plug-in under a fresh folder, so the candidate's path can be checked
    // against that folder.
    ASSERT_EQ(symlink((kSystem + "/sobel.so").c_str(), (folder + "/sobel.so").c_str()), 0);
    writeFile(folder + "/bank.frei0r", "glow\nvertigo\n");
    writeFile(folder + "/notes.txt", "glow\n");
    writeFile(folder + "/broken.so", "not a library");
    Frei0rKind kind(morux::EffectHostView{});
    std::vector<morux::EffectCandidate> out;
    EXPECT_TRUE(kind.claim(folder, "sobel.so", out));
    EXPECT_TRUE(kind.claim(folder, "bank.frei0r", out));
    EXPECT_FALSE(kind.claim(folder, "notes.txt", out));
    EXPECT_FALSE(kind.claim(folder, "broken.so", out));
    EXPECT_FALSE(kind.claim(kFakes, "not_frei0r.so", out));  // a library without frei0r's exports
    // The library gives one candidate named by its stem. The list file gives one per entry, each
    // with the list file as its path.
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0].name, "sobel");
    EXPECT_EQ(out[0].path, folder + "/sobel.so");
    EXPECT_EQ(out[1].name, "glow");
    EXPECT_EQ(out[2].name, "vertigo");
    EXPECT_EQ(out[2].path, folder + "/bank.frei0r");
    // Every claimed candidate must also load.
    for (const auto &candidate : out) EXPECT_TRUE(loadCandidate(candidate).effect) << candidate.name;
}

// Each refusal logs exactly one line that holds both the path and the reason.
TEST(Frei0rKind, RejectsWithAMessageNamingTheFile)
{
    struct Case {
        std::string name, path, message;
    };
    const std::string folder = tempFolder();
    writeFile(folder + "/bank.frei0r", "no_such_plugin\n");
    const Case cases[] = {
        {"v2", kFakes + "/fake_frei0r_v2.so", "frei0r API version 2, not 1"},
        {"no_update", kFakes + "/fake_frei0r_no_update.so", "lacks the export f0r_update"},
        {"null", kFakes + "/fake_frei0r_null_construct.so", "f0r_construct answered null"},
        {"mixer", kFakes + "/fake_frei0r_mixer.so", "is a mixer (2 inputs); mixers are not played yet"},
        {"addition", kSystem + "/addition.so", "is a mixer"},
        {"uvmap", kSystem + "/uvmap.so", "is a mixer"},  // has f0r_update2 only
        {"no_such_plugin", folder + "/bank.frei0r", "names no_such_plugin, which is in none of /usr/lib/frei0r-1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Loaded loaded = loadCandidate({c.name, c.path});
        EXPECT_FALSE(loaded.effect);
        ASSERT_EQ(loaded.lines.size(), 1u);
        EXPECT_NE(loaded.lines[0].find(c.path), std::string::npos) << loaded.lines[0];
        EXPECT_NE(loaded.lines[0].find(c.message), std::string::npos) << loaded.lines[0];
    }
}

TEST(Frei0rKind, TooManyParametersPlaysTheFirstSixteenAndSaysSoOnce)
{
    Loaded loaded = loadCandidate({"many", kFakes + "/fake_frei0r_many.so"});
    ASSERT_TRUE(loaded.effect);
    // The 15 controllers serve 13 parameters: the 14th, a colour, needs 3 with 1 left, so it and
    // the double after it keep their defaults.
    EXPECT_EQ(loaded.effect->getNumParams(), 15);
    ASSERT_EQ(loaded.lines.size(), 1u);
    EXPECT_EQ(loaded.lines[0], "frei0r: many has 15 parameters; the first 13 take controllers 102 to 117, the last 2 "
                               "keep their defaults");
    // Controller 14 belongs to the 13th parameter, which the fake plug-in names "P12"; controller
    // 15 is unused.
    EXPECT_STREQ(loaded.effect->getParamName(14), "P12");
    EXPECT_STREQ(loaded.effect->getParamName(15), "*");
}

// phase= options against the real plug-ins' parameters: pixeliz0r (Block
// width, Block height: doubles) and tint0r (two colours, then Tint amount).
TEST(Frei0rPhase, OptionsNameParametersByNameOrIndex)
{
    std::string why;
    std::unique_ptr<Plugin> pixeliz0r = Plugin::open(kSystem + "/pixeliz0r.so", why);
    std::unique_ptr<Plugin> tint0r = Plugin::open(kSystem + "/tint0r.so", why);
    ASSERT_TRUE(pixeliz0r && tint0r) << why;
    struct Case {
        const Plugin *plugin;
        const char *options;
        std::vector<int> params;  // when accepted
        const char *why;          // when refused
    };
    // Names match without regard to case, with '_' for spaces, and indexes work too. Several
    // parameters are comma-separated, a partial name or an out-of-range index is refused, and a
    // colour parameter cannot follow the phase.
    const Case cases[] = {
        {pixeliz0r.get(), "phase=block_width", {0}, ""},
        {pixeliz0r.get(), "phase=Block_Height,0", {1, 0}, ""},
        {pixeliz0r.get(), "phase=1,1  phase=1", {1}, ""},
        {tint0r.get(), "phase=tint_amount", {2}, ""},
        {tint0r.get(), "phase=2", {2}, ""},
        {pixeliz0r.get(), "phase=2", {}, "no parameter '2'"},
        {pixeliz0r.get(), "phase=block", {}, "no parameter 'block'"},
        {pixeliz0r.get(), "phase=", {}, "phase= names no parameter"},
        {pixeliz0r.get(), "speed=1", {}, "unknown option 'speed=1' (phase=PARAM is the one option)"},
        {tint0r.get(), "phase=map_black_to", {},
         "parameter 'Map black to' is not a number or a switch; only double and bool parameters follow the beat phase"},
    };
    for (const Case &c : cases) {
        // Starts as {99} so that an accepted option visibly replaces it.
        std::vector<int> params = {99};
        why.clear();
        const bool accepted = parsePhaseOptions(c.options, c.plugin->params(), params, why);
        EXPECT_EQ(accepted, c.why[0] == '\0') << c.options;
        EXPECT_EQ(why, c.why) << c.options;
        if (accepted) {
            EXPECT_EQ(params, c.params) << c.options;
        }
    }
}

TEST(Frei0rPhase, BeatPhaseOfTheEngineClock)
{
    struct Case {
        double time, bpm, phase;
    };
    // The phase is the fraction of time × bpm / 60: 10.45 s at 120 bpm is 20.9 beats, so 0.9. Zero
    // or negative tempo, negative time and infinite time all give 0.
    const Case cases[] = {
        {0.0, 120.0, 0.0},   {0.25, 120.0, 0.5}, {10.45, 120.0, 0.9}, {1.0, 60.0, 0.0},
        {0.75, 60.0, 0.75},  {3.0, 0.0, 0.0},    {3.0, -5.0, 0.0},     {-0.1, 120.0, 0.0},
        {1e300 * 1e300, 120.0, 0.0},
    };
    for (const Case &c : cases) EXPECT_NEAR(beatPhaseAt(c.time, c.bpm), c.phase, 1e-9) << c.time << " " << c.bpm;
}

// A bool follows the phase as on in the first half of each beat, and a
// parameter's controller shows the value it was given.
TEST(Frei0rPhase, ChannelParamsTakeThePhase)
{
    const std::vector<ParamInfo> infos = {{"On", F0R_PARAM_BOOL}, {"Amount", F0R_PARAM_DOUBLE}};
    const ParamLayout layout = layoutParams(infos);
    ParamDefaults defaults;
    defaults.values.resize(2);
    ChannelParams params(layout, defaults);
    // A bool is on while the phase is below one half; a double takes the phase itself.
    params.setPhase(0, F0R_PARAM_BOOL, 0.3);
    params.setPhase(1, F0R_PARAM_DOUBLE, 0.3);
    EXPECT_EQ(params.value(0).number, 1.0);
    EXPECT_DOUBLE_EQ(params.value(1).number, 0.3);
    EXPECT_EQ(params.controllerValue(0), 127);
    // 0.3 × 127 = 38.1, shown as 38.
    EXPECT_EQ(params.controllerValue(1), 38);
    params.setPhase(0, F0R_PARAM_BOOL, 0.6);
    EXPECT_EQ(params.value(0).number, 0.0);
    EXPECT_EQ(params.controllerValue(0), 0);
}

// A list file's options that do not parse: the message names the list file
// and the plug-in, and the plug-in plays without the mapping.
TEST(Frei0rPhase, ABadOptionIsSaidAndThePluginStillPlays)
{
    // The third member carries the list file's options for the entry. The list path is used only
    // in the message.
    Loaded loaded = loadCandidate({"pixeliz0r", "/banks/my.frei0r", "phase=nothing"});
    ASSERT_TRUE(loaded.effect);
    EXPECT_TRUE(static_cast<Frei0rEffect &>(*loaded.effect).phaseParams().empty());
    ASSERT_EQ(loaded.lines.size(), 1u);
    EXPECT_EQ(loaded.lines[0],
              "frei0r: /banks/my.frei0r: pixeliz0r phase=nothing: no parameter 'nothing'; the plug-in plays without it");
}
