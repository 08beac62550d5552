/*
 * Turns a set's messages into MIDI script text at time 0, closed by an end line, and reads such
 * text back into bare messages along with its malformed lines. It also filters messages by which
 * effect and texture slots are filled. Saving goes through a temporary file renamed over the
 * target. Set names come from local time, are listed sorted and are stepped through cyclically.
 */
#include "set_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "held_controllers.h"
#include "midi_text_format.h"
#include "moruControllers.h"
#include "moruMidiEvents.h"

namespace morux {

const char kSetEndLine[] = "# end of set";

namespace {

constexpr char kTemporarySuffix[] = ".tmp";

bool endsWith(const std::string &s, const char *tail)
{
    const size_t n = std::strlen(tail);
    return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

std::string folderOf(const std::string &path)
{
    const size_t slash = path.rfind('/');
    // "a/b.txt" gives "a", "b.txt" gives "." and "/b.txt" gives "/" rather than an empty path.
    return slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
}

bool writeAll(int fd, const std::string &text)
{
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        // A write interrupted by a signal is retried; a return of 0 counts as failure, so the loop
        // cannot spin.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

std::string formatSet(const int32_t *messages, int count, const char *title)
{
    std::string text = "# morux set: ";
    text += title;
    text += "\n# time status data1 data2, as a MIDI script; every line applies at once\n";
    char line[kMidiRecordLineMax];
    for (int i = 0; i < count; ++i) {
        formatMidiRecordLine(line, 0, messages[i]);
        text += line;
    }
    text += kSetEndLine;
    text += '\n';
    return text;
}

SetFileRead readSetFile(const std::string &path)
{
    SetFileRead out;
    std::unique_ptr<std::FILE, int (*)(std::FILE *)> file(std::fopen(path.c_str(), "rb"), std::fclose);
    if (!file) {
        out.error = std::strerror(errno);
        return out;
    }
    std::string text;
    char chunk[4096];
    size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, file.get())) > 0) text.append(chunk, got);
    // A short fread means either end of file or an error; ferror tells which.
    if (std::ferror(file.get())) {
        out.error = std::strerror(errno);
        return out;
    }
    const MidiScript script = parseMidiScript(text.data(), text.size());
    // Malformed lines don't make the file unreadable; their numbers are kept for
    // reportMalformedSetLines.
    out.readable = true;
    out.malformedLines = script.malformedLines;
    out.messages.reserve(script.messages.size());
    for (const TimedMessage &m : script.messages) out.messages.push_back(m.message);
    return out;
}

void reportMalformedSetLines(const std::string &path, const SetFileRead &read)
{
    for (const int line : read.malformedLines)
        std::fprintf(stderr, "morux: set %s:%d: malformed line skipped\n", path.c_str(), line);
}

void markTextureSlotsNamed(const int32_t *messages, int count, bool slots[128])
{
    std::fill(slots, slots + 128, false);
    for (int i = 0; i < count; ++i)
        if ((moruMidiStatus(messages[i]) & 0xF0) == 0xB0 && moruMidiData1(messages[i]) == MORU_CC_TEXTURE)
            slots[moruMidiData2(messages[i])] = true;
}

int dropTracksNamingEmptySlots(int32_t *messages, int count, const FilledSlots &filled, bool tracks[16])
{
    // The first pass marks every channel that has an effect or texture control change naming an
    // unfilled slot. The second pass compacts the array in place, leaving out that channel's
    // per-track messages.
    std::fill(tracks, tracks + 16, false);
    for (int i = 0; i < count; ++i) {
        const int status = moruMidiStatus(messages[i]);
        if ((status & 0xF0) != 0xB0) continue;
        const int controller = moruMidiData1(messages[i]);
        const int slot = moruMidiData2(messages[i]);
        if ((controller == MORU_CC_EFFECT && !filled.effects[slot]) ||
            (controller == MORU_CC_TEXTURE && !filled.textures[slot]))
            tracks[status & 0x0F] = true;
    }
    int kept = 0;
    for (int i = 0; i < count; ++i) {
        const int status = moruMidiStatus(messages[i]);
        // The engine's controllers (tempo, switches) on a dropped track's
        // channel still apply: they act whatever the channel.
        const bool ofTrack = (status & 0xF0) != 0xB0 || HeldControllers::ofTrack(moruMidiData1(messages[i]));
        if (ofTrack && tracks[status & 0x0F]) continue;
        messages[kept++] = messages[i];
    }
    return kept;
}

bool writeFileAtomically(const std::string &path, const std::string &text, std::string &error)
{
    // The temporary sits beside the target, so the rename stays within one folder and replaces the
    // file in one step: a reader finds the old set or the new one, never part of either.
    const std::string temporary = path + kTemporarySuffix;
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = temporary + ": " + std::strerror(errno);
        return false;
    }
    // Data is synced before the rename, so the new name cannot point at data not yet on disk.
    bool ok = writeAll(fd, text) && ::fsync(fd) == 0;
    if (!ok) error = temporary + ": " + std::strerror(errno);
    // A close error counts only when every step before it succeeded, so the first reason is kept.
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = temporary + ": " + std::strerror(errno);
    }
    if (ok && std::rename(temporary.c_str(), path.c_str()) != 0) {
        ok = false;
        error = path + ": " + std::strerror(errno);
    }
    if (!ok) {
        ::unlink(temporary.c_str());
        return false;
    }
    // The rename itself reaches the disk with the folder's entry.
    const int folder = ::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A folder that cannot be opened only skips this sync; the file is already in place.
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return true;
}

std::string timedSetName(std::time_t seconds, int milliseconds)
{
    std::tm local{};
    localtime_r(&seconds, &local);
    char name[64];
    // Zero-padded fixed-width fields make byte order follow local time order.
    std::snprintf(name, sizeof name, "%04d%02d%02d-%02d%02d%02d-%03d.txt", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, milliseconds % 1000);
    return name;
}

std::vector<std::string> listSetNames(const std::string &folder)
{
    std::vector<std::string> names;
    std::unique_ptr<DIR, int (*)(DIR *)> dir(::opendir(folder.c_str()), ::closedir);
    if (!dir) return names;
    while (const dirent *entry = ::readdir(dir.get())) {
        const std::string name = entry->d_name;
        // Dot names, "." and ".." included, are skipped, and a leftover "x.txt.tmp" does not end
        // in ".txt".
        if (name[0] != '.' && endsWith(name, ".txt")) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::string neighbourSetName(const std::vector<std::string> &names, const std::string &current, int step)
{
    if (names.empty()) return "";
    const auto n = static_cast<long>(names.size());
    // lower_bound finds where current is or would go. With names {a, c, e}, "c" forward gives "e";
    // a vanished "b" gives "c" forward and "a" back; "e" forward wraps to "a".
    const auto at = std::lower_bound(names.begin(), names.end(), current);
    long index;
    if (current.empty())
        index = step > 0 ? 0 : n - 1;
    else if (step > 0)
        index = (at != names.end() && *at == current) ? (at - names.begin()) + 1 : at - names.begin();
    else
        index = (at - names.begin()) - 1;
    // Adding n before the second % takes index -1 to n - 1, the last name.
    return names[static_cast<size_t>((index % n + n) % n)];
}

}  // namespace morux
