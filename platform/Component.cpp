// Component.cpp - free notification between components.
#include "platform/Component.h"

#include <algorithm>

namespace Lexigraf {

namespace {

void Unlink(std::vector<TComponent*>& list, TComponent* c)
{
    list.erase(std::remove(list.begin(), list.end(), c), list.end());
}

} // namespace

// The swap empties FFreeNotifies before any Notification runs, so a RemoveFreeNotification made
// during the walk finds nothing here to erase, and the loop walks only the moved-out copy.
TComponent::~TComponent()
{
    // Take the list first: a notified component may unlink itself while we walk.
    std::vector<TComponent*> others;
    others.swap(FFreeNotifies);
    for (TComponent* other : others) {
        // The other side is unlinked before it hears opRemove, so it no longer holds this pointer
        // and its own later destruction does not call back into this one.
        Unlink(other->FFreeNotifies, this);
        other->Notification(this, opRemove);
    }
}

void TComponent::FreeNotification(TComponent* other)
{
    // Null and self are ignored, and both find checks keep duplicates out, so linking the same
    // pair twice still leaves one entry on each side.
    if (other == nullptr || other == this)
        return;
    if (std::find(FFreeNotifies.begin(), FFreeNotifies.end(), other) == FFreeNotifies.end())
        FFreeNotifies.push_back(other);
    if (std::find(other->FFreeNotifies.begin(), other->FFreeNotifies.end(), this) == other->FFreeNotifies.end())
        other->FFreeNotifies.push_back(this);
}

void TComponent::RemoveFreeNotification(TComponent* other)
{
    if (other == nullptr)
        return;
    Unlink(FFreeNotifies, other);
    Unlink(other->FFreeNotifies, this);
}

void TComponent::Notification(TComponent*, TOperation) {}

} // namespace Lexigraf
