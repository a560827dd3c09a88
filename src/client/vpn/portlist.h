// Port numbers as the engine, the providers and the controller hand them on.
#pragma once

#include <QList>

namespace Qarnet {
namespace Qarn {

using PortList = QList<int>;

} // namespace Qarn
} // namespace Qarnet
