// The QML types of module QARN 1.0; the controller and the QML test runner both call it.
#pragma once

namespace Qarnet {

// Registers once per process; later calls do nothing.
void registerQarnQmlTypes();

} // namespace Qarnet
