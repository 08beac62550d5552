/*
 * Turns an ISF document's fragment text and optional vertex text into complete GLSL sources for
 * IsfProgram. The file's #version lines are blanked, and a dialect is chosen from them or, when
 * there are none, from the code's use of an out vec4 or texture(). The IMG_ macros are rewritten
 * into calls on host helpers, then a prelude of uniform, varying and helper declarations is put in
 * front. The prelude's line count is kept with each source so mapCompilerLog can turn compiler
 * line numbers back into the file's own, and imageNames fixes the sampler order that
 * IsfProgram::build shares.
 */
#include "isf_source.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace morux_isf {

namespace {

int countLines(const std::string &s)
{
    int n = 0;
    for (char c : s) n += c == '\n' ? 1 : 0;
    return n;
}

// The images read at this fragment (IMG_THIS_PIXEL, IMG_THIS_NORM_PIXEL):
// their coordinates come from the vertex shader as varyings, so that the
// fragment shader samples at a plain interpolated coordinate (the form the
// software rasteriser's fast path takes).
struct ThisPixelReads {
    std::vector<std::string> pixel;
    std::vector<std::string> norm;
    // Keeps each image once however often the shader reads it, so one varying is declared per
    // image.
    static void add(std::vector<std::string> &list, const std::string &name)
    {
        for (const std::string &n : list)
            if (n == name) return;
        list.push_back(name);
    }
};

// Blanks every "#version" line (keeping its line break) and answers the
// first one's text after "#version".
std::string takeVersion(std::string &text)
{
    std::string found;
    size_t lineStart = 0;
    while (lineStart < text.size()) {
        size_t lineEnd = text.find('\n', lineStart);
        if (lineEnd == std::string::npos) lineEnd = text.size();
        size_t p = lineStart;
        while (p < lineEnd && (text[p] == ' ' || text[p] == '\t')) ++p;
        if (text.compare(p, 8, "#version") == 0) {
            if (found.empty()) found = text.substr(p + 8, lineEnd - p - 8);
            // Blanking instead of erasing keeps every later line at its number, which the compiler
            // line mapping relies on.
            for (size_t i = lineStart; i < lineEnd; ++i) text[i] = ' ';
        }
        lineStart = lineEnd + 1;
    }
    return found;
}

bool isWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Reads a word at p (after blanks); empty when none.
std::string wordAt(const std::string &text, size_t &p)
{
    while (p < text.size() && (text[p] == ' ' || text[p] == '\t')) ++p;
    const size_t start = p;
    while (p < text.size() && isWordChar(text[p])) ++p;
    return text.substr(start, p - start);
}

// The first line declaring "[layout(...)] out [precision] vec4 NAME": NAME,
// or empty when the text has none.
std::string outputDeclaration(const std::string &text)
{
    size_t lineStart = 0;
    while (lineStart < text.size()) {
        size_t lineEnd = text.find('\n', lineStart);
        if (lineEnd == std::string::npos) lineEnd = text.size();
        const std::string line = text.substr(lineStart, lineEnd - lineStart);
        lineStart = lineEnd + 1;
        size_t p = 0;
        std::string word = wordAt(line, p);
        // For "layout(location = 0) out highp vec4 fragColor;" the words after the closing ')' are
        // out, highp, vec4 and then fragColor, which is returned; a layout with no ')' on its line
        // is skipped.
        if (word == "layout") {
            const size_t close = line.find(')', p);
            if (close == std::string::npos) continue;
            p = close + 1;
            word = wordAt(line, p);
        }
        if (word != "out") continue;
        word = wordAt(line, p);
        if (word == "lowp" || word == "mediump" || word == "highp") word = wordAt(line, p);
        if (word != "vec4") continue;
        word = wordAt(line, p);
        if (!word.empty()) return word;
    }
    return {};
}

// A call of texture(), the 1.30+ sampling function.
bool callsTexture(const std::string &text)
{
    for (size_t at = text.find("texture"); at != std::string::npos; at = text.find("texture", at + 7)) {
        // The preceding-character test rejects names such as mytexture(, and texture2D( fails
        // because '2' follows, so only the 1.30+ call counts.
        if (at > 0 && isWordChar(text[at - 1])) continue;
        size_t p = at + 7;
        while (p < text.size() && std::isspace(static_cast<unsigned char>(text[p]))) ++p;
        if (p < text.size() && text[p] == '(') return true;
    }
    return false;
}

GlslDialect dialectOf(const std::string &version, const std::string &text)
{
    GlslDialect d;
    d.fromFile = !version.empty();
    // Examples: "300 es" gives "#version 330 compatibility", "150" gives "#version 150
    // compatibility" and "130" stays "#version 130"; all three are modern. Anything below 130
    // other than 110, including "100" or "100 es", becomes "#version 120".
    if (!version.empty()) {
        const int number = std::atoi(version.c_str());
        const bool es = version.find("es") != std::string::npos;
        if (es && number >= 300) {
            d.versionLine = "#version 330 compatibility";
            d.modern = true;
        } else if (number >= 150) {
            d.versionLine = "#version " + std::to_string(number) + " compatibility";
            d.modern = true;
        } else if (number >= 130) {
            d.versionLine = "#version " + std::to_string(number);
            d.modern = true;
        } else {
            d.versionLine = number == 110 ? "#version 110" : "#version 120";
        }
        return d;
    }
    // Without a #version line the text decides: a declared out vec4 or a texture() call means
    // modern GLSL.
    d.modern = !outputDeclaration(text).empty() || callsTexture(text);
    d.versionLine = d.modern ? "#version 330 compatibility" : "#version 120";
    return d;
}

void declareImage(std::ostringstream &s, const std::string &name)
{
    s << "uniform sampler2D " << name << "; uniform vec4 _" << name << "_imgRect; uniform vec2 _" << name
      << "_imgSize;\n";
}

// The declarations both shaders share.
std::string declarations(const IsfDocument &doc, const GlslDialect &dialect, bool vertex, const ThisPixelReads &reads)
{
    std::ostringstream s;
    s << dialect.versionLine << "\n";
    s << "uniform int PASSINDEX; uniform vec2 RENDERSIZE; uniform float TIME; uniform float TIMEDELTA; "
         "uniform vec4 DATE; uniform int FRAMEINDEX;\n";
    // Modern GLSL pairs out in the vertex shader with in in the fragment shader; older versions
    // use varying in both.
    const char *varying = dialect.modern ? (vertex ? "out" : "in") : "varying";
    s << varying << " vec2 isf_FragNormCoord;\n";
    s << "#define vv_FragNormCoord isf_FragNormCoord\n";
    for (const std::string &name : reads.pixel) s << varying << " vec2 _" << name << "_thisCoord;\n";
    for (const std::string &name : reads.norm) s << varying << " vec2 _" << name << "_thisNormCoord;\n";
    // Image, audio and audio FFT inputs fall to default here and are declared with the other
    // images below.
    for (const IsfInput &input : doc.inputs) {
        switch (input.type) {
        case InputType::Event:
        case InputType::Bool: s << "uniform bool " << input.name << ";\n"; break;
        case InputType::Long: s << "uniform int " << input.name << ";\n"; break;
        case InputType::Float: s << "uniform float " << input.name << ";\n"; break;
        case InputType::Point2D: s << "uniform vec2 " << input.name << ";\n"; break;
        case InputType::Color: s << "uniform vec4 " << input.name << ";\n"; break;
        default: break;
        }
    }
    for (const std::string &name : imageNames(doc)) declareImage(s, name);
    const char *fetch = dialect.modern ? "texture" : "texture2D";
    // The rectangle is (corner, extent) of the picture inside its texture;
    // a negative height turns a top-down picture upright.
    s << "vec4 isf_sample(sampler2D s, vec4 r, vec2 c) { return " << fetch << "(s, r.xy + c * r.zw); }\n";
    s << "vec4 isf_fetch(sampler2D s, vec2 c) { return " << fetch << "(s, c); }\n";
    // The bias form is declared only in the fragment shader, since GLSL allows a texture lookup's
    // bias argument only there.
    if (!vertex)
        s << "vec4 isf_sample(sampler2D s, vec4 r, vec2 c, float bias) { return " << fetch
          << "(s, r.xy + c * r.zw, bias); }\n";
    return s.str();
}

// Rewrites IMG_PIXEL, IMG_NORM_PIXEL, IMG_THIS_PIXEL, IMG_THIS_NORM_PIXEL and
// IMG_SIZE outside comments. Arguments are copied as written, so every line
// break stays where it was.
bool rewriteImageCalls(std::string &text, const std::vector<std::string> &images, const std::string &path,
                       ThisPixelReads &reads, std::string &error)
{
    std::string out;
    out.reserve(text.size() + text.size() / 4);
    size_t i = 0;
    int line = 1;
    auto fail = [&](const std::string &why) {
        error = path + ":" + std::to_string(line) + ": " + why;
        return false;
    };
    while (i < text.size()) {
        const char c = text[i];
        // Comments are copied unchanged, with their line breaks counted, so IMG_ words inside them
        // are not rewritten; an unclosed block comment runs to the end of the text.
        if (c == '/' && i + 1 < text.size() && (text[i + 1] == '/' || text[i + 1] == '*')) {
            const bool block = text[i + 1] == '*';
            size_t end = block ? text.find("*/", i + 2) : text.find('\n', i);
            end = end == std::string::npos ? text.size() : end + (block ? 2 : 0);
            for (size_t k = i; k < end; ++k) line += text[k] == '\n' ? 1 : 0;
            out.append(text, i, end - i);
            i = end;
            continue;
        }
        if (c == '\n') ++line;
        // Only words beginning with IMG_ that are not the tail of a longer identifier are
        // examined; every other character is copied as it is.
        if (c != 'I' || text.compare(i, 4, "IMG_") != 0 || (i > 0 && isWordChar(text[i - 1]))) {
            out.push_back(c);
            ++i;
            continue;
        }
        size_t wordEnd = i;
        while (wordEnd < text.size() && isWordChar(text[wordEnd])) ++wordEnd;
        const std::string word = text.substr(i, wordEnd - i);
        static const char *const kCalls[] = {"IMG_PIXEL", "IMG_NORM_PIXEL", "IMG_THIS_PIXEL", "IMG_THIS_NORM_PIXEL",
                                             "IMG_SIZE"};
        int which = -1;
        for (int k = 0; k < 5; ++k)
            if (word == kCalls[k]) which = k;
        size_t open = wordEnd;
        while (open < text.size() && std::isspace(static_cast<unsigned char>(text[open]))) ++open;
        // An unknown IMG_ word, or a known one not followed by '(', is copied as written.
        if (which < 0 || open >= text.size() || text[open] != '(') {
            out.append(word);
            i = wordEnd;
            continue;
        }
        // Split the arguments at top-level commas.
        std::vector<std::string> args(1);
        int depth = 0;
        size_t p = open + 1;
        for (; p < text.size(); ++p) {
            const char a = text[p];
            if (a == '(' || a == '[') ++depth;
            // depth counts nested brackets; a ')' or ']' met at depth 0 closes the call and leaves
            // p on it.
            if ((a == ')' || a == ']') && depth-- == 0) break;
            if (a == ',' && depth == 0) {
                args.emplace_back();
                continue;
            }
            args.back().push_back(a);
        }
        if (p >= text.size()) return fail(word + " has no closing ')'");
        std::string image = args[0];
        // The image name is trimmed so "IMG_PIXEL( tex , uv)" still names tex; the other arguments
        // keep their spacing and line breaks.
        image.erase(0, image.find_first_not_of(" \t\r\n"));
        image.erase(image.find_last_not_of(" \t\r\n") + 1);
        bool known = false;
        for (const std::string &n : images) known = known || n == image;
        if (!known) return fail(word + " of \"" + image + "\", which is no image input, buffer or imported image");
        const size_t n = args.size();
        const std::string rect = ", _" + image + "_imgRect, ";
        std::string replacement;
        switch (which) {
        case 0:
        case 1:
            if (n != 2 && n != 3) return fail(word + " takes 2 or 3 arguments");
            // IMG_PIXEL(tex,uv) becomes isf_sample(tex, _tex_imgRect, (uv) / _tex_imgSize); the
            // NORM form leaves out the division, and a third argument is passed on as the bias.
            replacement = "isf_sample(" + image + rect + "(" + args[1] + ")" +
                          (which == 0 ? " / _" + image + "_imgSize" : std::string()) +
                          (n == 3 ? ", " + args[2] : std::string()) + ")";
            break;
        case 2:
        case 3:
            if (n != 1) return fail(word + " takes 1 argument");
            // These reads sample at a varying that the vertex shader computes, so the image is
            // recorded so that varying gets declared and filled.
            ThisPixelReads::add(which == 2 ? reads.pixel : reads.norm, image);
            replacement = "isf_fetch(" + image + ", _" + image + (which == 2 ? "_thisCoord)" : "_thisNormCoord)");
            break;
        default:
            if (n != 1) return fail(word + " takes 1 argument");
            replacement = "_" + image + "_imgSize";
            break;
        }
        // Line breaks inside the arguments are counted here, because the scan resumes after the
        // closing ')'.
        for (size_t k = i; k < p; ++k) line += text[k] == '\n' ? 1 : 0;
        out.append(replacement);
        i = p + 1;
    }
    text.swap(out);
    return true;
}

// The name the fragment shader writes its colour to.
std::string outputName(const std::string &text, const GlslDialect &dialect)
{
    // Older GLSL always writes gl_FragColor; a modern file without its own out vec4 declaration
    // also gets gl_FragColor.
    const std::string name = dialect.modern ? outputDeclaration(text) : std::string();
    return name.empty() ? "gl_FragColor" : name;
}

}  // namespace

GlslDialect detectDialect(const std::string &text)
{
    std::string copy = text;
    // Works on a copy so the caller's text keeps its #version line.
    const std::string version = takeVersion(copy);
    return dialectOf(version, copy);
}

std::vector<std::string> imageNames(const IsfDocument &doc)
{
    std::vector<std::string> names;
    // Order: image, audio and audio FFT inputs, then pass targets not yet listed (an empty target
    // adds nothing), then idle buffers, then imports.
    for (const IsfInput &input : doc.inputs)
        if (input.type == InputType::Image || input.type == InputType::Audio || input.type == InputType::AudioFFT)
            names.push_back(input.name);
    for (const IsfPass &pass : doc.passes) {
        bool seen = pass.target.empty();
        for (const std::string &n : names) seen = seen || n == pass.target;
        if (!seen) names.push_back(pass.target);
    }
    for (const IsfPass &buffer : doc.idleBuffers) names.push_back(buffer.target);
    for (const IsfImport &import : doc.imports) names.push_back(import.name);
    return names;
}

bool buildProgramSources(const IsfDocument &doc, const std::string &vertexText, const std::string &fragmentPath,
                         const std::string &vertexPath, ProgramSources &out, std::string &error, bool asModern)
{
    std::string fragment = doc.fragmentText;
    const std::string version = takeVersion(fragment);
    out.dialect = dialectOf(version, fragment);
    // asModern changes the dialect only when the file names no version of its own.
    if (asModern && !out.dialect.fromFile) {
        out.dialect.modern = true;
        out.dialect.versionLine = "#version 330 compatibility";
    }
    const std::vector<std::string> images = imageNames(doc);
    if (images.size() > static_cast<size_t>(kMaxImages)) {
        error = fragmentPath + ": more than " + std::to_string(kMaxImages) + " images";
        return false;
    }
    ThisPixelReads reads;
    // The rewrite runs before the prelude is built because it fills reads, which decides the
    // _thisCoord varyings the prelude declares.
    if (!rewriteImageCalls(fragment, images, fragmentPath, reads, error)) return false;
    // The file's main becomes isf_main; the host's main scales the colour's
    // alpha by isf_outputAlpha (the mix level when the last pass draws
    // straight into the view, 1 otherwise).
    std::string fragmentPrelude = declarations(doc, out.dialect, false, reads);
    fragmentPrelude += "uniform float isf_outputAlpha;\n#define main isf_main\n";
    out.fragment.preludeLines = countLines(fragmentPrelude);
    // The #undef lets the host define the real main after the file's main has become isf_main; the
    // output alpha is applied after isf_main returns.
    out.fragment.text = fragmentPrelude + fragment + "\n#undef main\nvoid main() { isf_main(); " +
                        outputName(fragment, out.dialect) + ".a *= isf_outputAlpha; }\n";

    std::string vertex = vertexText;
    // The vertex text's own #version is blanked and dropped; both shaders use the fragment's
    // dialect so their varyings agree.
    takeVersion(vertex);
    ThisPixelReads vertexReads = reads;
    if (!rewriteImageCalls(vertex, images, vertexPath, vertexReads, error)) return false;
    // The vertex rewrite starts from a copy of the fragment's reads, so any growth means the
    // vertex text used IMG_THIS_PIXEL or IMG_THIS_NORM_PIXEL on an image the fragment did not.
    if (vertexReads.pixel.size() != reads.pixel.size() || vertexReads.norm.size() != reads.norm.size()) {
        error = vertexPath + ": IMG_THIS_PIXEL and IMG_THIS_NORM_PIXEL belong in the fragment shader";
        return false;
    }
    std::string vertexPrelude = declarations(doc, out.dialect, true, reads);
    vertexPrelude +=
        "void isf_vertShaderInit() { gl_Position = vec4(gl_Vertex.xy, 0.0, 1.0); "
        "isf_FragNormCoord = gl_Vertex.xy * 0.5 + 0.5;";
    // The pixel position isf_FragNormCoord * RENDERSIZE divided by the image size gives a
    // normalised position, which is then mapped into the rectangle: rendering 640x480 from a
    // 320x240 image with rect (0, 0, 1, 1), x = 0.25 gives pixel 160 and coordinate 0.5.
    for (const std::string &name : reads.pixel)
        vertexPrelude += " _" + name + "_thisCoord = _" + name + "_imgRect.xy + isf_FragNormCoord * RENDERSIZE / _" +
                         name + "_imgSize * _" + name + "_imgRect.zw;";
    for (const std::string &name : reads.norm)
        vertexPrelude += " _" + name + "_thisNormCoord = _" + name + "_imgRect.xy + isf_FragNormCoord * _" + name +
                         "_imgRect.zw;";
    vertexPrelude += " }\n#define vv_vertShaderInit isf_vertShaderInit\n";
    // With no vertex text, a main that only calls isf_vertShaderInit is supplied.
    if (vertex.empty()) vertex = "void main() { isf_vertShaderInit(); }\n";
    out.vertex.preludeLines = countLines(vertexPrelude);
    out.vertex.text = vertexPrelude + vertex;
    return true;
}

std::string mapCompilerLog(const std::string &log, const std::string &path, int preludeLines)
{
    std::istringstream in(log);
    std::string line;
    std::string out;
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        // Mesa's form: "0:LINE(COLUMN): message".
        int source = 0, compiledLine = 0, column = 0, consumed = 0;
        if (std::sscanf(line.c_str(), " %d:%d(%d): %n", &source, &compiledLine, &column, &consumed) == 3 &&
            consumed > 0) {
            const std::string message = line.substr(static_cast<size_t>(consumed));
            const int fileLine = compiledLine - preludeLines;
            if (fileLine >= 1)
                out += path + ":" + std::to_string(fileLine) + ":" + std::to_string(column) + ": " + message + "\n";
            else
                out += path + ": (host declarations) " + message + "\n";
        } else {
            // Lines not in the 0:LINE(COLUMN) form are kept, prefixed with the path.
            out += path + ": " + line + "\n";
        }
    }
    return out;
}

}  // namespace morux_isf
