// The GL-free part of the ISF kind: size expressions, the header, the
// controller mapping and the shader text.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "isf_controls.h"
#include "isf_document.h"
#include "isf_expression.h"
#include "isf_source.h"

using namespace morux_isf;

namespace {

// These are parallel arrays: the value of kNames[i] is kVariables[i], because evaluate takes the
// values in the order of the names given to parse.
const std::vector<std::string> kNames = {"WIDTH", "HEIGHT", "blurAmount"};
const double kVariables[] = {1024.0, 768.0, 6.0};

struct ExpressionCase {
    const char *text;
    double value;
};

TEST(IsfExpression, EvaluatesTheFormsPublishedFilesUse)
{
    // Worked values: floor(768 * 0.02) = floor(15.36) = 15. -768 + 2 * 9 = -750, so ** binds
    // tighter than * and the minus applies to $HEIGHT alone. 2 ^ 3 ^ 2 = 2 ^ 9 = 512, so ^ groups
    // from the right. 1024 % 1000 = 24. pi is a known constant, and pi * 100 rounds to 314. Spaces
    // around a number are allowed.
    const ExpressionCase cases[] = {
        {"$WIDTH", 1024.0},
        {"floor($WIDTH/3.0)", 341.0},
        {"max(floor($HEIGHT*0.02),1.0)", 15.0},
        {"$WIDTH * $blurAmount / 2 + 1", 3073.0},
        {"-$HEIGHT + 2 * 3 ** 2", -750.0},
        {"2 ^ 3 ^ 2", 512.0},
        {"(($WIDTH))%1000", 24.0},
        {"ceil(sqrt(pow(3, 2) + 16))", 5.0},
        {"WIDTH / 4", 256.0},  // the first version wrote sizes without '$'
        {"round(pi * 100)", 314.0},
        {"  640  ", 640.0},
    };
    for (const ExpressionCase &c : cases) {
        SCOPED_TRACE(c.text);
        // A fresh expression for each case, so nothing parsed earlier carries over.
        IsfExpression e;
        std::string error;
        ASSERT_TRUE(e.parse(c.text, kNames, error)) << error;
        EXPECT_DOUBLE_EQ(e.evaluate(kVariables), c.value);
    }
}

TEST(IsfExpression, RefusesWhatDoesNotParse)
{
    // Each of these is refused: unfinished operators, unclosed calls, unknown names and functions,
    // two numbers side by side, a lone $, the wrong argument count for min, a semicolon and very
    // deep nesting.
    const char *const bad[] = {"",          "$WIDTH +",  "floor($WIDTH",    "$nothing * 2", "system(1)",
                               "1 2",       "$",         "min(1)",          "$WIDTH; 3",    "((((((((((((((((((((((((((((((((((((1))))))))))))))))))))))))))))))))))))"};
    for (const char *text : bad) {
        SCOPED_TRACE(text);
        IsfExpression e;
        std::string error;
        EXPECT_FALSE(e.parse(text, kNames, error));
        EXPECT_FALSE(error.empty());
        // A failed parse leaves the expression empty and fills error.
        EXPECT_TRUE(e.empty());
    }
}

TEST(IsfExpression, DivisionByZeroGivesNoNumber)
{
    IsfExpression e;
    std::string error;
    ASSERT_TRUE(e.parse("$WIDTH / ($HEIGHT - 768)", kNames, error));
    // $HEIGHT - 768 is 0 here, and the result is NaN, not the infinity that plain floating-point
    // division of 1024 by 0 gives.
    EXPECT_TRUE(std::isnan(e.evaluate(kVariables)));
}

// Shared by the IsfDocument and IsfControls tests. The inputs' indices 0 to 11 (inputImage, flash,
// on, shape, amount, plain, centre, spot, tint, wave, spectrum, beatPhase) are the ones those
// tests use to index doc.inputs and values.
const char *const kFullHeader = R"J(/*{
  "ISFVSN": "2.0", "VSN": "1.2", "DESCRIPTION": "all of it", "CREDIT": "morux tests",
  "CATEGORIES": ["Test", 3],
  "INPUTS": [
    {"NAME": "inputImage", "TYPE": "image"},
    {"NAME": "flash", "TYPE": "event"},
    {"NAME": "on", "TYPE": "bool", "DEFAULT": true},
    {"NAME": "shape", "TYPE": "long", "VALUES": [0, 2, 7], "LABELS": ["a", "b", "c"], "DEFAULT": 7},
    {"NAME": "amount", "TYPE": "float", "MIN": -1.0, "MAX": 3.0, "DEFAULT": 1.0, "LABEL": "Amount"},
    {"NAME": "plain", "TYPE": "float", "DEFAULT": 0.25},
    {"NAME": "centre", "TYPE": "point2D", "DEFAULT": [10, 20]},
    {"NAME": "spot", "TYPE": "point2D", "MIN": [0, 0], "MAX": [1, 2], "DEFAULT": [0.5, 1.0]},
    {"NAME": "tint", "TYPE": "color", "DEFAULT": [1.0, 0.5, 0.0, 1.0]},
    {"NAME": "wave", "TYPE": "audio", "MAX": 64},
    {"NAME": "spectrum", "TYPE": "audioFFT"},
    {"NAME": "beatPhase", "TYPE": "float"}
  ],
  "PASSES": [
    {"TARGET": "small", "WIDTH": "floor($WIDTH / 4)", "HEIGHT": 32, "FLOAT": true},
    {"TARGET": "keep", "PERSISTENT": true},
    {}
  ],
  "IMPORTED": {"noise": {"PATH": "noise.png"}}
}*/
void main() { gl_FragColor = IMG_THIS_PIXEL(inputImage); }
)J";

TEST(IsfDocument, ReadsEveryPartOfAVersion2Header)
{
    IsfDocument doc;
    std::string error;
    ASSERT_TRUE(parseIsfDocument(kFullHeader, doc, error)) << error;
    // ISFVSN "2.0" reads as format 2, and the number 3 in CATEGORIES is dropped, leaving only the
    // string.
    EXPECT_EQ(doc.formatVersion, 2);
    EXPECT_EQ(doc.vsn, "1.2");
    EXPECT_EQ(doc.description, "all of it");
    EXPECT_EQ(doc.credit, "morux tests");
    EXPECT_EQ(doc.categories, std::vector<std::string>{"Test"});
    ASSERT_EQ(doc.inputs.size(), 12u);
    EXPECT_EQ(doc.inputs[3].values, (std::vector<int>{0, 2, 7}));
    EXPECT_EQ(doc.inputs[3].labels.size(), 3u);
    EXPECT_EQ(doc.inputs[4].label, "Amount");
    EXPECT_EQ(doc.inputs[4].minimum[0], -1.0f);
    EXPECT_EQ(doc.inputs[8].defaults[1], 0.5f);
    EXPECT_EQ(doc.inputs[9].audioSamples, 64);
    ASSERT_EQ(doc.passes.size(), 3u);
    EXPECT_TRUE(doc.passes[0].floatTarget);
    EXPECT_TRUE(doc.passes[1].persistent);
    EXPECT_TRUE(doc.passes[2].target.empty());
    // vars starts with WIDTH and HEIGHT: floor(1024 / 4) gives 256, and the plain number 32 comes
    // through as 32.
    const double vars[] = {1024, 768, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    int w = 0, h = 0;
    ASSERT_TRUE(evaluatePassSize(doc.passes[0], vars, w, h));
    EXPECT_EQ(w, 256);
    EXPECT_EQ(h, 32);
    ASSERT_EQ(doc.imports.size(), 1u);
    EXPECT_EQ(doc.imports[0].path, "noise.png");
    EXPECT_TRUE(doc.isFilter());
    EXPECT_FALSE(doc.isTransition());
    // First come the inputs of the image, audio and audioFFT types in declaration order, then the
    // named pass targets, then the imports. The third pass has no TARGET and adds no name.
    EXPECT_EQ(imageNames(doc), (std::vector<std::string>{"inputImage", "wave", "spectrum", "small", "keep", "noise"}));
}

TEST(IsfDocument, Version1PersistentBuffersMakeTheirPassesPersistent)
{
    const char *text = R"J(/*{
      "INPUTS": [{"NAME": "inputImage", "TYPE": "image"}],
      "PERSISTENT_BUFFERS": {"trail": {"WIDTH": "$WIDTH/2", "FLOAT": true}, "spare": {}},
      "PASSES": [{"TARGET": "trail"}, {}],
      "IMPORTED": [{"NAME": "grain", "PATH": "grain.png"}]
    }*/ void main() { gl_FragColor = IMG_THIS_PIXEL(trail); })J";
    IsfDocument doc;
    std::string error;
    ASSERT_TRUE(parseIsfDocument(text, doc, error)) << error;
    // With no ISFVSN key the format is 1. A PERSISTENT_BUFFERS entry named as a pass TARGET makes
    // that pass persistent and gives it its FLOAT and WIDTH. An entry that no pass targets, spare
    // here, goes to idleBuffers.
    EXPECT_EQ(doc.formatVersion, 1);
    EXPECT_TRUE(doc.passes[0].persistent);
    EXPECT_TRUE(doc.passes[0].floatTarget);
    EXPECT_EQ(doc.passes[0].widthText, "$WIDTH/2");
    ASSERT_EQ(doc.idleBuffers.size(), 1u);
    EXPECT_EQ(doc.idleBuffers[0].target, "spare");
    EXPECT_EQ(doc.imports[0].name, "grain");

    // PERSISTENT_BUFFERS may also be a plain array of names; the doc from the parse above is
    // reused here.
    ASSERT_TRUE(parseIsfDocument(R"J(/*{"PERSISTENT_BUFFERS": ["acc"], "PASSES": [{"TARGET": "acc"}, {}]}*/)J", doc, error));
    EXPECT_TRUE(doc.passes[0].persistent);
}

struct BadHeader {
    const char *text;
    const char *message;  // a part of the error
};

TEST(IsfDocument, RefusesBadHeadersWithAReason)
{
    const BadHeader cases[] = {
        {"void main() {}", "no header"},
        {"/*{\"INPUTS\": [}*/", "not valid JSON"},
        {"/*{\"INPUTS\": []", "not closed"},
        {"/*[1, 2]*/", "not a JSON object"},
        {"/*{\"INPUTS\": [{\"NAME\": \"x\", \"TYPE\": \"matrix\"}]}*/", "unknown TYPE"},
        {"/*{\"INPUTS\": [{\"TYPE\": \"float\"}]}*/", "no NAME"},
        {"/*{\"INPUTS\": [{\"NAME\": \"a b\", \"TYPE\": \"float\"}]}*/", "not an identifier"},
        {"/*{\"INPUTS\": [{\"NAME\": \"p\", \"TYPE\": \"point2D\", \"DEFAULT\": 3}]}*/", "DEFAULT"},
        {"/*{\"INPUTS\": [{\"NAME\": \"TIME\", \"TYPE\": \"float\"}]}*/", "host declares"},
        {"/*{\"INPUTS\": [{\"NAME\": \"a\", \"TYPE\": \"float\"}, {\"NAME\": \"a\", \"TYPE\": \"bool\"}]}*/", "twice"},
        {"/*{\"PASSES\": [{\"TARGET\": \"t\", \"WIDTH\": \"$WIDTH / \"}]}*/", "does not parse"},
        {"/*{\"PASSES\": [{\"TARGET\": \"t\", \"HEIGHT\": \"$depth\"}]}*/", "unknown name"},
        {"/*{\"IMPORTED\": {\"cube\": {\"PATH\": [\"a.png\", \"b.png\"]}}}*/", "cube maps"},
    };
    for (const BadHeader &c : cases) {
        SCOPED_TRACE(c.text);
        IsfDocument doc;
        std::string error;
        // Each refusal returns false with a reason containing message. The cases are: an unknown
        // TYPE, a missing or non-identifier NAME, a scalar point2D DEFAULT, a name the host
        // declares such as TIME, a repeated name, pass expressions that fail to parse or use an
        // unknown $ name, and cube-map imports given as an array of paths.
        EXPECT_FALSE(parseIsfDocument(c.text, doc, error));
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

TEST(IsfDocument, PassSizesOutOfRangeAreRefused)
{
    IsfDocument doc;
    std::string error;
    // Parsing accepts these expressions; their range is checked only when they are evaluated.
    ASSERT_TRUE(parseIsfDocument(R"J(/*{"PASSES": [{"WIDTH": "$WIDTH * 10", "HEIGHT": "$HEIGHT - 768"}]}*/)J", doc, error));
    const double vars[] = {1024, 768};
    int w = 0, h = 0;
    // 1024 * 10 = 10240 is too wide and 768 - 768 = 0 is too low, so evaluation fails.
    EXPECT_FALSE(evaluatePassSize(doc.passes[0], vars, w, h));
    const double small[] = {100, 769};
    EXPECT_TRUE(evaluatePassSize(doc.passes[0], small, w, h));
    // With WIDTH 100 and HEIGHT 769, 100 * 10 = 1000 and 769 - 768 = 1 are both in range, so 1 is
    // an allowed size.
    EXPECT_EQ(w, 1000);
    EXPECT_EQ(h, 1);
}

// The controller mapping: one row per input kind, raw value in, input value out.
struct MappingCase {
    // controller is the controller number, value is its raw value from 0 to 127, input is the
    // index into the inputs and component is the element of v that changes.
    int controller;
    int value;
    int input;
    int component;
    float expected;
};

// The full header's inputs with their controls at their defaults.
class IsfControls : public testing::Test {
protected:
    // The header is parsed first because the ControlMap is built from the parsed doc;
    // resetInputValues then puts every input at its DEFAULT. A failed ASSERT_TRUE here stops the
    // test before its body runs.
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(parseIsfDocument(kFullHeader, doc, error)) << error;
        controls = std::make_unique<ControlMap>(doc);
        resetInputValues(doc, *controls, values);
    }
    IsfDocument doc;
    // Held through a pointer because it can only be built once doc has been parsed in SetUp.
    std::unique_ptr<ControlMap> controls;
    InputValues values;
};

TEST_F(IsfControls, MapsControllersToInputsInDeclarationOrder)
{
    const ControlMap &map = *controls;
    // flash, on, shape, amount, plain, centre x/y, spot x/y, tint r/g/b/a:
    // images, audio and the clock-fed beatPhase take none.
    ASSERT_EQ(map.count(), 13);
    // Controller numbers start at 102 for control 0 (flash). So amount is 105, centre x and y are
    // 107 and 108, spot is 109 and 110, and tint is 111 to 114. raw holds each control's last
    // value at index controller - 102.
    EXPECT_STREQ(map.label(3), "Amount");
    EXPECT_STREQ(map.label(5), "centre x");
    EXPECT_STREQ(map.label(12), "tint a");
    // The rows run in order on the same values. Worked: the long's three VALUES map 0 to 0, 50 to
    // 2 and 127 to 7. amount's 0 to 127 spans MIN -1 to MAX 3. spot y at 127 gives its MAX of 2.
    const MappingCase cases[] = {
        {103, 63, 2, 0, 0.0f},     {103, 64, 2, 0, 1.0f},     // bool at 64
        {104, 0, 3, 0, 0.0f},      {104, 50, 3, 0, 2.0f},      {104, 127, 3, 0, 7.0f},  // long by VALUES index
        {105, 0, 4, 0, -1.0f},     {105, 127, 4, 0, 3.0f},                               // float MIN..MAX
        {106, 127, 5, 0, 1.0f},    {106, 0, 5, 0, 0.0f},                                 // float 0..1
        {110, 127, 7, 1, 2.0f},    {109, 0, 7, 0, 0.0f},                                 // point2D with MIN/MAX
        {112, 127, 8, 1, 1.0f},    {114, 0, 8, 3, 0.0f},                                 // color
    };
    for (const MappingCase &c : cases) {
        SCOPED_TRACE(testing::Message() << "cc " << c.controller << " = " << c.value);
        applyController(doc, map, values, c.controller, c.value);
        EXPECT_FLOAT_EQ(values.values[static_cast<size_t>(c.input)].v[static_cast<size_t>(c.component)], c.expected);
        EXPECT_EQ(values.raw[static_cast<size_t>(c.controller - 102)], c.value);
    }
    // point2D without MIN/MAX: a fraction of RENDERSIZE, scaled at render.
    applyController(doc, map, values, 107, 127);
    EXPECT_TRUE(values.values[6].ofRenderSize[0]);
    EXPECT_FLOAT_EQ(values.values[6].v[0], 1.0f);
    // Controllers past the last parameter, and other numbers, change nothing.
    const InputValues before = values;
    applyController(doc, map, values, 115, 90);
    applyController(doc, map, values, 7, 90);
    EXPECT_EQ(values.raw, before.raw);
}

TEST_F(IsfControls, AnEventFiresOnceOnARiseThrough64)
{
    const ControlMap &map = *controls;
    // A rise from below 64 to 64 or more sets eventPending, and clearEvents clears it. Staying
    // high sets nothing; only falling to 10 and rising again to exactly 64 fires once more.
    applyController(doc, map, values, 102, 100);
    EXPECT_TRUE(values.values[1].eventPending);
    clearEvents(values);
    applyController(doc, map, values, 102, 127);  // still high: no new rise
    EXPECT_FALSE(values.values[1].eventPending);
    applyController(doc, map, values, 102, 10);
    applyController(doc, map, values, 102, 64);
    EXPECT_TRUE(values.values[1].eventPending);
}

TEST_F(IsfControls, ResetRestoresDefaultsAndShowsThemAsControllerValues)
{
    const ControlMap &map = *controls;
    applyController(doc, map, values, 105, 0);
    resetInputValues(doc, map, values);
    EXPECT_FLOAT_EQ(values.values[4].v[0], 1.0f);
    // raw shows a default as its fraction of the range times 127, rounded. For amount, (1 - -1) /
    // 4 = 0.5 gives 63.5, shown as 64; for plain, 0.25 gives 31.75, shown as 32.
    EXPECT_EQ(values.raw[3], 64);   // 1.0 in -1..3
    EXPECT_EQ(values.raw[1], 127);  // bool true
    EXPECT_EQ(values.raw[4], 32);   // 0.25 of 0..1
    // The long's shown value maps back to its DEFAULT.
    applyController(doc, map, values, 104, values.raw[2]);
    EXPECT_FLOAT_EQ(values.values[3].v[0], 7.0f);
}

TEST_F(IsfControls, ClockFedInputsFollowTheBeat)
{
    // The arguments are the time in seconds, the tempo in beats per minute and the beat period. At
    // 120, 2.25 s is 4.5 beats and 2.125 s is 4.25 beats, and beatPhase is what is left past beat
    // 4: 0.5 and 0.25.
    applyClock(doc, values, 2.25f, 120.0f, 4.0f);  // beats of 0.5 s: a quarter past beat 4
    EXPECT_NEAR(values.values[11].v[0], 0.5f, 1e-5f);
    applyClock(doc, values, 2.125f, 120.0f, 4.0f);
    EXPECT_NEAR(values.values[11].v[0], 0.25f, 1e-5f);
    applyClock(doc, values, 1.0f, 0.0f, 4.0f);  // no tempo: phase 0
    EXPECT_EQ(values.values[11].v[0], 0.0f);
}

TEST(IsfSource, DialectFollowsVersionAndForms)
{
    // A file without #version that uses the old forms gets 1.20, while an out declaration or
    // texture() marks it modern. An explicit version is kept, even after leading spaces; 300 es
    // becomes 330 compatibility, and 450 gains compatibility.
    EXPECT_EQ(detectDialect("void main() { gl_FragColor = texture2D(a, b); }").versionLine, "#version 120");
    EXPECT_TRUE(detectDialect("out vec4 colour;\nvoid main() { colour = vec4(1.0); }").modern);
    EXPECT_TRUE(detectDialect("void main() { gl_FragColor = texture(a, b); }").modern);
    EXPECT_EQ(detectDialect("#version 110\nvoid main() {}").versionLine, "#version 110");
    EXPECT_EQ(detectDialect("  #version 300 es\nvoid main() {}").versionLine, "#version 330 compatibility");
    EXPECT_EQ(detectDialect("#version 450\nvoid main() {}").versionLine, "#version 450 compatibility");
}

TEST(IsfSource, RewritesImageCallsKeepingLinesAndMapsCompilerLines)
{
    IsfDocument doc;
    std::string error;
    const std::string text = "/*{\"INPUTS\": [{\"NAME\": \"inputImage\", \"TYPE\": \"image\"}]}*/\n"
                             "#version 110\n"
                             "// IMG_PIXEL(nothing) in a comment stays\n"
                             "void main() {\n"
                             "  vec4 a = IMG_PIXEL(inputImage,\n      vec2(1.0, 2.0));\n"
                             "  vec4 b = IMG_NORM_PIXEL(inputImage, vec2(0.5), 1.0) + IMG_THIS_NORM_PIXEL(inputImage);\n"
                             "  gl_FragColor = a + b + vec4(IMG_SIZE(inputImage), 0.0, 0.0) + IMG_THIS_PIXEL(inputImage);\n"
                             "}\n";
    ASSERT_TRUE(parseIsfDocument(text, doc, error)) << error;
    ProgramSources sources;
    ASSERT_TRUE(buildProgramSources(doc, "", "a.fs", "a.vs", sources, error)) << error;
    EXPECT_EQ(sources.dialect.versionLine, "#version 110");
    const std::string &f = sources.fragment.text;
    EXPECT_EQ(f.rfind("#version 110", 0), 0u);
    // The IMG_PIXEL call that spans two lines is rewritten, the one in a comment is left alone,
    // and the rewritten text divides by _inputImage_imgSize.
    EXPECT_EQ(f.find("IMG_PIXEL(inputImage"), std::string::npos);
    EXPECT_NE(f.find("IMG_PIXEL(nothing)"), std::string::npos);
    EXPECT_NE(f.find("/ _inputImage_imgSize"), std::string::npos);
    // The line "void main() {" keeps its number after the prelude.
    int line = 1;
    const size_t at = f.find("void main() {");
    ASSERT_NE(at, std::string::npos);
    // Counting the newlines before main gives its line in f. Minus preludeLines this must be 4,
    // its line in the file, so the header, #version and comment lines above it keep their count.
    for (size_t i = 0; i < at; ++i) line += f[i] == '\n' ? 1 : 0;
    EXPECT_EQ(line - sources.fragment.preludeLines, 4);
    EXPECT_NE(sources.vertex.text.find("isf_vertShaderInit()"), std::string::npos);

    const std::string log = "0:" + std::to_string(sources.fragment.preludeLines + 5) + "(7): error: oops\n0:1(1): error: early\n";
    const std::string mapped = mapCompilerLog(log, "a.fs", sources.fragment.preludeLines);
    EXPECT_NE(mapped.find("a.fs:5:7: error: oops"), std::string::npos) << mapped;
    EXPECT_NE(mapped.find("a.fs: (host declarations) error: early"), std::string::npos) << mapped;
}

TEST(IsfSource, MalformedImageCallsNameTheFileAndLine)
{
    IsfDocument doc;
    std::string error;
    ASSERT_TRUE(parseIsfDocument("/*{\"INPUTS\": [{\"NAME\": \"inputImage\", \"TYPE\": \"image\"}]}*/\n\n"
                                 "void main() { gl_FragColor = IMG_PIXEL(inputImage); }\n",
                                 doc, error));
    ProgramSources sources;
    EXPECT_FALSE(buildProgramSources(doc, "", "b.fs", "b.vs", sources, error));
    EXPECT_EQ(error, "b.fs:3: IMG_PIXEL takes 2 or 3 arguments");
    // doc and sources are reused here. An image name that no input declares is refused with its
    // file and line.
    ASSERT_TRUE(parseIsfDocument("/*{}*/\nvoid main() { gl_FragColor = IMG_THIS_PIXEL(ghost); }\n", doc, error));
    EXPECT_FALSE(buildProgramSources(doc, "", "c.fs", "c.vs", sources, error));
    EXPECT_NE(error.find("c.fs:2: IMG_THIS_PIXEL of \"ghost\""), std::string::npos) << error;
}

}  // namespace
