#pragma once

#include "OrriloPlatform/Network/HttpPostClient.h"

#include <QObject>

// Posts through Qt Network, as the bundle's plugin.
class HttpPostPlugin : public QObject, public HttpPostClientFactory
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID HttpPostClientFactory_iid)
    Q_INTERFACES(HttpPostClientFactory)

public:
    std::unique_ptr<HttpPostClient> makeClient() override;
};
