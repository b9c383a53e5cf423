// Placeholder until the channel table lands.
#include "runtime/internal.h"

namespace rt::detail {
void close_all_channels() {}
}  // namespace rt::detail
