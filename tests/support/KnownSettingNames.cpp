// Every test program reads settings only by the names of the settings
// table: a read of any other name stops the test with that name.
#include "settings/Settings.h"

namespace {
[[maybe_unused]] const bool kRequired = (trimora::Settings::requireKnownNames(true), true);
}  // namespace
