#include "Seam.h"

#include <vector>

namespace processstate {
namespace {
struct Entry {
    Snapshot take;
    Restore initial; ///< how the state started
};
std::vector<Entry>& entries() {
    static std::vector<Entry> all;
    return all;
}
} // namespace

void add(Snapshot snapshot) {
    Restore initial = snapshot();
    entries().push_back(Entry{std::move(snapshot), std::move(initial)});
}

Restore snapshot() {
    std::vector<Restore> taken;
    taken.reserve(entries().size());
    for (const Entry& e : entries())
        taken.push_back(e.take());
    return [taken = std::move(taken)] {
        // State entered since (a seam first used meanwhile) goes back to how it started, the rest as it was.
        for (size_t i = entries().size(); i > taken.size(); --i)
            entries()[i - 1].initial();
        for (size_t i = taken.size(); i > 0; --i)
            taken[i - 1]();
    };
}
} // namespace processstate
