// The GLSL the host compiles for an ISF file: a prelude of declarations
// (uniforms for the standard variables, every input and every buffer, the
// sampling helpers), then the file's own text with the IMG_* calls
// rewritten in place (line breaks kept), so that compiler messages map back
// to the file's own lines by one subtraction. GL-free.
#pragma once

#include <string>
#include <vector>

#include "isf_document.h"

namespace morux_isf {

// Which GLSL a file is written for. Files with no #version are read as
// GLSL 1.20 unless they use the 1.30+ forms (an `out vec4` declaration or
// texture()); files with one keep it, 1.50 and later in the compatibility
// profile so gl_FragColor and texture2D stay available, ES 3.x as 3.30.
struct GlslDialect {
    std::string versionLine;  // "#version 120"
    bool modern = false;      // in/out instead of attribute/varying
    bool fromFile = false;    // the file gave its #version
};

// The images a shader can sample: image and audio inputs, pass targets,
// version 1 persistent buffers, imported images; in that order (the texture
// unit of image i is i).
std::vector<std::string> imageNames(const IsfDocument &doc);

struct ShaderSource {
    std::string text;
    int preludeLines = 0;  // lines before the file's first line
};

struct ProgramSources {
    ShaderSource vertex;
    ShaderSource fragment;
    GlslDialect dialect;
};

// Builds both shaders. vertexText is the .vs file beside the .fs, empty when
// there is none (the default vertex shader is used). false with error
// ("file.fs:12: IMG_PIXEL takes 2 or 3 arguments") for a malformed IMG_* call.
// asModern compiles a file without #version as GLSL 3.30 compatibility
// whatever forms it uses (the second try for a 1.20 file that fails).
bool buildProgramSources(const IsfDocument &doc, const std::string &vertexText, const std::string &fragmentPath,
                         const std::string &vertexPath, ProgramSources &out, std::string &error,
                         bool asModern = false);

// Re-reads a compiler log: "0:LINE(COL): message" becomes
// "path:FILELINE:COL: message", the file's own line.
std::string mapCompilerLog(const std::string &log, const std::string &path, int preludeLines);

// The dialect a file's text asks for (exposed for the tests).
GlslDialect detectDialect(const std::string &text);

}  // namespace morux_isf
