// The hand-over to the alarm program: when it has asked for the radio ("Alarm"
// "RadioOn") and its "WAKEDESK" window is up, it is told the radio is coming on.
#pragma once

void NotifyWakeDesk();
