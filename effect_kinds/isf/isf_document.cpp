#include "isf_document.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <nlohmann/json.hpp>

namespace morux_isf {

namespace {

using nlohmann::json;

// A type's position in this table is its InputType value: parseInput casts the index, and
// inputTypeName indexes back with it.
const char *const kInputTypes[] = {"event", "bool", "long", "float", "point2D", "color", "image", "audio", "audioFFT"};

// Names the host declares itself; an input or buffer of that name would
// redeclare it.
const char *const kReservedNames[] = {"PASSINDEX", "RENDERSIZE", "TIME", "TIMEDELTA", "DATE", "FRAMEINDEX",
                                      "isf_FragNormCoord", "vv_FragNormCoord", "WIDTH", "HEIGHT"};

bool isIdentifier(const std::string &name)
{
    if (name.empty() || std::isdigit(static_cast<unsigned char>(name[0]))) return false;
    for (char c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
    return true;
}

// A number, or a bool as 0/1 (files write both for bool inputs and flags).
bool readNumber(const json &value, float &out)
{
    if (value.is_number()) {
        out = value.get<float>();
        // A number that becomes NaN or infinite as a float counts as no number.
        return std::isfinite(out);
    }
    if (value.is_boolean()) {
        out = value.get<bool>() ? 1.0f : 0.0f;
        return true;
    }
    return false;
}

bool readFlag(const json &dict, const char *key)
{
    const auto it = dict.find(key);
    if (it == dict.end()) return false;
    if (it->is_boolean()) return it->get<bool>();
    // A number counts when it is above 0, and a string only when it is exactly "true" or "1"; a
    // missing key or any other kind of value is false.
    if (it->is_number()) return it->get<double>() > 0.0;
    if (it->is_string()) return it->get<std::string>() == "true" || it->get<std::string>() == "1";
    return false;
}

int components(InputType type)
{
    switch (type) {
    case InputType::Point2D: return 2;
    case InputType::Color: return 4;
    default: return 1;
    }
}

// DEFAULT, MIN or MAX: a number, or an array of `count` numbers.
bool readValue(const json &value, int count, std::array<float, 4> &out)
{
    // A one-component type takes only a plain number. Several components take an array with at
    // least that many numbers, and extra entries are ignored. On failure, out may already be
    // partly written.
    if (count == 1) return readNumber(value, out[0]);
    if (!value.is_array() || value.size() < static_cast<size_t>(count)) return false;
    for (int i = 0; i < count; ++i)
        if (!readNumber(value[static_cast<size_t>(i)], out[static_cast<size_t>(i)])) return false;
    return true;
}

bool readSize(const json &dict, const char *key, std::string &out, std::string &error)
{
    const auto it = dict.find(key);
    // A missing key is no error and leaves out empty; parseIsfDocument later compiles an empty
    // size as $WIDTH or $HEIGHT.
    if (it == dict.end()) return true;
    if (it->is_string()) {
        out = it->get<std::string>();
        return true;
    }
    if (it->is_number()) {
        // A number becomes to_string's text, so 256 gives "256.000000", which still goes through
        // the expression parser.
        out = std::to_string(it->get<double>());
        return true;
    }
    error = std::string(key) + " of a pass is neither a string nor a number";
    return false;
}

bool parseInput(const json &entry, IsfInput &input, std::string &error)
{
    if (!entry.is_object()) {
        error = "an entry of INPUTS is not an object";
        return false;
    }
    const auto name = entry.find("NAME");
    if (name == entry.end() || !name->is_string() || !isIdentifier(name->get<std::string>())) {
        error = "an input has no NAME or a NAME that is not an identifier";
        return false;
    }
    input.name = name->get<std::string>();
    const auto type = entry.find("TYPE");
    const std::string typeName = type != entry.end() && type->is_string() ? type->get<std::string>() : "";
    bool known = false;
    for (size_t i = 0; i < sizeof kInputTypes / sizeof kInputTypes[0]; ++i) {
        if (typeName == kInputTypes[i]) {
            input.type = static_cast<InputType>(i);
            known = true;
        }
    }
    if (!known) {
        error = "input " + input.name + " has an unknown TYPE \"" + typeName + "\"";
        return false;
    }
    const auto label = entry.find("LABEL");
    input.label = label != entry.end() && label->is_string() ? label->get<std::string>() : input.name;
    const int count = components(input.type);
    // Colors and floats get a top of 1 here, but hasMaximum stays false unless MAX is read, and
    // rangeMax supplies 1 in that case anyway.
    if (input.type == InputType::Color) input.maximum = {1.0f, 1.0f, 1.0f, 1.0f};
    if (input.type == InputType::Float) input.maximum[0] = 1.0f;
    const auto def = entry.find("DEFAULT");
    // A malformed DEFAULT is an error, while a malformed MIN or MAX below only leaves its has-flag
    // false.
    if (def != entry.end() && !readValue(*def, count, input.defaults)) {
        error = "DEFAULT of input " + input.name + " is not a " + typeName + " value";
        return false;
    }
    if (input.type == InputType::Audio || input.type == InputType::AudioFFT) {
        const auto max = entry.find("MAX");
        // For audio inputs, MAX is a sample count with negatives clamped to 0, and MIN, VALUES and
        // LABELS are not read.
        if (max != entry.end() && max->is_number()) input.audioSamples = std::max(0, max->get<int>());
        return true;
    }
    const auto min = entry.find("MIN");
    if (min != entry.end()) input.hasMinimum = readValue(*min, count, input.minimum);
    const auto max = entry.find("MAX");
    if (max != entry.end()) input.hasMaximum = readValue(*max, count, input.maximum);
    if (input.type == InputType::Long) {
        const auto values = entry.find("VALUES");
        if (values != entry.end() && values->is_array()) {
            for (const json &v : *values) {
                float number = 0.0f;
                if (!readNumber(v, number)) {
                    error = "VALUES of input " + input.name + " holds something that is not a number";
                    return false;
                }
                // VALUES entries are truncated to int, so 2.7 becomes 2; true and false become 1
                // and 0.
                input.values.push_back(static_cast<int>(number));
            }
        }
        const auto labels = entry.find("LABELS");
        // A label that is not a string keeps its JSON text, so 3 becomes "3". Nothing matches the
        // number of labels to the number of VALUES.
        if (labels != entry.end() && labels->is_array())
            for (const json &l : *labels) input.labels.push_back(l.is_string() ? l.get<std::string>() : l.dump());
    }
    return true;
}

bool parsePass(const json &entry, IsfPass &pass, std::string &error)
{
    if (!entry.is_object()) {
        error = "an entry of PASSES is not an object";
        return false;
    }
    const auto target = entry.find("TARGET");
    // A TARGET that is not a string is ignored, leaving the pass untargeted, the same as a pass
    // with no TARGET.
    if (target != entry.end() && target->is_string()) pass.target = target->get<std::string>();
    if (!pass.target.empty() && !isIdentifier(pass.target)) {
        error = "pass TARGET \"" + pass.target + "\" is not an identifier";
        return false;
    }
    pass.persistent = readFlag(entry, "PERSISTENT");
    pass.floatTarget = readFlag(entry, "FLOAT");
    return readSize(entry, "WIDTH", pass.widthText, error) && readSize(entry, "HEIGHT", pass.heightText, error);
}

// Version 1 kept the persistent buffers in a top-level PERSISTENT_BUFFERS
// (a list of names, or names with WIDTH/HEIGHT/FLOAT); a pass rendering to
// one of them is persistent and takes the sizes it does not give itself. A
// buffer no pass renders to is still readable (and stays clear).
bool applyPersistentBuffers(const json &buffers, IsfDocument &doc, std::string &error)
{
    std::vector<IsfPass> declared;
    if (buffers.is_array()) {
        for (const json &b : buffers) {
            // In the list form, entries that are not strings are skipped without error.
            if (!b.is_string()) continue;
            IsfPass p;
            p.target = b.get<std::string>();
            declared.push_back(p);
        }
    } else if (buffers.is_object()) {
        for (auto it = buffers.begin(); it != buffers.end(); ++it) {
            IsfPass p;
            p.target = it.key();
            // In the object form, the value may carry WIDTH, HEIGHT and FLOAT, and a TARGET string
            // inside it replaces the key as the buffer's name.
            if (it->is_object() && !parsePass(*it, p, error)) return false;
            declared.push_back(p);
        }
    }
    for (IsfPass &buffer : declared) {
        // Checked here because entries in the list form, and object-form entries whose value is
        // not an object, never pass through parsePass's own check.
        if (!isIdentifier(buffer.target)) {
            error = "persistent buffer \"" + buffer.target + "\" is not an identifier";
            return false;
        }
        buffer.persistent = true;
        bool rendered = false;
        for (IsfPass &pass : doc.passes) {
            if (pass.target != buffer.target) continue;
            rendered = true;
            pass.persistent = true;
            // A pass keeps its own FLOAT and sizes; the buffer only adds FLOAT and fills in the
            // sizes the pass left empty.
            pass.floatTarget = pass.floatTarget || buffer.floatTarget;
            if (pass.widthText.empty()) pass.widthText = buffer.widthText;
            if (pass.heightText.empty()) pass.heightText = buffer.heightText;
        }
        // Several passes may match one buffer. A buffer matched by none is kept as idle so the
        // shader can still read it, and its sizes are compiled along with the passes'.
        if (!rendered) doc.idleBuffers.push_back(buffer);
    }
    return true;
}

bool parseImports(const json &imported, IsfDocument &doc, std::string &error)
{
    auto add = [&](const std::string &name, const json &entry) {
        // In the object form the key is the name; in the array form it is each entry's NAME.
        // Either way, the entry must be an object with a PATH string.
        const auto path = entry.is_object() ? entry.find("PATH") : entry.end();
        if (path == entry.end() || !path->is_string()) {
            error = "IMPORTED image " + name + " has no PATH string (cube maps are not supported)";
            return false;
        }
        if (!isIdentifier(name)) {
            error = "IMPORTED name \"" + name + "\" is not an identifier";
            return false;
        }
        doc.imports.push_back(IsfImport{name, path->get<std::string>()});
        return true;
    };
    // An IMPORTED value that is neither an object nor an array is ignored.
    if (imported.is_object()) {
        for (auto it = imported.begin(); it != imported.end(); ++it)
            if (!add(it.key(), *it)) return false;
    } else if (imported.is_array()) {
        for (const json &entry : imported) {
            const auto name = entry.is_object() ? entry.find("NAME") : entry.end();
            if (name == entry.end() || !name->is_string()) {
                error = "an IMPORTED entry has no NAME";
                return false;
            }
            if (!add(name->get<std::string>(), entry)) return false;
        }
    }
    return true;
}

// Every name the shader will see declared is declared once.
bool checkNames(const IsfDocument &doc, std::string &error)
{
    std::vector<std::string> seen;
    // Each name is checked against the host's names and against every name claimed before it, so
    // clashes are found in this order: inputs, imports, pass targets, idle buffers.
    auto claim = [&](const std::string &name, const char *what) {
        for (const char *reserved : kReservedNames) {
            if (name == reserved) {
                error = std::string(what) + " " + name + " takes a name the host declares";
                return false;
            }
        }
        for (const std::string &s : seen) {
            if (s == name) {
                error = std::string(what) + " " + name + " is declared twice";
                return false;
            }
        }
        seen.push_back(name);
        return true;
    };
    for (const IsfInput &input : doc.inputs)
        if (!claim(input.name, "input")) return false;
    for (const IsfImport &import : doc.imports)
        if (!claim(import.name, "imported image")) return false;
    std::vector<std::string> targets;
    for (const IsfPass &pass : doc.passes) {
        if (pass.target.empty()) continue;
        bool again = false;
        for (const std::string &t : targets) again = again || t == pass.target;
        if (again) continue;  // several passes may render to one buffer
        targets.push_back(pass.target);
        if (!claim(pass.target, "pass target")) return false;
    }
    // Two idle buffers with one name, such as PERSISTENT_BUFFERS ["a", "a"] with no pass rendering
    // to a, are reported as declared twice.
    for (const IsfPass &buffer : doc.idleBuffers)
        if (!claim(buffer.target, "persistent buffer")) return false;
    return true;
}

bool extractHeader(const std::string &text, std::string &header, std::string &error)
{
    size_t start = 0;
    // Skips these three bytes when they lead the file, then any whitespace, so the header comment
    // must come before anything else.
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) start = 3;
    while (start < text.size() && std::isspace(static_cast<unsigned char>(text[start]))) ++start;
    if (text.compare(start, 2, "/*") != 0) {
        error = "no header: the file does not start with a /* JSON */ comment";
        return false;
    }
    const size_t end = text.find("*/", start + 2);
    if (end == std::string::npos) {
        error = "the header comment is not closed";
        return false;
    }
    header = text.substr(start + 2, end - start - 2);
    return true;
}

}  // namespace

const char *inputTypeName(InputType type) { return kInputTypes[static_cast<int>(type)]; }

const IsfInput *IsfDocument::findInput(const std::string &name) const
{
    // Returns the first match; in a parsed document, checkNames has already made input names
    // unique.
    for (const IsfInput &input : inputs)
        if (input.name == name) return &input;
    return nullptr;
}

bool parseIsfDocument(const std::string &text, IsfDocument &doc, std::string &error)
{
    // Cleared first, so nothing from an earlier document remains; on failure, doc keeps whatever
    // was read before the error.
    doc = IsfDocument{};
    std::string headerText;
    if (!extractHeader(text, headerText, error)) return false;
    json header;
    try {
        header = json::parse(headerText);
    } catch (const json::exception &e) {
        error = std::string("the header is not valid JSON: ") + e.what();
        return false;
    }
    if (!header.is_object()) {
        error = "the header is not a JSON object";
        return false;
    }
    auto text_of = [&](const char *key) {
        const auto it = header.find(key);
        return it != header.end() && it->is_string() ? it->get<std::string>() : std::string();
    };
    const std::string isfvsn = text_of("ISFVSN");
    // Only a string ISFVSN counts. atoi reads its leading integer, so "2.0" gives 2, while text
    // with no number, or a number below 1, gives 1.
    doc.formatVersion = isfvsn.empty() ? 1 : std::max(1, std::atoi(isfvsn.c_str()));
    doc.description = text_of("DESCRIPTION");
    doc.credit = text_of("CREDIT");
    doc.vsn = text_of("VSN");
    const auto categories = header.find("CATEGORIES");
    if (categories != header.end() && categories->is_array())
        for (const json &c : *categories)
            if (c.is_string()) doc.categories.push_back(c.get<std::string>());

    const auto inputs = header.find("INPUTS");
    // A missing or non-array INPUTS or PASSES means none, but one bad entry inside either fails
    // the whole parse.
    if (inputs != header.end() && inputs->is_array()) {
        for (const json &entry : *inputs) {
            IsfInput input;
            if (!parseInput(entry, input, error)) return false;
            doc.inputs.push_back(std::move(input));
        }
    }
    const auto passes = header.find("PASSES");
    if (passes != header.end() && passes->is_array()) {
        for (const json &entry : *passes) {
            IsfPass pass;
            if (!parsePass(entry, pass, error)) return false;
            doc.passes.push_back(std::move(pass));
        }
    }
    // A file without PASSES still gets one untargeted pass, whose sizes become $WIDTH and $HEIGHT
    // below; that pass counts toward kMaxPasses.
    if (doc.passes.empty()) doc.passes.emplace_back();
    if (doc.passes.size() > static_cast<size_t>(kMaxPasses)) {
        error = "more than " + std::to_string(kMaxPasses) + " passes";
        return false;
    }
    const auto buffers = header.find("PERSISTENT_BUFFERS");
    // Must come after PASSES, since it marks the passes that render to each buffer.
    if (buffers != header.end() && !applyPersistentBuffers(*buffers, doc, error)) return false;
    const auto imported = header.find("IMPORTED");
    if (imported != header.end() && !parseImports(*imported, doc, error)) return false;
    // Runs only once every name source is filled, including the idle buffers that
    // PERSISTENT_BUFFERS added.
    if (!checkNames(doc, error)) return false;

    // The names that size expressions may use: WIDTH and HEIGHT first, then each input in
    // declaration order.
    doc.expressionNames = {"WIDTH", "HEIGHT"};
    for (const IsfInput &input : doc.inputs) doc.expressionNames.push_back(input.name);
    auto compile = [&](std::string &source, IsfExpression &expression, const char *which) {
        // A size left empty becomes the text $WIDTH or $HEIGHT, and this compiled source is
        // written back into widthText or heightText.
        if (source.empty()) source = std::string("$") + which;
        std::string why;
        if (expression.parse(source, doc.expressionNames, why)) return true;
        error = std::string("pass ") + which + " does not parse: " + why;
        return false;
    };
    for (std::vector<IsfPass> *list : {&doc.passes, &doc.idleBuffers}) {
        for (IsfPass &pass : *list)
            if (!compile(pass.widthText, pass.width, "WIDTH") || !compile(pass.heightText, pass.height, "HEIGHT"))
                return false;
    }
    // The whole text, header comment included, becomes the fragment source.
    doc.fragmentText = text;
    return true;
}

bool evaluatePassSize(const IsfPass &pass, const double *variables, int &width, int &height)
{
    // Both sizes are evaluated before either is checked, and width and height are written only
    // when both pass.
    const double w = pass.width.evaluate(variables);
    const double h = pass.height.evaluate(variables);
    if (!std::isfinite(w) || !std::isfinite(h) || w < 1.0 || h < 1.0 || w > kMaxPassSize || h > kMaxPassSize)
        return false;
    // Truncated toward zero, so 255.9 gives 255; the check above keeps the results within
    // 1..kMaxPassSize.
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

}  // namespace morux_isf
