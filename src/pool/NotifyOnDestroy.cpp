/*
 * Raises Destroyed with the source asset when the component is destroyed.
 */
#include "pool/NotifyOnDestroy.h"

void NotifyOnDestroy::OnDestroy() {
    if (!Destroyed.Empty()) Destroyed.Raise(sourceAsset_, this);
}
