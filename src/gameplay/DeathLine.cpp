/*
 * Raises OnDeath on each entry; repeated entries raise it again.
 */
#include "gameplay/DeathLine.h"

#include "platform/core/Trace.h"

void DeathLine::OnTriggerEnter(Collider*) {
    if (Trace::Enabled()) TraceEvent("death_line");
    OnDeath.Raise();
}
