// The hook the application registers for a click on its dock icon; a desktop has no dock, and
// the tray icon's own activation serves instead.
#include "foundation/desktop/dockclickhandler.h"

void DockClickHandler::registerHandler() {}
