// DisplayList: one GL display list, recorded once from a drawing call and
// replayed after; its owner deletes it in the context it was recorded in.
#pragma once

#include <functional>

class DisplayList {
public:
    DisplayList() = default;
    // Deletes the list (the context it was recorded in must be current).
    ~DisplayList();
    DisplayList(const DisplayList&) = delete;
    DisplayList& operator=(const DisplayList&) = delete;

    // Records what draw sends to GL, replacing an earlier recording. Without a
    // list name to be had it records nothing and recorded() stays false, so
    // the owner keeps drawing the way it did.
    void record(const std::function<void()>& draw);
    // Replays the recording; the GL state it changes is what draw changed.
    void call() const;
    void release();
    bool recorded() const { return name != 0; }
    unsigned int listName() const { return name; }

private:
    unsigned int name = 0;
};
