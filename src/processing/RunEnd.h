#pragma once
// What the main window shows when a processing run has ended (its hint,
// the captions and states of the buttons the run leaves behind), decided
// from how the run ended and nothing else.

#include "app/RunObserver.h"

namespace trimora {

// Sets the display fields of report (hint, hideButtonCaption,
// hideButtonEnabled, viewCodeCaption, sameAgain, smartHandlingEnabled)
// from its facts.
void decideEndDisplay(RunEndReport& report);

}  // namespace trimora
