#include "audio/SdlOutput.h"

#include "audio/AudioLog.h"
#include "audio/Mixer.h"

#include <SDL.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>

namespace {

// SDL's own messages (driver notes, warnings) go to our log rather than the terminal.
void logFromSdl(void*, int, SDL_LogPriority, const char* message)
{
    qCDebug(lcAudio, "SDL: %s", message);
}

// ALSA writes its own complaints (no card, no configuration) straight to the terminal unless a
// handler is set in the library SDL loads; they belong in our log.
void logFromAlsa(const char* file, int line, const char* function, int err, const char* format, ...)
{
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    qCDebug(lcAudio, "ALSA: %s:%d (%s): %s (%d)", file, line, function, text, err);
}

void quietAlsa()
{
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    static void* const library = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    static bool done = false;
    if (library == nullptr || done)
        return;
    done = true;
    if (auto set = reinterpret_cast<int (*)(Handler)>(dlsym(library, "snd_lib_error_set_handler")))
        set(&logFromAlsa);
}

}  // namespace

namespace {

bool initAudio()
{
    quietAlsa();
    SDL_LogSetOutputFunction(logFromSdl, nullptr);
    // Signals belong to the application, not to SDL.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, "Vellisca");
    return SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
}

}  // namespace

void SdlOutput::forgetCallingThread()
{
    SDL_TLSCleanup();
}

QStringList SdlOutput::deviceNames()
{
    // SDL counts its users of the subsystem: with a device open this only reads its list, which
    // the driver keeps up to date as devices come and go.
    if (!initAudio())
        return {};
    QStringList names;
    const int count = SDL_GetNumAudioDevices(0);
    for (int i = 0; i < count; ++i) {
        if (const char* name = SDL_GetAudioDeviceName(i, 0); name != nullptr && *name != '\0')
            names.append(QString::fromUtf8(name));
    }
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return names;
}

std::unique_ptr<SdlOutput> SdlOutput::open(int preferredRate, bool exactRate, QString* why, const QString& deviceName)
{
    if (!initAudio()) {
        *why = QString::fromUtf8(SDL_GetError());
        return nullptr;
    }
    std::unique_ptr<SdlOutput> output(new SdlOutput());
    SDL_AudioSpec want;
    std::memset(&want, 0, sizeof want);
    want.freq = preferredRate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    // 85 ms at 48 kHz: each callback wakes a processor, and at rest wake-ups are most of what
    // playing costs. A change is taken at the start of the next block (and glides over 10 ms
    // from there), so this is also how long a volume change can take to be heard, which a
    // slider hand does not notice.
    want.samples = 4096;
    want.callback = &SdlOutput::callback;
    want.userdata = output.get();
    SDL_AudioSpec have;
    std::memset(&have, 0, sizeof have);
    // Format and channels stay ours (SDL converts if the device differs); the rate becomes the
    // device's, so that nothing resamples twice.
    const QByteArray name = deviceName.toUtf8();
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(
        deviceName.isEmpty() ? nullptr : name.constData(), 0, &want, &have, (exactRate ? 0 : SDL_AUDIO_ALLOW_FREQUENCY_CHANGE) | SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
    if (device == 0 || have.freq < 8000 || have.freq > 384000) {
        *why = QString::fromUtf8(SDL_GetError());
        if (device != 0)
            SDL_CloseAudioDevice(device);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    output->m_device = device;
    output->m_trace.reset(FirstSoundTrace::createIfAsked());
    output->m_rate = have.freq;
    output->m_deviceName = deviceName;
    output->m_description = QStringLiteral("%1, %2, %3 Hz, %4 frames")
                                .arg(QString::fromUtf8(SDL_GetCurrentAudioDriver()),
                                     deviceName.isEmpty() ? QStringLiteral("default device") : deviceName)
                                .arg(have.freq)
                                .arg(have.samples);
    return output;
}

SdlOutput::~SdlOutput()
{
    if (m_device != 0) {
        SDL_CloseAudioDevice(m_device);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

void SdlOutput::start(Mixer* mixer)
{
    m_mixer = mixer;
    SDL_PauseAudioDevice(m_device, 0);
}

void SdlOutput::stopRendering()
{
    SDL_LockAudioDevice(m_device);
    m_mixer = nullptr;
    SDL_UnlockAudioDevice(m_device);
}

bool SdlOutput::isLost() const
{
    // SDL marks a device it has lost as no longer enabled, which reads as stopped.
    return m_mixer != nullptr && SDL_GetAudioDeviceStatus(m_device) == SDL_AUDIO_STOPPED;
}

void SdlOutput::callback(void* self, unsigned char* stream, int bytes)
{
    auto* output = static_cast<SdlOutput*>(self);
    auto* samples = reinterpret_cast<float*>(stream);
    const qint64 frames = bytes / qint64(2 * sizeof(float));
    if (output->m_mixer == nullptr) {
        std::memset(stream, 0, size_t(bytes));
        return;
    }
    output->m_mixer->render(samples, frames);
    if (output->m_trace)
        output->m_trace->see(samples, frames * 2);
}
