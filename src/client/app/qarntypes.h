// The connection state as the QML sees it; members and values follow QarnProcess::State.
#pragma once

#include "vpn/qarnprocess.h"

#include <QObject>

namespace Qarnet {

class QarnTypes : public QObject
{
    Q_OBJECT

public:
    enum class State
    {
        Started = 0,
        Stopped = 1,
        Connected = 2,
        Reconnecting = 3,
        Disconnecting = 4,
        Error = 5,
        Prepare = 6,
        NetworkError = 7,
        NetworkRestored = 8,
        PingFail = 9,
        CountOfMembers = 10
    };
    Q_ENUM(State)

    explicit QarnTypes(QObject* parent = nullptr) : QObject(parent) {}
};

static_assert(int(QarnTypes::State::CountOfMembers) == int(Qarn::QarnProcess::CountOfMembers),
              "the QML state must mirror the engine's");
static_assert(int(QarnTypes::State::PingFail) == int(Qarn::QarnProcess::PingFail),
              "the QML state must mirror the engine's");

} // namespace Qarnet
