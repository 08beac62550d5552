/*
 * Compiles and links the GL programs the ISF effects draw with. IsfProgram::build compiles the
 * vertex and then the fragment source made by buildProgramSources, links them, frees the shader
 * objects and looks up every uniform location once, so per-frame code only reads the stored
 * locations. Compiler failures go through mapCompilerLog so their lines point into the ISF files;
 * link failures report the program log as it is. blitProgram builds one shared program that draws
 * a texture with its alpha scaled by a factor.
 */
#include "isf_program.h"

namespace morux_isf {

namespace {

std::string shaderLog(GLuint shader)
{
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    std::string log(static_cast<size_t>(length > 0 ? length : 0), '\0');
    if (length > 0) glGetShaderInfoLog(shader, length, nullptr, &log[0]);
    // The reported length counts the terminating NUL, so going through c_str() drops it and
    // anything after the log's end.
    return log.c_str();
}

GLuint compile(GLenum kind, const std::string &text, const std::string &path, int preludeLines, std::string &error)
{
    const GLuint shader = glCreateShader(kind);
    const char *source = text.c_str();
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok == GL_TRUE) return shader;
    error = mapCompilerLog(shaderLog(shader), path, preludeLines);
    glDeleteShader(shader);
    return 0;
}

GLuint link(GLuint vertex, GLuint fragment, const std::string &path, std::string &error)
{
    const GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glLinkProgram(program);
    // Detaching right after linking leaves the linked program intact and lets the caller's
    // glDeleteShader free the shader objects at once.
    glDetachShader(program, vertex);
    glDetachShader(program, fragment);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok == GL_TRUE) return program;
    GLint length = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    std::string log(static_cast<size_t>(length > 0 ? length : 0), '\0');
    if (length > 0) glGetProgramInfoLog(program, length, nullptr, &log[0]);
    error = path + ": the shaders do not link: " + log.c_str();
    glDeleteProgram(program);
    return 0;
}

}  // namespace

IsfProgram::~IsfProgram()
{
    if (program_ != 0) glDeleteProgram(program_);
}

bool IsfProgram::build(const IsfDocument &doc, const ProgramSources &sources, const std::string &fragmentPath,
                       const std::string &vertexPath, std::string &error)
{
    const GLuint vertex = compile(GL_VERTEX_SHADER, sources.vertex.text, vertexPath, sources.vertex.preludeLines, error);
    if (vertex == 0) return false;
    const GLuint fragment =
        compile(GL_FRAGMENT_SHADER, sources.fragment.text, fragmentPath, sources.fragment.preludeLines, error);
    // The vertex shader already compiled must be deleted here, since build returns before the link
    // step that would otherwise be followed by its deletion.
    if (fragment == 0) {
        glDeleteShader(vertex);
        return false;
    }
    program_ = link(vertex, fragment, fragmentPath, error);
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    if (program_ == 0) return false;
    passIndex = glGetUniformLocation(program_, "PASSINDEX");
    renderSize = glGetUniformLocation(program_, "RENDERSIZE");
    time = glGetUniformLocation(program_, "TIME");
    timeDelta = glGetUniformLocation(program_, "TIMEDELTA");
    date = glGetUniformLocation(program_, "DATE");
    frameIndex = glGetUniformLocation(program_, "FRAMEINDEX");
    outputAlpha = glGetUniformLocation(program_, "isf_outputAlpha");
    for (const IsfInput &input : doc.inputs) {
        const bool image = input.type == InputType::Image || input.type == InputType::Audio ||
                           input.type == InputType::AudioFFT;
        // Image, audio and audio FFT inputs get -1 so that inputs stays indexed like doc.inputs;
        // their samplers are looked up in the images loop below.
        inputs.push_back(image ? -1 : glGetUniformLocation(program_, input.name.c_str()));
    }
    // images follows the order of imageNames, the same order that declared the samplers in the
    // shader prelude; a name the shader does not use gets -1 from GL.
    for (const std::string &name : imageNames(doc)) {
        ImageUniforms u;
        u.sampler = glGetUniformLocation(program_, name.c_str());
        u.rect = glGetUniformLocation(program_, ("_" + name + "_imgRect").c_str());
        u.size = glGetUniformLocation(program_, ("_" + name + "_imgSize").c_str());
        images.push_back(u);
    }
    return true;
}

const BlitProgram &blitProgram()
{
    static BlitProgram blit;
    // Only a successful link makes program non-zero, so after a failed build the next call tries
    // again.
    if (blit.program != 0) return blit;
    static const char *const kVertex =
        "#version 120\nvarying vec2 uv;\n"
        "void main() { gl_Position = vec4(gl_Vertex.xy, 0.0, 1.0); uv = gl_Vertex.xy * 0.5 + 0.5; }\n";
    static const char *const kFragment =
        "#version 120\nvarying vec2 uv; uniform sampler2D picture; uniform float alpha;\n"
        "void main() { vec4 c = texture2D(picture, uv); gl_FragColor = vec4(c.rgb, c.a * alpha); }\n";
    std::string error;
    const GLuint vertex = compile(GL_VERTEX_SHADER, kVertex, "blit", 0, error);
    const GLuint fragment = compile(GL_FRAGMENT_SHADER, kFragment, "blit", 0, error);
    if (vertex != 0 && fragment != 0) blit.program = link(vertex, fragment, "blit", error);
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    blit.alpha = glGetUniformLocation(blit.program, "alpha");
    blit.texture = glGetUniformLocation(blit.program, "picture");
    return blit;
}

}  // namespace morux_isf
