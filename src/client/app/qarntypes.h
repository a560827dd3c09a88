// The connection state as the QML sees it; members and values follow QarnProcess::State.
#pragma once

#include "vpn/qarnprocess.h"

#include <QObject>

namespace Qarnet {

// Carries no state of its own. It is a QObject so that the enumeration gets meta-object data, and
// the assertions below tie that enumeration to the engine's at compile time.
class QarnTypes : public QObject
{
    Q_OBJECT

public:
    // The values run from 0 without gaps, so CountOfMembers, 10, equals the number of real states
    // before it. A new state goes before it, raises it by one and needs its own assertion below.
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
    // Registers the member names with the meta-object system, which lets QML use them by name. It
    // has to follow the enumeration's declaration.
    Q_ENUM(State)

    explicit QarnTypes(QObject* parent = nullptr) : QObject(parent) {}
};

// Every member, so that a change on one side cannot go unnoticed.
static_assert(int(QarnTypes::State::Started) == int(Qarn::QarnProcess::Started),
              "the QML state must mirror the engine's");
static_assert(int(QarnTypes::State::Stopped) == int(Qarn::QarnProcess::Stopped),
              "the QML state must mirror the engine's");
static_assert(int(QarnTypes::State::Connected) == int(Qarn::QarnProcess::Connected),
              "the QML state must mirror the engine's");
static_assert(int(QarnTypes::State::Reconnecting) == int(Qarn::QarnProcess::Reconnecting),
              "the QML state must mirror the engine's");
static_assert(int(QarnTypes::State::Disconnecting) == int(Qarn::QarnProcess::Disconnecting),
              "the QML state must mirror the engine's");
static_assert(int(QarnTypes::State::Error) == int(Qarn::QarnProcess::Error),
              "the QML state must mirror the engine's");
static_assert(int(QarnTypes::State::Prepare) == int(Qarn::QarnProcess::Prepare),
              "the QML state must mirror the engine's");
static_assert(int(QarnTypes::State::NetworkError) == int(Qarn::QarnProcess::NetworkError),
              "the QML state must mirror the engine's");
static_assert(int(QarnTypes::State::NetworkRestored) == int(Qarn::QarnProcess::NetworkRestored),
              "the QML state must mirror the engine's");
static_assert(int(QarnTypes::State::PingFail) == int(Qarn::QarnProcess::PingFail),
              "the QML state must mirror the engine's");
// Catches a state added at the end of the engine's list: its count would become 11 while the
// assertions above still held.
static_assert(int(QarnTypes::State::CountOfMembers) == int(Qarn::QarnProcess::CountOfMembers),
              "the QML state must mirror the engine's");

} // namespace Qarnet
