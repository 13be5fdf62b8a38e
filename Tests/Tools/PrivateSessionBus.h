#pragma once

#include <QString>

// A session bus of this test process alone, started at first use and ended after the last test:
// what the tools post there reaches no application of another test running at the same time.
namespace PrivateSessionBus {

// Points DBUS_SESSION_BUS_ADDRESS (of this process and of the programs it starts) at the private
// bus; call before anything in the process uses the session bus. Empty when no bus could start.
QString start();

} // namespace PrivateSessionBus
