/*
 * Receives OSC over UDP and TCP on its own thread and turns each accepted message into packed
 * control words staged into the toFrame ring. run waits on both liblo servers and reads UDP
 * itself, so oversized datagrams are measured first. liblo then dispatches each message into
 * handle, which translates it, counts any problem, and either delivers its units at once or files
 * them in schedule_ by time tag. After each wake run releases due units, retries values that
 * waited for ring room, and prints reports. The bundle callbacks track bundleDepth_, so units
 * staged inside a bundle are committed only when the outermost bundle ends.
 */
#include "osc_server.h"

#include <netdb.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "moruMidiEvents.h"

namespace morux {

namespace {

// A key is channel*128+controller, so channel 2 controller 7 is key 263, out of 2048 in all.
constexpr int kKeys = 16 * 128;  // channel x controller
constexpr int kReadsPerWake = 256;  // packets read before the schedule and the reports get a turn

// liblo's error callback carries no user data: the server whose thread (or
// constructor) is running is found here.
thread_local OscServer *tCurrentServer = nullptr;
// Filled by onError while no server thread runs on this thread, so the constructor can name
// liblo's reason when a port cannot be opened.
thread_local char tLastError[128] = "";

// Indexed by Tally; kReceived has no text because reportIfDue starts after it.
const char *const kTallyText[OscServer::kTallyCount] = {
    nullptr,
    "messages to unknown addresses",
    "messages with wrong argument types or counts",
    "values out of range, clamped",
    "packets over 16384 bytes, ignored",
    "packets that are not OSC, ignored",
    "values overtaken by newer ones while the frame fell behind",
    "timed messages dropped, the schedule being full",
};

uint64_t steadyMilliseconds()
{
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}

// Messages carrying this tag are delivered at once, never scheduled.
bool isImmediate(lo_timetag t) { return t.sec == LO_TT_IMMEDIATE.sec && t.frac == LO_TT_IMMEDIATE.frac; }

// Compares whole seconds first, then the fraction.
bool earlier(lo_timetag a, lo_timetag b) { return a.sec < b.sec || (a.sec == b.sec && a.frac < b.frac); }

// Truncates to room and turns null into an empty string.
void copyText(char *to, size_t room, const char *text) { std::snprintf(to, room, "%s", text ? text : ""); }

}  // namespace

// waitingValue_ starts at -1 for every key, meaning nothing waits; the reserves cover the most
// either vector can hold, since schedule_ is capped at kScheduleCapacity and a key enters
// waitingKeys_ only while it has no waiting value.
OscServer::OscServer(int port, SpscRing<int32_t> &toFrame) : toFrame_(toFrame), waitingValue_(kKeys, -1)
{
    schedule_.reserve(kScheduleCapacity);
    waitingKeys_.reserve(kKeys);
    const std::string service = std::to_string(port);
    // With no current server, liblo errors raised while opening the ports land in tLastError.
    tCurrentServer = nullptr;
    tLastError[0] = '\0';
    udp_ = lo_server_new_with_proto(service.c_str(), LO_UDP, onError);
    // TCP is tried only when UDP opened; either failure leaves thread_ unstarted, so listening()
    // answers false.
    if (udp_) tcp_ = lo_server_new_with_proto(service.c_str(), LO_TCP, onError);
    if (!udp_ || !tcp_) {
        std::fprintf(stderr, "osc: cannot listen on %s port %d (%s); the show goes on without OSC\n",
                     udp_ ? "TCP" : "UDP", port, tLastError[0] ? tLastError : "unknown error");
        // Both pointers are null after this, so the destructor frees nothing.
        if (udp_) lo_server_free(udp_);
        udp_ = nullptr;
        return;
    }
    // Room in the kernel for bursts while the thread is not scheduled (the
    // kernel holds it to net.core.rmem_max).
    const int receiveBuffer = kUdpReceiveBufferBytes;
    setsockopt(lo_server_get_socket_fd(udp_), SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    for (lo_server server : {udp_, tcp_}) {
        // The server keeps its own schedule: liblo's queue has no bound.
        lo_server_enable_queue(server, 0, 1);
        // UDP datagrams over this size are already caught in receiveUdp before liblo sees them.
        lo_server_max_msg_size(server, kMaxPacketBytes);
        // A null path and a null type spec match every message, so handle sees each one, known or
        // not.
        lo_server_add_method(server, nullptr, nullptr, onMessage, this);
        lo_server_add_bundle_handlers(server, onBundleStart, onBundleEnd, this);
    }
    std::printf("osc: listening on UDP and TCP port %d\n", port);
    std::fflush(stdout);
    // The thread starts last, after every handler is registered.
    thread_ = std::thread([this] { run(); });
}

OscServer::~OscServer()
{
    // run rechecks stop_ at least every 20 ms, so join returns promptly, and the servers are freed
    // only after the thread has ended.
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (tcp_) lo_server_free(tcp_);
    if (udp_) lo_server_free(udp_);
}

void OscServer::onError(int number, const char *text, const char *where)
{
    if (tCurrentServer == nullptr) {
        std::snprintf(tLastError, sizeof tLastError, "%s", text ? text : "error");
        return;
    }
    char detail[96];
    std::snprintf(detail, sizeof detail, "%s%s%s", text ? text : "error", where ? " at " : "", where ? where : "");
    (void)number;
    OscServer &self = *tCurrentServer;
    // receiveUdp sets udpSender_ before liblo reads a datagram and run clears it afterwards, so an
    // empty sender means the error arose while reading TCP.
    self.count(kMalformed, self.udpSender_[0] ? self.udpSender_ : "a TCP client", detail);
}

int OscServer::onMessage(const char *path, const char *types, lo_arg **argv, int argc, lo_message message,
                         void *self)
{
    static_cast<OscServer *>(self)->handle(path, types, argv, argc, message);
    return 0;
}

int OscServer::onBundleStart(lo_timetag, void *self)
{
    // Nested bundles each raise the depth; staging goes on until the outermost one ends.
    ++static_cast<OscServer *>(self)->bundleDepth_;
    return 0;
}

int OscServer::onBundleEnd(void *self)
{
    OscServer &server = *static_cast<OscServer *>(self);
    // The guard keeps the depth from going below zero on an unmatched end.
    if (server.bundleDepth_ > 0) --server.bundleDepth_;
    server.commitUnlessInBundle();
    return 0;
}

void OscServer::run()
{
    // liblo calls onError on this thread, which finds the server through this pointer.
    tCurrentServer = this;
    lo_server servers[2] = {udp_, tcp_};
    while (!stop_.load(std::memory_order_relaxed)) {
        int ready[2] = {0, 0};
        // The wait is 1 ms while values wait for ring room, otherwise the time until the next
        // scheduled unit, at most 20 ms.
        lo_servers_wait(servers, ready, 2, waitMilliseconds());
        if (ready[0]) receiveUdp();
        udpSender_[0] = '\0';
        if (ready[1]) {
            // TCP reads are capped like UDP reads, so scheduled releases and reports still run
            // during a flood.
            for (int i = 0; i < kReadsPerWake && lo_server_recv_noblock(tcp_, 0) > 0; ++i) {
            }
        }
        // Due units go first; one that finds no room joins the waiting table and flushWaiting
        // retries it in this same pass.
        releaseDue();
        flushWaiting();
        reportIfDue();
    }
}

// Each datagram is measured before liblo reads it: an oversized one is
// dropped whole and counted, and the sender is known for the report.
void OscServer::receiveUdp()
{
    const int fd = lo_server_get_socket_fd(udp_);
    for (int i = 0; i < kReadsPerWake; ++i) {
        sockaddr_storage from{};
        socklen_t fromLength = sizeof from;
        char byte = 0;
        // MSG_PEEK leaves the datagram queued for liblo, and MSG_TRUNC makes the call return its
        // full length although only one byte is copied; a negative result ends the batch.
        const ssize_t length = recvfrom(fd, &byte, 1, MSG_PEEK | MSG_TRUNC | MSG_DONTWAIT,
                                        reinterpret_cast<sockaddr *>(&from), &fromLength);
        if (length < 0) return;
        char host[48] = "?", service[16] = "?";
        getnameinfo(reinterpret_cast<sockaddr *>(&from), fromLength, host, sizeof host, service, sizeof service,
                     NI_NUMERICHOST | NI_NUMERICSERV);
        std::snprintf(udpSender_, sizeof udpSender_, "%s:%s", host, service);
        if (length > kMaxPacketBytes) {
            recv(fd, &byte, 1, MSG_DONTWAIT);  // a datagram is consumed whole
            char detail[96];
            std::snprintf(detail, sizeof detail, "%zd bytes", length);
            count(kOversized, udpSender_, detail);
            continue;
        }
        // liblo now reads this same datagram and dispatches it into handle.
        lo_server_recv_noblock(udp_, 0);
    }
}

void OscServer::handle(const char *path, const char *types, lo_arg **argv, int argc, lo_message message)
{
    OscArgument args[2];
    // argc is still passed whole to translateOscMessage, so extra arguments remain visible to it.
    const int kept = std::min(argc, 2);  // no address takes more than one
    for (int i = 0; i < kept; ++i) {
        // liblo's accessor: OSC packs arguments at 4 bytes, so the union may
        // sit misaligned for its 8-byte members.
        if (lo_is_numerical_type(static_cast<lo_type>(types[i])))
            args[i] = {true, static_cast<double>(lo_hires_val(static_cast<lo_type>(types[i]), argv[i]))};
        else
            args[i] = {types[i] == LO_TRUE || types[i] == LO_FALSE, types[i] == LO_TRUE ? 1.0 : 0.0};
    }
    const OscTranslation translation = translateOscMessage(path, args, argc);
    // A message that was applied but clamped is counted and still delivered; any other verdict is
    // counted and dropped.
    if (translation.verdict != OscVerdict::Applied || translation.clamped) {
        char sender[64] = "a TCP client";
        // Without a source address, the sender is reported as a TCP client.
        if (lo_address source = lo_message_get_source(message)) {
            const char *host = lo_address_get_hostname(source);
            const char *service = lo_address_get_port(source);
            std::snprintf(sender, sizeof sender, "%s:%s", host ? host : "?", service ? service : "?");
        }
        char detail[96];
        std::snprintf(detail, sizeof detail, "%s ,%s", path ? path : "", types ? types : "");
        const Tally tally = translation.verdict == OscVerdict::UnknownAddress ? kUnknownAddress
                            : translation.verdict == OscVerdict::BadArguments ? kBadArguments
                                                                              : kClamped;
        count(tally, sender, detail);
        if (translation.verdict != OscVerdict::Applied) return;
    }
    totals_[kReceived].fetch_add(1, std::memory_order_relaxed);

    const lo_timetag due = lo_message_get_timestamp(message);
    lo_timetag now;
    lo_timetag_now(&now);
    // Tags already in the past count as now, so late bundles are delivered at once.
    const bool later = !isImmediate(due) && lo_timetag_diff(due, now) > 0.0;
    for (int i = 0; i < translation.count; ++i) {
        if (!later) {
            deliver(translation.units[i]);
            continue;
        }
        // A full schedule drops only this unit, counted with the path as detail.
        if (schedule_.size() >= kScheduleCapacity) {
            count(kScheduleFull, "", path);
            continue;
        }
        const Timed timed{due, order_++, translation.units[i]};
        // order_ only grows, so upper_bound puts the new unit after every unit with the same tag,
        // keeping arrival order among equal tags.
        const auto at = std::upper_bound(schedule_.begin(), schedule_.end(), timed, [](const Timed &a, const Timed &b) {
            return earlier(a.due, b.due) || (a.due.sec == b.due.sec && a.due.frac == b.due.frac && a.order < b.order);
        });
        schedule_.insert(at, timed);
    }
    // Inside a bundle the staged words wait for onBundleEnd's commit, so the bundle reaches the
    // frame whole.
    commitUnlessInBundle();
}

// Into the ring, or, when it is full or an older value of the same control
// still waits, into the waiting table: per control, values keep their order.
void OscServer::deliver(const ControlUnit &unit)
{
    // The ring is used only when nothing waits for this key and all n words fit. A 2-word unit
    // with room 1 goes to the waiting table, so it never overtakes or splits.
    const int key = unit.channel * 128 + unit.controller;
    int32_t messages[2];
    const int n = packControlUnit(unit, messages);
    int32_t &waiting = waitingValue_[static_cast<size_t>(key)];
    if (waiting < 0 && toFrame_.room() >= static_cast<size_t>(n)) {
        for (int i = 0; i < n; ++i) toFrame_.stage(messages[i]);
        return;
    }
    // Replacing a waiting value counts as one coalesced value; a key enters waitingKeys_ only on
    // its first waiting value.
    if (waiting >= 0)
        count(kCoalesced, "", "");
    else
        waitingKeys_.push_back(static_cast<uint16_t>(key));
    // Only the value is kept; flushWaiting rebuilds channel and controller from the key.
    waiting = unit.value;
}

void OscServer::commitUnlessInBundle()
{
    if (bundleDepth_ == 0) toFrame_.commit();
}

void OscServer::releaseDue()
{
    if (schedule_.empty()) return;
    lo_timetag now;
    lo_timetag_now(&now);
    size_t released = 0;
    while (released < schedule_.size() && !earlier(now, schedule_[released].due)) deliver(schedule_[released++].unit);
    // One erase after the loop removes all released units in a single shift.
    schedule_.erase(schedule_.begin(), schedule_.begin() + static_cast<std::ptrdiff_t>(released));
    toFrame_.commit();
}

// Keys leave in the order they began waiting; the first whose words do not fit stops the pass, and
// the keys after it keep their place.
void OscServer::flushWaiting()
{
    size_t done = 0;
    for (; done < waitingKeys_.size(); ++done) {
        const uint16_t key = waitingKeys_[done];
        ControlUnit unit;
        unit.channel = static_cast<uint8_t>(key / 128);
        unit.controller = static_cast<uint8_t>(key % 128);
        unit.value = static_cast<uint16_t>(waitingValue_[key]);
        int32_t messages[2];
        const int n = packControlUnit(unit, messages);
        if (toFrame_.room() < static_cast<size_t>(n)) break;
        for (int i = 0; i < n; ++i) toFrame_.stage(messages[i]);
        waitingValue_[key] = -1;
    }
    waitingKeys_.erase(waitingKeys_.begin(), waitingKeys_.begin() + static_cast<std::ptrdiff_t>(done));
    toFrame_.commit();
}

void OscServer::count(Tally tally, const char *sender, const char *detail)
{
    totals_[tally].fetch_add(1, std::memory_order_relaxed);
    Recent &recent = recent_[tally];
    ++recent.count;
    if (sender[0]) copyText(recent.sender, sizeof recent.sender, sender);
    if (detail[0]) copyText(recent.detail, sizeof recent.detail, detail);
}

void OscServer::reportIfDue()
{
    const uint64_t now = steadyMilliseconds();
    // The first call always reports; after that, lines appear at most once per 1000 ms, and the
    // clock restarts only when something was printed.
    if (lastReportMs_ != 0 && now - lastReportMs_ < 1000) return;
    bool reported = false;
    for (int t = kReceived + 1; t < kTallyCount; ++t) {
        Recent &recent = recent_[t];
        if (recent.count == 0) continue;
        std::fprintf(stderr, "osc: %llu %s", static_cast<unsigned long long>(recent.count), kTallyText[t]);
        if (recent.sender[0]) std::fprintf(stderr, ", latest from %s", recent.sender);
        if (recent.detail[0]) std::fprintf(stderr, " (%s)", recent.detail);
        std::fputc('\n', stderr);
        // Each line counts only what happened since the previous line; totals_ keeps the running
        // sum.
        recent = Recent{};
        reported = true;
    }
    if (reported) lastReportMs_ = now;
}

int OscServer::waitMilliseconds() const
{
    constexpr int kIdle = 20;  // how soon the thread notices it should stop
    if (!waitingKeys_.empty()) return 1;
    if (schedule_.empty()) return kIdle;
    lo_timetag now;
    lo_timetag_now(&now);
    const double seconds = lo_timetag_diff(schedule_.front().due, now);
    // A unit due in 7.4 ms gives 7, one already due gives 0, and one far off gives 20.
    return std::clamp(static_cast<int>(seconds * 1000.0), 0, kIdle);
}

}  // namespace morux
