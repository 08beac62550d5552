// An ISF file read into memory: the JSON header (version 2 and the older
// version 1 layout), the GLSL text after it, and the checks a file must pass
// before any GL work is done. GL-free; tested without a context.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "isf_expression.h"

namespace morux_isf {

enum class InputType { Event, Bool, Long, Float, Point2D, Color, Image, Audio, AudioFFT };

const char *inputTypeName(InputType type);

struct IsfInput {
    std::string name;
    std::string label;  // LABEL, or the name
    InputType type = InputType::Float;
    // Up to four components (point2D uses two, color four, the rest one).
    std::array<float, 4> defaults{};
    std::array<float, 4> minimum{};
    std::array<float, 4> maximum{};
    bool hasMinimum = false;
    bool hasMaximum = false;
    std::vector<int> values;           // long: VALUES (empty: MIN..MAX)
    std::vector<std::string> labels;   // long: LABELS
    int audioSamples = 0;              // audio, audioFFT: MAX (0: the source's own count)
};

struct IsfPass {
    std::string target;      // empty: an unnamed buffer of the render size
    bool persistent = false;
    bool floatTarget = false;
    std::string widthText;   // empty: $WIDTH
    std::string heightText;  // empty: $HEIGHT
    IsfExpression width;
    IsfExpression height;
};

struct IsfImport {
    std::string name;
    std::string path;  // relative to the file, as written
};

struct IsfDocument {
    int formatVersion = 1;  // the major number of ISFVSN; 1 when absent
    std::string description;
    std::string credit;
    std::string vsn;
    std::vector<std::string> categories;
    std::vector<IsfInput> inputs;
    std::vector<IsfPass> passes;  // at least one
    // Version 1 persistent buffers no pass renders to: readable, always clear.
    std::vector<IsfPass> idleBuffers;
    std::vector<IsfImport> imports;
    // The whole file as read: the header comment stays in place, so the
    // compiler's line numbers are the file's own.
    std::string fragmentText;
    // The names size expressions may use: WIDTH, HEIGHT, then every input.
    std::vector<std::string> expressionNames;

    const IsfInput *findInput(const std::string &name) const;
    bool isFilter() const { return findInput("inputImage") != nullptr; }
    bool isTransition() const
    {
        return findInput("startImage") != nullptr && findInput("endImage") != nullptr && findInput("progress") != nullptr;
    }
};

// Room every file must fit in.
constexpr int kMaxPassSize = 8192;
constexpr int kMaxImages = 16;
constexpr int kMaxPasses = 16;

// Reads the header and checks it: false with error (no file name; the caller
// adds it) when the text has no header comment, the header is not valid
// JSON, an input or pass is malformed, or a size expression does not parse.
bool parseIsfDocument(const std::string &text, IsfDocument &doc, std::string &error);

// The size of pass p for a render size and the inputs' current values
// (variables: WIDTH, HEIGHT, then one number per input, as expressionNames).
// false when an expression gives no finite value, or one below 1 or above
// kMaxPassSize.
bool evaluatePassSize(const IsfPass &pass, const double *variables, int &width, int &height);

}  // namespace morux_isf
