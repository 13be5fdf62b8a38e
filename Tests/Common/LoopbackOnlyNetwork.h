#pragma once

#include <QList>
#include <QUrl>

// Keeps every connection a test process makes through Qt's network classes on this machine.
// Requests to loopback hosts go through as they are; a request to any other host is sent to a
// closed loopback port instead, so it fails at once, and its URL is noted. The test main() fails
// the test during which that happened.
namespace LoopbackOnlyNetwork {

void install();
// The URLs of requests to other hosts not taken yet.
QList<QUrl> attempts();
// The same, and forgets them.
QList<QUrl> takeAttempts();

} // namespace LoopbackOnlyNetwork
