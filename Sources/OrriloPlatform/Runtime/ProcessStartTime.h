#pragma once

#include <QDateTime>
#include <optional>

namespace ProcessStartTime {

// When the running process started, on the wall clock (to the kernel's clock tick); none where
// the system does not tell.
std::optional<QDateTime> current();

} // namespace ProcessStartTime
