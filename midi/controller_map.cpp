/*
 * Reads a text controller map line by line into rules, refuses maps whose controller outputs can
 * feed back into their own sources, prints rules back in the same syntax, and on the frame side
 * rewrites each incoming note or controller message into engine controller messages. LineReader
 * splits one side of a rule into tokens, readSource and readTarget fill a MapSource and MapTargets
 * from it, and parseMapLine joins the two sides at "->". findMapLoop runs a depth-first search
 * over the feeds relation, both when a whole map is parsed and when ControllerMap::add appends a
 * learned rule. ControllerMap keeps the rules with spare capacity, follows the selected track from
 * routed frames, and in translate the last matching rule decides.
 */
#include "controller_map.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <sstream>

#include "moruControllers.h"
#include "moruMidiEvents.h"

namespace morux {

namespace {

// Spare capacity reserved by load beyond the loaded rules; add refuses a rule once it is used up,
// so appending a learned rule never reallocates.
constexpr size_t kLearnRoom = 256;
// Crossfade all sends to each channel 0..15, and the selected track is capped at 15.
constexpr int kTracks = 16;

// Reads tokens of one line; every reader answers false with a message set.
class LineReader {
public:
    // Splits on whitespace only, so a range must have no spaces around its dash: "1 - 5" is three
    // tokens.
    explicit LineReader(const std::string &text)
    {
        std::istringstream in(text);
        std::string token;
        while (in >> token) tokens_.push_back(token);
    }
    bool atEnd() const { return next_ >= tokens_.size(); }
    bool peek(const char *word) const { return !atEnd() && tokens_[next_] == word; }
    bool take(const char *word)
    {
        if (!peek(word)) return false;
        ++next_;
        return true;
    }
    std::string token() { return atEnd() ? std::string() : tokens_[next_++]; }
    const std::string &error() const { return error_; }
    // Keeps only the first message, so a later, vaguer failure does not replace the specific one;
    // it always answers false so readers can return it directly.
    bool fail(const std::string &what)
    {
        if (error_.empty()) error_ = what;
        return false;
    }

    // Only plain digits, at most four, pass, so a sign, a decimal point or a huge value is refused
    // before std::stoi could throw; "0127" passes and reads as 127.
    bool number(const std::string &text, int low, int high, int &value, const char *what)
    {
        if (text.empty() || text.size() > 4 || !std::all_of(text.begin(), text.end(), ::isdigit))
            return fail(std::string("expected ") + what + ", found \"" + text + "\"");
        value = std::stoi(text);
        if (value < low || value > high)
            return fail(std::string(what) + " " + text + " is outside " + std::to_string(low) + " to " +
                        std::to_string(high));
        return true;
    }
    bool number(int low, int high, int &value, const char *what) { return number(token(), low, high, value, what); }
    // "N" or "N-M" with N <= M.
    bool range(int low, int high, int &first, int &last, const char *what, bool backwardsAllowed = false)
    {
        const std::string text = token();
        const size_t dash = text.find('-');
        if (dash == std::string::npos) {
            if (!number(text, low, high, first, what)) return false;
            last = first;
            return true;
        }
        if (!number(text.substr(0, dash), low, high, first, what) ||
            !number(text.substr(dash + 1), low, high, last, what))
            return false;
        if (last < first && !backwardsAllowed) return fail(std::string(what) + " range " + text + " runs backwards");
        return true;
    }
    // An optional output range "LO-HI" (a token starting with a digit); HI
    // below LO turns the control round.
    bool optionalValueRange(int &low, int &high)
    {
        // Looks at the next token without consuming it, so a word that is not a range is left for
        // the caller's end-of-tokens check.
        if (atEnd() || !std::isdigit(static_cast<unsigned char>(tokens_[next_][0]))) return true;
        return range(0, 127, low, high, "value", true);
    }
    bool channel(int &channel)
    {
        if (!take("ch")) return fail("expected \"ch\" and a channel 1 to 16");
        if (!number(1, 16, channel, "channel")) return false;
        // Converts the written 1..16 to the stored 0..15.
        --channel;
        return true;
    }

private:
    std::vector<std::string> tokens_;
    size_t next_ = 0;
    std::string error_;
};

bool readSource(LineReader &in, MapSource &source)
{
    if (in.take("cc"))
        source.kind = MapSource::ControlChange;
    else if (in.take("note"))
        source.kind = MapSource::Note;
    else
        return in.fail("a rule starts with \"cc\" or \"note\"");
    if (!in.range(0, 127, source.first, source.last, source.kind == MapSource::Note ? "note" : "controller"))
        return false;
    // The channel clause is required; with "any" the source keeps its default channel -1.
    if (in.peek("ch")) {
        if (!in.channel(source.channel)) return false;
    } else if (!in.take("any")) {
        return in.fail("expected \"ch N\" or \"any\" after the source number");
    }
    // Without "in" the source matches values 0..127. Backwards input ranges are refused here,
    // unlike output ranges.
    if (in.take("in") && !in.range(0, 127, source.low, source.high, "value")) return false;
    return true;
}

bool readTarget(LineReader &in, MapTarget &target)
{
    const std::string word = in.token();
    if (word == "cc") {
        target.kind = MapTarget::Controller;
        if (!in.number(0, 127, target.controller, "controller") || !in.channel(target.channel)) return false;
        // A fixed value ends the target: no output range is read after it, so low and high stay
        // 0..127.
        if (in.take("=")) return in.number(0, 127, target.fixed, "value");
        return in.optionalValueRange(target.low, target.high);
    }
    if (word == "crossfade") {
        target.kind = MapTarget::CrossfadeAll;
        if (!in.take("all")) return in.fail("expected \"crossfade all\"");
        return in.optionalValueRange(target.low, target.high);
    }
    if (word == "param") {
        target.kind = MapTarget::SelectedParam;
        // Parameters are written from 1 and stored from 0, so "param 1" is sent as
        // MORU_CC_PARAM_FIRST.
        if (!in.number(1, MORU_PARAM_COUNT, target.controller, "parameter")) return false;
        --target.controller;
        if (!in.take("selected")) return in.fail("expected \"param K selected\"");
        return in.optionalValueRange(target.low, target.high);
    }
    if (word == "tap" || word == "restart") {
        target.kind = word == "tap" ? MapTarget::Tap : MapTarget::Restart;
        return true;
    }
    if (word == "texture" || word == "effect") {
        target.kind = word == "texture" ? MapTarget::TextureClip : MapTarget::EffectClip;
        if (!in.channel(target.channel)) return false;
        // Without "from" the source's first number picks slot 0.
        if (in.take("from")) return in.number(0, 127, target.firstSlot, "slot");
        return true;
    }
    // word is empty when the part has no token, for example between two commas, which gives
    // unknown target "".
    return in.fail("unknown target \"" + word + "\"");
}

// The (channel, controller) pairs a target can send; channel -1 is any.
template <typename Visit>
void eachOutput(const MapTarget &target, Visit visit)
{
    // CrossfadeAll and SelectedParam report channel -1 because their channel is chosen in
    // translate (every track, or the selected one), so the loop check treats them as reaching any
    // channel.
    switch (target.kind) {
    case MapTarget::Controller: visit(target.channel, target.controller); break;
    case MapTarget::CrossfadeAll: visit(-1, MORU_CC_CROSSFADE); break;
    case MapTarget::SelectedParam: visit(-1, MORU_CC_PARAM_FIRST + target.controller); break;
    case MapTarget::Tap: visit(MORU_SYSTEM_CHANNEL, MORU_CC_TAP_TEMPO); break;
    case MapTarget::Restart: visit(MORU_SYSTEM_CHANNEL, MORU_CC_TEMPO_RESTART); break;
    case MapTarget::TextureClip: visit(target.channel, MORU_CC_TEXTURE); break;
    case MapTarget::EffectClip: visit(target.channel, MORU_CC_EFFECT); break;
    }
}

std::string channelText(int channel) { return channel < 0 ? "any" : "ch " + std::to_string(channel + 1); }
std::string rangeText(int first, int last)
{
    return first == last ? std::to_string(first) : std::to_string(first) + "-" + std::to_string(last);
}

// Example: source in 0-63, target 0-127, value 32 gives 32 * 127 / 63 = 64.5, rounded by lround to
// 65. A reversed target 127-0 maps value 0 to 127.
int scale(int value, const MapSource &source, int low, int high)
{
    // Avoids dividing by zero when the source range is a single value; every match then gives the
    // top of the output range.
    if (source.high == source.low) return high;
    return static_cast<int>(
        std::lround(low + static_cast<double>(value - source.low) * (high - low) / (source.high - source.low)));
}

}  // namespace

std::string parseMapLine(const std::string &line, int number, std::vector<MapRule> &rules)
{
    // Blank lines and lines whose first non-blank character is '#' give no rule and no problem.
    const size_t first = line.find_first_not_of(" \t\r");
    if (first == std::string::npos || line[first] == '#') return {};
    const size_t arrow = line.find("->");
    if (arrow == std::string::npos) return "no \"->\" between source and target";
    MapRule rule;
    rule.line = number;
    LineReader source(line.substr(0, arrow));
    if (!readSource(source, rule.source)) return source.error();
    // Every token before the arrow must be consumed, so a '#' or a trailing word in the source
    // side is reported, not ignored.
    if (!source.atEnd()) return "unexpected \"" + source.token() + "\" in the source";
    std::string rest = line.substr(arrow + 2);
    const size_t comment = rest.find('#');
    if (comment != std::string::npos) rest.resize(comment);
    const size_t last = rest.find_last_not_of(" \t\r");
    // std::getline yields no empty part after a final comma, so without this check a trailing
    // comma would pass with one target fewer.
    if (last != std::string::npos && rest[last] == ',') return "a target is missing after the last \",\"";
    std::istringstream targets(rest);
    std::string part;
    // Each comma-separated part gets its own LineReader, so one target's tokens cannot spill into
    // the next.
    while (std::getline(targets, part, ',')) {
        LineReader in(part);
        MapTarget target;
        if (!readTarget(in, target)) return in.error();
        if (!in.atEnd()) return "unexpected \"" + in.token() + "\" after a target";
        rule.targets.push_back(target);
    }
    // Reached only when nothing at all follows the arrow; a part of blanks fails in readTarget
    // instead.
    if (rule.targets.empty()) return "no target after \"->\"";
    // Appended only when every part parsed, so a malformed line adds no rule.
    rules.push_back(std::move(rule));
    return {};
}

namespace {

// Whether an output of rule from matches the source of rule into; the first
// such output into text.
bool feeds(const MapRule &from, const MapRule &into, std::string &text)
{
    const MapSource &source = into.source;
    // Only controller sources can be fed, since every target output is a controller message; value
    // ranges and fixed values are not compared, so any overlap of controller and channel counts.
    if (source.kind != MapSource::ControlChange) return false;
    for (const MapTarget &target : from.targets) {
        bool found = false;
        eachOutput(target, [&](int channel, int controller) {
            if (found || controller < source.first || controller > source.last) return;
            // Channel -1 on either side matches any channel.
            if (channel >= 0 && source.channel >= 0 && channel != source.channel) return;
            found = true;
            text = "CC " + std::to_string(controller) + " " + channelText(channel);
        });
        if (found) return true;
    }
    return false;
}

// Depth-first search for a rule that leads back to one on the path.
std::string loopFrom(const std::vector<MapRule> &rules, size_t at, std::vector<int> &state)
{
    // state holds 0 for not visited, 1 for on the current path, 2 for finished with no loop
    // reachable.
    state[at] = 1;  // on the path
    std::string sent;
    for (size_t next = 0; next < rules.size(); ++next) {
        // Finished rules are skipped, so each rule is explored at most once, costing about rules
        // squared feeds calls.
        if (state[next] == 2 || !feeds(rules[at], rules[next], sent)) continue;
        const std::string line = "line " + std::to_string(rules[at].line);
        // Checked before the on-path test because at is itself marked 1; a rule feeding its own
        // source gets its own message.
        if (next == at) return line + " sends " + sent + ", its own source";
        if (state[next] == 1)
            return line + " sends " + sent + ", the source of line " + std::to_string(rules[next].line) +
                   ", which leads back to it";
        std::string found = loopFrom(rules, next, state);
        if (!found.empty()) return found;
    }
    // Marked only after every successor came back empty; when a loop is found the marks are left
    // as they are, since the search ends.
    state[at] = 2;  // leads to no loop
    return {};
}

}  // namespace

std::string findMapLoop(const std::vector<MapRule> &rules)
{
    // Each unvisited rule starts a search, so loops among rules unreachable from the first rule
    // are found too.
    std::vector<int> state(rules.size(), 0);
    for (size_t i = 0; i < rules.size(); ++i) {
        if (state[i] != 0) continue;
        std::string found = loopFrom(rules, i, state);
        if (!found.empty()) return found;
    }
    return {};
}

MapLoad parseControllerMap(const std::string &text)
{
    MapLoad load;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    // Lines are numbered from 1, and the number is prefixed here because parseMapLine returns the
    // problem bare.
    while (std::getline(lines, line)) {
        ++number;
        const std::string problem = parseMapLine(line, number, load.rules);
        if (!problem.empty()) load.problems.push_back(std::to_string(number) + ": " + problem);
    }
    // Only rules that parsed take part; a refusal leaves load.rules filled.
    load.refusal = findMapLoop(load.rules);
    return load;
}

std::string formatMapRule(const MapRule &rule)
{
    const MapSource &source = rule.source;
    std::string text = source.kind == MapSource::Note ? "note " : "cc ";
    text += rangeText(source.first, source.last) + " " + channelText(source.channel);
    // "in" is printed only for a non-default value range; a single value prints as "in 5", which
    // range reads back as 5 to 5.
    if (source.low != 0 || source.high != 127) text += " in " + rangeText(source.low, source.high);
    text += " ->";
    for (size_t i = 0; i < rule.targets.size(); ++i) {
        const MapTarget &target = rule.targets[i];
        text += i == 0 ? " " : ", ";
        // Output ranges always print with a dash, even 5-5, which range reads back as the same
        // pair.
        const std::string outRange =
            target.low != 0 || target.high != 127 ? " " + std::to_string(target.low) + "-" + std::to_string(target.high)
                                                  : "";
        switch (target.kind) {
        case MapTarget::Controller:
            text += "cc " + std::to_string(target.controller) + " " + channelText(target.channel);
            // A fixed value replaces the range, as readTarget reads no range after "=".
            text += target.fixed >= 0 ? " = " + std::to_string(target.fixed) : outRange;
            break;
        case MapTarget::CrossfadeAll: text += "crossfade all" + outRange; break;
        case MapTarget::SelectedParam:
            text += "param " + std::to_string(target.controller + 1) + " selected" + outRange;
            break;
        case MapTarget::Tap: text += "tap"; break;
        case MapTarget::Restart: text += "restart"; break;
        case MapTarget::TextureClip:
        case MapTarget::EffectClip:
            text += std::string(target.kind == MapTarget::TextureClip ? "texture " : "effect ") +
                    channelText(target.channel);
            if (target.firstSlot != 0) text += " from " + std::to_string(target.firstSlot);
            break;
        }
    }
    return text;
}

void ControllerMap::load(std::vector<MapRule> rules)
{
    rules_ = std::move(rules);
    // reserve may give more than asked; add compares against the actual capacity, so its push_back
    // still never reallocates.
    rules_.reserve(rules_.size() + kLearnRoom);
}

bool ControllerMap::add(const MapRule &rule)
{
    if (rules_.size() == rules_.capacity()) return false;
    rules_.push_back(rule);
    // The rule is tried in place and removed again if it closes a loop, so a refused rule leaves
    // the map unchanged.
    if (findMapLoop(rules_).empty()) return true;
    rules_.pop_back();
    return false;
}

void ControllerMap::follow(const int32_t *messages, int count)
{
    // The select-track controller on any channel counts; values above 15 select the last track.
    for (int i = 0; i < count; ++i)
        if ((moruMidiStatus(messages[i]) & 0xF0) == 0xB0 && moruMidiData1(messages[i]) == MORU_CC_SELECT_TRACK)
            selected_ = std::min(moruMidiData2(messages[i]), kTracks - 1);
}

int ControllerMap::translate(int32_t message, int32_t *out, int room) const
{
    const int status = moruMidiStatus(message);
    const int kind = status & 0xF0;
    const int channel = status & 0x0F;
    const int number = moruMidiData1(message);
    int value = moruMidiData2(message);
    // A note-on of velocity 0 is a note-off, as the MIDI standard says.
    const bool noteOff = kind == 0x80 || (kind == 0x90 && value == 0);
    const bool isNote = kind == 0x80 || kind == 0x90;
    // Only notes and controllers are mapped; other messages pass through unchanged, or vanish when
    // room is 0.
    if (!isNote && kind != 0xB0) return room > 0 ? (out[0] = message, 1) : 0;

    // The last matching rule wins, so a binding learned and appended to the
    // file replaces an earlier one, now and when the file is read again.
    for (auto each = rules_.rbegin(); each != rules_.rend(); ++each) {
        const MapRule &rule = *each;
        const MapSource &source = rule.source;
        if ((source.kind == MapSource::Note) != isNote) continue;
        if (number < source.first || number > source.last) continue;
        if (source.channel >= 0 && source.channel != channel) continue;
        // A note-off skips the value check and uses source.low, so a release reaches the rule that
        // took the press; with default ranges it scales to 0.
        if (noteOff)
            value = source.low;
        else if (value < source.low || value > source.high)
            continue;
        // Triggers (fixed values, restart, clips) fire on a press: a note-on, or a
        // controller at 64 or above as buttons send it.
        const bool pressed = !noteOff && (isNote || value >= 64);
        int written = 0;
        // Messages beyond room are dropped without notice; written counts only those stored.
        auto send = [&](int toChannel, int controller, int v) {
            if (written < room) out[written++] = moruPackMidi(0xB0 | toChannel, controller, v);
        };
        // Example: note 46 in a rule for notes 44-51 from slot 8 gives offset 2 and slot 10.
        const int offset = number - source.first;
        for (const MapTarget &target : rule.targets) {
            const int scaled = scale(value, source, target.low, target.high);
            switch (target.kind) {
            case MapTarget::Controller:
                if (target.fixed < 0)
                    send(target.channel, target.controller, scaled);
                else if (pressed)
                    send(target.channel, target.controller, target.fixed);
                break;
            case MapTarget::CrossfadeAll:
                for (int track = 0; track < kTracks; ++track) send(track, MORU_CC_CROSSFADE, scaled);
                break;
            case MapTarget::SelectedParam: send(selected_, MORU_CC_PARAM_FIRST + target.controller, scaled); break;
            // A controller's raw, unscaled value is passed on so the receiver tells press from
            // release; a note sends 127 on press and 0 on release.
            case MapTarget::Tap: send(MORU_SYSTEM_CHANNEL, MORU_CC_TAP_TEMPO, noteOff ? 0 : isNote ? 127 : value); break;
            case MapTarget::Restart:
                if (pressed) send(MORU_SYSTEM_CHANNEL, MORU_CC_TEMPO_RESTART, 127);
                break;
            case MapTarget::TextureClip:
            case MapTarget::EffectClip:
                if (pressed)
                    send(target.channel, target.kind == MapTarget::TextureClip ? MORU_CC_TEXTURE : MORU_CC_EFFECT,
                         std::min(target.firstSlot + offset, 127));
                break;
            }
        }
        // The last matching rule answers even with nothing written, so a release on a rule with
        // only triggers swallows the message instead of passing it through.
        return written;
    }
    return room > 0 ? (out[0] = message, 1) : 0;
}

}  // namespace morux
