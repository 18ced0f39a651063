#include "audio/PulseOutput.h"

#include "audio/AudioLog.h"
#include "audio/Mixer.h"

#include <pulse/pulseaudio.h>

#include <QByteArray>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>

// The connection to the server: a context on a thread of its own, shared by the outputs and the
// device lists made while it lives (a hand-over holds two streams on it). Once it fails (the
// server went) the next user makes a new one.
class PulseConnection final {
public:
    // Null when no server answers within kConnectMs; `why` says why.
    static std::shared_ptr<PulseConnection> get(QString* why);
    ~PulseConnection();
    PulseConnection(const PulseConnection&) = delete;
    PulseConnection& operator=(const PulseConnection&) = delete;

    pa_threaded_mainloop* loop() const { return m_loop; }
    pa_context* context() const { return m_context; }
    bool failed() const { return m_failed.load(std::memory_order_acquire); }
    void lock() { pa_threaded_mainloop_lock(m_loop); }
    void unlock() { pa_threaded_mainloop_unlock(m_loop); }
    // Under the lock: waits until `op` is done or the connection fails, then lets it go.
    void finish(pa_operation* op);

private:
    PulseConnection() = default;
    static void onState(pa_context* context, void* self);
    static void onTimeout(pa_mainloop_api* api, pa_time_event* event, const struct timeval* tv, void* self);

    // A server that is there answers a local socket at once; one that does not answer within
    // this is taken as not there, so that a hung server does not hold up the launch.
    static constexpr pa_usec_t kConnectUs = 500 * 1000;

    pa_threaded_mainloop* m_loop = nullptr;
    pa_context* m_context = nullptr;
    std::atomic<bool> m_failed{false};
    bool m_timedOut = false;
};

namespace {

std::mutex& connectionMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::weak_ptr<PulseConnection>& sharedConnection()
{
    static std::weak_ptr<PulseConnection> connection;
    return connection;
}

QString errorText(pa_context* context)
{
    return QString::fromUtf8(pa_strerror(pa_context_errno(context)));
}

}  // namespace

std::shared_ptr<PulseConnection> PulseConnection::get(QString* why)
{
    std::lock_guard<std::mutex> guard(connectionMutex());
    if (std::shared_ptr<PulseConnection> alive = sharedConnection().lock(); alive != nullptr && !alive->failed())
        return alive;
    std::shared_ptr<PulseConnection> made(new PulseConnection());
    made->m_loop = pa_threaded_mainloop_new();
    if (made->m_loop == nullptr) {
        *why = QStringLiteral("PulseAudio: no main loop");
        return nullptr;
    }
    pa_proplist* properties = pa_proplist_new();
    pa_proplist_sets(properties, PA_PROP_APPLICATION_NAME, "Vellisca");
    pa_proplist_sets(properties, PA_PROP_APPLICATION_ICON_NAME, "vellisca");
    made->m_context = pa_context_new_with_proplist(pa_threaded_mainloop_get_api(made->m_loop), "Vellisca", properties);
    pa_proplist_free(properties);
    if (made->m_context == nullptr) {
        *why = QStringLiteral("PulseAudio: no context");
        return nullptr;
    }
    pa_context_set_state_callback(made->m_context, &PulseConnection::onState, made.get());
    // Never start a server of our own: no answer means no PulseAudio here, and SDL may try.
    if (pa_context_connect(made->m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        *why = QStringLiteral("PulseAudio: ") + errorText(made->m_context);
        return nullptr;
    }
    if (pa_threaded_mainloop_start(made->m_loop) < 0) {
        *why = QStringLiteral("PulseAudio: the main loop does not start");
        return nullptr;
    }
    made->lock();
    pa_time_event* timeout =
        pa_context_rttime_new(made->m_context, pa_rtclock_now() + kConnectUs, &PulseConnection::onTimeout, made.get());
    pa_context_state_t state = pa_context_get_state(made->m_context);
    while (state != PA_CONTEXT_READY && PA_CONTEXT_IS_GOOD(state) && !made->m_timedOut) {
        pa_threaded_mainloop_wait(made->m_loop);
        state = pa_context_get_state(made->m_context);
    }
    if (timeout != nullptr)
        pa_threaded_mainloop_get_api(made->m_loop)->time_free(timeout);
    if (state != PA_CONTEXT_READY)
        *why = made->m_timedOut ? QStringLiteral("PulseAudio: no answer") : QStringLiteral("PulseAudio: ") + errorText(made->m_context);
    made->unlock();
    if (state != PA_CONTEXT_READY)
        return nullptr;
    sharedConnection() = made;
    return made;
}

PulseConnection::~PulseConnection()
{
    if (m_loop != nullptr)
        pa_threaded_mainloop_stop(m_loop);
    if (m_context != nullptr) {
        pa_context_set_state_callback(m_context, nullptr, nullptr);
        pa_context_disconnect(m_context);
        pa_context_unref(m_context);
    }
    if (m_loop != nullptr)
        pa_threaded_mainloop_free(m_loop);
}

void PulseConnection::onState(pa_context* context, void* self)
{
    auto* connection = static_cast<PulseConnection*>(self);
    const pa_context_state_t state = pa_context_get_state(context);
    if (state == PA_CONTEXT_FAILED || state == PA_CONTEXT_TERMINATED)
        connection->m_failed.store(true, std::memory_order_release);
    pa_threaded_mainloop_signal(connection->m_loop, 0);
}

void PulseConnection::onTimeout(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* self)
{
    auto* connection = static_cast<PulseConnection*>(self);
    connection->m_timedOut = true;
    pa_threaded_mainloop_signal(connection->m_loop, 0);
}

void PulseConnection::finish(pa_operation* op)
{
    if (op == nullptr)
        return;
    while (pa_operation_get_state(op) == PA_OPERATION_RUNNING && !failed())
        pa_threaded_mainloop_wait(m_loop);
    pa_operation_unref(op);
}

namespace {

struct SinkLook {
    pa_threaded_mainloop* loop = nullptr;
    QString wanted;          // a description to find; empty: every sink is listed
    QStringList descriptions;
    QByteArray sinkName;     // of the sink found
    quint32 rate = 0;
    QByteArray defaultSink;  // from the server's information
};

void onSink(pa_context*, const pa_sink_info* info, int eol, void* data)
{
    auto* look = static_cast<SinkLook*>(data);
    if (eol != 0 || info == nullptr) {
        pa_threaded_mainloop_signal(look->loop, 0);
        return;
    }
    const QString description = QString::fromUtf8(info->description != nullptr ? info->description : info->name);
    look->descriptions.append(description);
    if (look->sinkName.isEmpty() && (look->wanted.isEmpty() ? look->defaultSink == info->name : description == look->wanted)) {
        look->sinkName = info->name;
        look->rate = info->sample_spec.rate;
    }
}

void onServer(pa_context*, const pa_server_info* info, void* data)
{
    auto* look = static_cast<SinkLook*>(data);
    if (info != nullptr && info->default_sink_name != nullptr)
        look->defaultSink = info->default_sink_name;
    pa_threaded_mainloop_signal(look->loop, 0);
}

}  // namespace

bool PulseOutput::wanted()
{
    const QByteArray driver = qgetenv("SDL_AUDIODRIVER");
    return driver.isEmpty() || driver == "pulseaudio" || driver == "pulse";
}

QStringList PulseOutput::deviceNames(bool* answered)
{
    QString why;
    const std::shared_ptr<PulseConnection> link = PulseConnection::get(&why);
    *answered = link != nullptr;
    if (link == nullptr)
        return {};
    SinkLook look;
    look.loop = link->loop();
    link->lock();
    link->finish(pa_context_get_sink_info_list(link->context(), &onSink, &look));
    link->unlock();
    look.descriptions.removeAll(QString());
    return look.descriptions;
}

namespace {

// What the stream asks the server to hold, and how much it asks for at a time, in the stream's
// sample format: the long buffer while the world only plays, the short one while the user edits.
pa_buffer_attr bufferFor(bool longBuffer, const pa_sample_spec& format)
{
    pa_buffer_attr attr;
    attr.maxlength = quint32(-1);
    attr.prebuf = quint32(-1);
    attr.fragsize = quint32(-1);
    const int bufferMs = longBuffer ? PulseOutput::kLongBufferMs : PulseOutput::kShortBufferMs;
    const int requestMs = longBuffer ? PulseOutput::kLongRequestMs : PulseOutput::kShortRequestMs;
    attr.tlength = quint32(pa_usec_to_bytes(pa_usec_t(bufferMs) * 1000, &format));
    attr.minreq = quint32(pa_usec_to_bytes(pa_usec_t(requestMs) * 1000, &format));
    return attr;
}

}  // namespace

std::unique_ptr<PulseOutput> PulseOutput::open(int preferredRate, bool exactRate, QString* why, const QString& deviceName,
                                               bool* answered)
{
    const std::shared_ptr<PulseConnection> link = PulseConnection::get(why);
    *answered = link != nullptr;
    if (link == nullptr)
        return nullptr;
    std::unique_ptr<PulseOutput> output(new PulseOutput());
    output->m_link = link;
    link->lock();
    SinkLook look;
    look.loop = link->loop();
    look.wanted = deviceName;
    if (deviceName.isEmpty())
        link->finish(pa_context_get_server_info(link->context(), &onServer, &look));
    link->finish(pa_context_get_sink_info_list(link->context(), &onSink, &look));
    if (look.sinkName.isEmpty()) {
        link->unlock();
        *why = deviceName.isEmpty() ? QStringLiteral("PulseAudio: no sound device")
                                    : QStringLiteral("PulseAudio: no device named %1").arg(deviceName);
        return nullptr;
    }
    int rate = preferredRate;
    if (!exactRate && look.rate >= 8000 && look.rate <= 384000)
        rate = int(look.rate);
    pa_sample_spec format;
    format.format = PA_SAMPLE_FLOAT32NE;
    format.rate = quint32(rate);
    format.channels = 2;
    pa_channel_map map;
    pa_channel_map_init_stereo(&map);
    output->m_stream = pa_stream_new(link->context(), "Playback", &format, &map);
    if (output->m_stream == nullptr) {
        *why = QStringLiteral("PulseAudio: ") + errorText(link->context());
        link->unlock();
        return nullptr;
    }
    pa_stream_set_state_callback(output->m_stream, &PulseOutput::onState, output.get());
    pa_stream_set_write_callback(output->m_stream, &PulseOutput::onWrite, output.get());
    pa_stream_set_buffer_attr_callback(output->m_stream, &PulseOutput::onBufferChanged, output.get());
    // Short to begin with, so that the first sound does not wait for a long buffer to fill.
    const pa_buffer_attr attr = bufferFor(false, format);
    // The buffer asked for is the whole latency, the server's share included. A stream on the
    // default device follows the default as the server moves it; one on a named device fails
    // when that device goes, so that the engine falls back and later returns to it.
    auto flags = pa_stream_flags_t(PA_STREAM_ADJUST_LATENCY | PA_STREAM_START_CORKED);
    if (!deviceName.isEmpty())
        flags = pa_stream_flags_t(flags | PA_STREAM_DONT_MOVE);
    if (pa_stream_connect_playback(output->m_stream, deviceName.isEmpty() ? nullptr : look.sinkName.constData(), &attr,
                                   flags, nullptr, nullptr) < 0) {
        *why = QStringLiteral("PulseAudio: ") + errorText(link->context());
        link->unlock();
        return nullptr;
    }
    pa_stream_state_t state = pa_stream_get_state(output->m_stream);
    while (state == PA_STREAM_CREATING && !link->failed()) {
        pa_threaded_mainloop_wait(link->loop());
        state = pa_stream_get_state(output->m_stream);
    }
    if (state != PA_STREAM_READY) {
        *why = QStringLiteral("PulseAudio: ") + errorText(link->context());
        link->unlock();
        return nullptr;
    }
    link->unlock();
    output->m_rate = rate;
    output->m_deviceName = deviceName;
    output->m_trace.reset(FirstSoundTrace::createIfAsked());
    output->m_description = QStringLiteral("pulseaudio, %1, %2 Hz")
                                .arg(deviceName.isEmpty() ? QStringLiteral("default device") : deviceName)
                                .arg(rate);
    return output;
}

PulseOutput::~PulseOutput()
{
    if (m_stream == nullptr)
        return;
    playOut();
    m_link->lock();
    if (m_startEvent != nullptr)
        pa_threaded_mainloop_get_api(m_link->loop())->defer_free(m_startEvent);
    pa_stream_set_state_callback(m_stream, nullptr, nullptr);
    pa_stream_set_write_callback(m_stream, nullptr, nullptr);
    pa_stream_set_buffer_attr_callback(m_stream, nullptr, nullptr);
    pa_stream_disconnect(m_stream);
    pa_stream_unref(m_stream);
    m_link->unlock();
}

// Closing drops what the server holds: while the mixer still renders here (the last fade of a
// quit), that is sound, so it plays out first. Bounded, in case the server has stalled.
void PulseOutput::playOut()
{
    m_link->lock();
    if (!m_started || m_mixer == nullptr || isLost()) {
        m_link->unlock();
        return;
    }
    m_closing = true;
    pa_operation* op = pa_stream_drain(m_stream, nullptr, nullptr);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kLongBufferMs * 2);
    while (op != nullptr && pa_operation_get_state(op) == PA_OPERATION_RUNNING && !m_link->failed() &&
           std::chrono::steady_clock::now() < deadline) {
        m_link->unlock();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        m_link->lock();
    }
    if (op != nullptr)
        pa_operation_unref(op);
    m_link->unlock();
}

void PulseOutput::start(Mixer* mixer)
{
    m_link->lock();
    m_mixer = mixer;
    m_started = true;
    // The room the server asked for while the stream waited is filled on its own thread, then
    // the stream runs.
    pa_mainloop_api* api = pa_threaded_mainloop_get_api(m_link->loop());
    m_startEvent = api->defer_new(api, &PulseOutput::onStart, this);
    m_link->unlock();
}

void PulseOutput::onStart(pa_mainloop_api* api, pa_defer_event* event, void* self)
{
    auto* output = static_cast<PulseOutput*>(self);
    api->defer_free(event);
    output->m_startEvent = nullptr;
    const size_t room = pa_stream_writable_size(output->m_stream);
    if (room != size_t(-1))
        output->fill(room);
    if (pa_operation* op = pa_stream_cork(output->m_stream, 0, nullptr, nullptr))
        pa_operation_unref(op);
}

void PulseOutput::stopRendering()
{
    m_link->lock();
    m_mixer = nullptr;
    m_link->unlock();
}

bool PulseOutput::isLost() const
{
    return m_mixer != nullptr && (m_failed.load(std::memory_order_acquire) || m_link->failed());
}

void PulseOutput::setLongBuffer(bool longBuffer)
{
    if (longBuffer == m_long)
        return;
    m_long = longBuffer;
    m_link->lock();
    if (const pa_sample_spec* format = pa_stream_get_sample_spec(m_stream);
        format != nullptr && pa_stream_get_state(m_stream) == PA_STREAM_READY) {
        const pa_buffer_attr attr = bufferFor(longBuffer, *format);
        if (pa_operation* op = pa_stream_set_buffer_attr(m_stream, &attr, nullptr, nullptr))
            pa_operation_unref(op);
    }
    m_link->unlock();
}

void PulseOutput::onState(pa_stream* stream, void* self)
{
    auto* output = static_cast<PulseOutput*>(self);
    const pa_stream_state_t state = pa_stream_get_state(stream);
    if (state == PA_STREAM_FAILED || state == PA_STREAM_TERMINATED)
        output->m_failed.store(true, std::memory_order_release);
    pa_threaded_mainloop_signal(output->m_link->loop(), 0);
}

void PulseOutput::onBufferChanged(pa_stream* stream, void*)
{
    if (const pa_buffer_attr* attr = pa_stream_get_buffer_attr(stream))
        qCDebug(lcAudio, "PulseAudio buffer: %u bytes, requests of %u", attr->tlength, attr->minreq);
}

void PulseOutput::onWrite(pa_stream*, size_t bytes, void* self)
{
    auto* output = static_cast<PulseOutput*>(self);
    if (output->m_started && !output->m_closing)
        output->fill(bytes);
}

// Renders `bytes` into the server's memory in blocks no longer than a short buffer's, so that
// starts are armed as far ahead with either buffer (the output clock allows for the longest
// block rendered).
void PulseOutput::fill(size_t bytes)
{
    constexpr size_t kFrameBytes = 2 * sizeof(float);
    constexpr qint64 kMaxBlock = 4096;
    bytes -= bytes % kFrameBytes;
    while (bytes > 0) {
        void* memory = nullptr;
        size_t length = bytes;
        if (pa_stream_begin_write(m_stream, &memory, &length) < 0 || memory == nullptr)
            return;
        length = std::min(length, bytes);
        length -= length % kFrameBytes;
        if (length == 0) {
            pa_stream_cancel_write(m_stream);
            return;
        }
        auto* samples = static_cast<float*>(memory);
        const qint64 frames = qint64(length / kFrameBytes);
        if (m_mixer == nullptr) {
            std::memset(memory, 0, length);
        } else {
            for (qint64 done = 0; done < frames;) {
                const qint64 block = std::min(kMaxBlock, frames - done);
                m_mixer->render(samples + 2 * done, block);
                done += block;
            }
            if (m_trace)
                m_trace->see(samples, frames * 2);
        }
        if (pa_stream_write(m_stream, memory, length, nullptr, 0, PA_SEEK_RELATIVE) < 0)
            return;
        bytes -= length;
    }
}
