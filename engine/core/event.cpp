/*
 * Keeps one list of all existing events, so that purging an owner reaches each of them without
 * knowing its type.
 */
#include "engine/core/event.hpp"

#include <algorithm>

namespace engine {
namespace {
std::vector<EventBase*>& allEvents() {
    static std::vector<EventBase*> all;
    return all;
}
}  // namespace

EventBase::EventBase() { allEvents().push_back(this); }
EventBase::~EventBase() { std::erase(allEvents(), this); }

void EventBase::purgeOwner(const void* owner) {
    for (EventBase* e : allEvents()) e->removeOwner(owner);
}

}  // namespace engine
