#include "audio/DeviceOutput.h"

#include "audio/PulseOutput.h"
#include "audio/SdlOutput.h"

std::unique_ptr<DeviceOutput> DeviceOutput::open(int preferredRate, bool exactRate, QString* why, const QString& deviceName)
{
    // A server that answers but cannot open the device is the answer: SDL would only ask it
    // again (and SDL 2.26 fails badly on a server without sinks).
    if (PulseOutput::wanted()) {
        bool answered = false;
        std::unique_ptr<PulseOutput> pulse = PulseOutput::open(preferredRate, exactRate, why, deviceName, &answered);
        if (pulse != nullptr || answered)
            return pulse;
    }
    return SdlOutput::open(preferredRate, exactRate, why, deviceName);
}

QStringList DeviceOutput::deviceNames()
{
    if (PulseOutput::wanted()) {
        bool answered = false;
        QStringList names = PulseOutput::deviceNames(&answered);
        if (answered)
            return names;
    }
    return SdlOutput::deviceNames();
}

void DeviceOutput::forgetCallingThread()
{
    SdlOutput::forgetCallingThread();
}
