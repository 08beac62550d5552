// The GL program of one ISF file: compiled and linked at the bank scan, with
// the location of every uniform looked up once.
#pragma once

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <string>
#include <vector>

#include "isf_source.h"

namespace morux_isf {

struct ImageUniforms {
    GLint sampler = -1;
    GLint rect = -1;
    GLint size = -1;
};

class IsfProgram {
public:
    IsfProgram() = default;
    IsfProgram(const IsfProgram &) = delete;
    IsfProgram &operator=(const IsfProgram &) = delete;
    ~IsfProgram();

    // Compiles and links; false with the compiler's log, its lines mapped to
    // the files' own (fragmentPath:LINE:COL: ...), in error.
    bool build(const IsfDocument &doc, const ProgramSources &sources, const std::string &fragmentPath,
               const std::string &vertexPath, std::string &error);

    GLuint id() const { return program_; }
    GLint passIndex = -1, renderSize = -1, time = -1, timeDelta = -1, date = -1, frameIndex = -1, outputAlpha = -1;
    std::vector<GLint> inputs;          // per input (images: -1)
    std::vector<ImageUniforms> images;  // per imageNames() entry

private:
    GLuint program_ = 0;
};

// A plain textured quad with an alpha factor: how a finished picture reaches
// the view. One per process, made on first use at load time.
struct BlitProgram {
    GLuint program = 0;
    GLint alpha = -1;
    GLint texture = -1;
};
const BlitProgram &blitProgram();

}  // namespace morux_isf
