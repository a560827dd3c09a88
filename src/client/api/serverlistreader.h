// A fast reader of the provider's data-centre list for the usual shape of the document.
#pragma once

#include "api/datacenterlist.h"

#include <QByteArray>

namespace Qarnet {

class ServerListReader
{
public:
    enum class Result
    {
        Read,   // a valid document of the usual shape: `success` and the centres are set
        GiveUp, // anything else: the caller reads the document the toolkit's way
    };

    // Centres without servers are left out, as the caller's reading does; the load is 50 on
    // every server of the preinstalled list, the unknown load where a live one has none.
    static Result read(const QByteArray& body, bool preinstalled, bool& success, DataCenterList& centres);
};

} // namespace Qarnet
