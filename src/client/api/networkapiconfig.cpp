// The web API client's values from the build settings.
#include "api/networkapiconfig.h"

#include "qarn/buildconfig.h"

namespace Qarnet {

NetworkApiConfig NetworkApiConfig::fromBuild()
{
    NetworkApiConfig config;
    config.webHost = QStringLiteral(QARN_WEB_HOST);
    config.ipv6CheckHost = QStringLiteral(QARN_IPV6_CHECK_HOST);
    config.statusHost = QStringLiteral(QARN_STATUS_HOST);
    config.extraCaFile = QStringLiteral(QARN_EXTRA_CA_FILE);
    return config;
}

} // namespace Qarnet
